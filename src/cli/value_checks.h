// Strict value rules of flags that several command groups share, beside the forms of body.h:
// a value list that refuses the empty text, integer texts that must be positive or that clear
// a reference, comma-separated integer lists, JSON flags whose empty text clears, and the "is
// this meant as JSON" test of a flag that may also carry another format. Also the converter of
// a row whose text is checked with helpers.h's ValidateEnum (EnumTextFlag).
//
// Like the checks of helpers.h they keep no state, throw trovik::Error with the message to
// show and change nothing, so a command calls them in its own order before any request. Each
// rule that maps one flag to a body value also comes as a converter for a flag table row
// (BodyForm::kCustom), named after the rule with "Flag" appended:
//
//   ValidateOneOf("subtype type", f.Text("subtype-type"), kMapLayerTypes);
//   body["map_feature_ids"] = IntList(ParseIntSliceCSV("map-feature-ids", text));
//   if (LooksLikeJSON(text)) ParseJSONFlag("geojson-json", text);
//   {.flag = "end-node-id", .form = BodyForm::kCustom, .convert = PositiveIntegerFlag},
//
// Failure texts:
//   invalid subtype type "" (valid: MapLayerMapbox, MapLayerStatic, MapLayerGeoreferenced)
//   --map-feature-ids: "x" is not an integer
//   invalid --item-id "x": must be an integer
//   --start-node-id must be a positive integer
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "api/values.h"
#include "cli/helpers.h"
#include "cmdline/flags.h"
#include "json/json.h"

namespace trovik::cli {

// The value must be an exact (case-sensitive) member of allowed; unlike ValidateEnum the
// empty text fails too, since no list holds it. Throws "invalid <label> "<value>" (valid:
// a, b, c)" with the members in list order.
void ValidateOneOf(std::string_view label, std::string_view value, api::ValueList allowed);

// The value when it is empty (null, clearing the field) or a member of allowed; otherwise
// ValidateOneOf's failure.
json::Value OneOfOrNull(std::string_view label, std::string_view value, api::ValueList allowed);

// An ID given as text that must be a decimal integer above 0 (the empty text included):
// throws "invalid --<flag> "<text>": must be an integer", then "--<flag> must be a positive
// integer".
int64_t PositiveIntegerText(std::string_view flag, std::string_view text);

// A reference given as text: empty gives null (clears it); otherwise a decimal integer
// ("invalid --<flag> "<text>": must be an integer"), null when 0 or below.
json::Value IntegerTextOrNull(std::string_view flag, std::string_view text);

// A "...-json" flag whose empty text clears the field: any JSON value, null for the empty
// text. Throws ParseJSONFlag's "--<flag>: invalid JSON: ...".
json::Value JSONOrNull(std::string_view flag, std::string_view text);

// "3, 4,,5" -> {3, 4, 5}: split at every ",", parts trimmed, empty parts skipped, each part a
// decimal integer (sign allowed, 64-bit; 0 and negatives pass), order and repeats kept. An
// empty text, or one of commas and blanks only, gives an empty list (sent as [], which clears).
// Throws "--<flag>: "<part>" is not an integer" for the first part that is not one.
std::vector<int64_t> ParseIntSliceCSV(std::string_view flag, std::string_view text);

// The integers as a JSON list (an empty one included).
json::Value IntList(const std::vector<int64_t>& values);

// True when the text, trimmed of white space, begins with "{" or "[": a flag that may carry
// JSON or another format (GPX, say) is parsed as JSON only then.
bool LooksLikeJSON(std::string_view text);

// Converters for flag table rows: the rule above applied to the flag's name and text.
json::Value PositiveIntegerFlag(const cmdline::Flag& flag);
json::Value IntegerTextOrNullFlag(const cmdline::Flag& flag);
json::Value JSONOrNullFlag(const cmdline::Flag& flag);
json::Value IntSliceCSVFlag(const cmdline::Flag& flag);  // IntList(ParseIntSliceCSV(...))

// A text flag checked with ValidateEnum (helpers.h: the empty text passes) and sent as typed;
// the label and list are static, so the converter is a plain function:
//   constexpr std::string_view kLinkTypeLabel = "link type";
//   {.flag = "link-type", .form = BodyForm::kCustom,
//    .convert = EnumTextFlag<kLinkTypeLabel, api::kLinkTypes>, .values = api::kLinkTypes},
template <const std::string_view& kLabel, const auto& kValues>
json::Value EnumTextFlag(const cmdline::Flag& flag) {
  ValidateEnum(kLabel, flag.GetString(), kValues);
  return flag.GetString();
}

}  // namespace trovik::cli
