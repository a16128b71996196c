// The flags of write commands, each written once as a row: the row declares the flag (name,
// kind, default, help, or one help for create and another for update) and says how the flag
// enters the request body (a BodyForm of body.h) on update and on create. The same table
// declares the flags on the command and builds the body, so the two cannot drift apart.
//
//   constexpr FlagRow kBadgeRows[] = {
//       {.flag = "name", .help = "Badge name (required on add)", .update_help = "New name",
//        .create = OnCreate::kAlways},                 // create sends it, given or not
//       {.flag = "title", .help = "Badge title", .form = BodyForm::kTranslated,
//        .create = OnCreate::kAlways, .fallback = "name"},  // an empty title takes the name
//       {.flag = "subtitle", .help = "Badge subtitle", .form = BodyForm::kTranslated,
//        .create = OnCreate::kWhenNotEmpty},           // create leaves an empty text out
//       {.flag = "position", .kind = RowKind::kInt, .help = "Position (0-based)"},
//       {.flag = "visible-on-badge-list", .kind = RowKind::kBool, .def = "true",
//        .help = "Shown before it is earned", .create = OnCreate::kAlways},  // its default too
//       {.flag = "badge-media-item-id", .kind = RowKind::kInt, .help = "Badge image",
//        .form = BodyForm::kReference},                 // number, or null at 0 or below
//       {.flag = "earned-link-type", .help = "Link target type (one of: %s)",
//        .form = BodyForm::kTextOrNull, .values = api::kBadgeLinkTypes,   // %s: the values
//        .complete = true},                                             // and completes them
//       {.flag = "primary-language", .help = "...", .create = OnCreate::kAlways,
//        .fallback = kContentLanguage},                 // empty: the write's content language
//       {.flag = "trigger-type", .help = "...", .only = RowOnly::kCreate, .must_be_set = true},
//   };
//   const FlagTable kBadgeFlags({kBadgeRows});    // several row arrays may make one table
//
//   // When building add / update (the generators of family.h do all of this):
//   kBadgeFlags.Declare(*add, WriteVerb::kCreate);
//   // In the run:
//   json::Value body = json::Value::object();
//   kBadgeFlags.AddCreateFields(command, language, body);   // create only
//   kBadgeFlags.AddGiven(command, WriteVerb::kCreate, language, body);
//
// Update sends each given flag. Create sends what the row's OnCreate says: a given flag (the
// default), a text only when it is not empty, or the value on every run; an empty text may first
// take the value of another flag of the table (fallback; chains are followed: "short-title" ->
// "title" -> "name") or the content language. AddCreateFields adds the rows whose OnCreate is not
// kWhenGiven, in table order; AddGiven walks the flags given on this run in ascending name order
// (the framework's walk) and adds one key per row of the table that the verb walks; rows the run
// builds itself (RowUse) are skipped. The first flag that fails ends the walk with its error
// (the body then holds the keys before it) and nothing is sent. A command that fixes another
// order passes WalkOrder::kTable and lists its rows in that order.
//
// Every flag a table declares is tagged kFlagFromRow. Flags a command declares outside any table
// (list queries, parent flags, a flag the run reads by hand) are tagged kFlagHandled; a test
// walks the real command tree and finds the content-command flags that are neither. The
// translated rows of all tables are the flags the root's --name warning counts as per-language
// text (IsTranslatableFlag).
//
// Failures: a row whose kind is RowKind::kDeclaredElsewhere (a flag whose help is made at run
// time, declared by the command first) names a flag the command must already have when Declare
// runs; a row whose create behaviour contradicts itself (a fallback on a flag the table lacks or
// a row create does not send, kWhenNotEmpty on a flag without text, a create converter on a
// row of another form, create behaviour on a row the run builds by hand) is refused too:
// Declare throws std::logic_error (a programming error, found when the command is built).
// FlagValues throws std::logic_error for a flag the command does not have, and the flag's own
// trovik::Error when it is of another kind.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/values.h"
#include "cli/body.h"
#include "cmdline/command.h"
#include "json/json.h"

namespace trovik::cli {

// The flag's kind on the command line.
enum class RowKind : uint8_t {
  kText,       // a text
  kInt,        // an integer
  kFloat,      // a number
  kBool,       // a switch
  kTexts,      // a comma-separated text list (repeats add)
  kTextArray,  // a repeatable text, never split
  kInts,       // a comma-separated integer list
  // Declared by the command itself before Declare runs; the row only says how it enters the
  // body (a flag whose help is made at run time, for example).
  kDeclaredElsewhere,
};

// Which write commands of a shared table have the flag.
enum class RowOnly : uint8_t { kBoth, kCreate, kUpdate };

// Which runs walk the row into the body.
enum class RowUse : uint8_t {
  kBody,            // every write command sends it (create as OnCreate says)
  kByHandOnCreate,  // the create run reads the flag itself (it is not sent); update walks it
  kByHand,          // the run reads the flag itself on every command
};

// When create sends a row (update sends every given flag).
enum class OnCreate : uint8_t {
  kWhenGiven,     // when given on the command line, as update does
  kWhenNotEmpty,  // when its text (after the fallback) is not empty, given or not
  kAlways,        // on every run: its value (after the fallback), the default when not given
};

// The fallback of a row whose empty text takes the write's content language.
inline constexpr std::string_view kContentLanguage = "<content language>";

enum class WriteVerb : uint8_t { kCreate, kUpdate };

struct FlagRow {
  std::string_view flag;  // the name without "--"
  RowKind kind = RowKind::kText;
  // The default in command-line syntax ("true", "1"); empty: the kind's zero value.
  std::string_view def = {};
  // The help (create's, when update_help is set). Each "%s" is filled with `values` joined by
  // ", ".
  std::string_view help = {};
  std::string_view update_help = {};
  // On a row the run builds itself (RowUse), kTranslated only marks per-language text.
  BodyForm form = BodyForm::kPlain;
  // Body key; "" is the flag name with "-" turned into "_"; "a.b" nests (see BodyField).
  std::string_view key = {};
  // BodyForm::kCustom: the value the flag sends (may throw the flag's error).
  json::Value (*convert)(const cmdline::Flag& flag) = nullptr;
  // BodyForm::kCustom: the value create sends, where it differs from update's.
  json::Value (*create_convert)(const cmdline::Flag& flag) = nullptr;
  RowUse use = RowUse::kBody;
  OnCreate create = OnCreate::kWhenGiven;
  // Create: the flag of the same table whose value an empty text takes, or kContentLanguage.
  std::string_view fallback = {};
  RowOnly only = RowOnly::kBoth;
  api::ValueList values = {};
  bool complete = false;  // the flag's value completes from `values` (no file names)
  // Create refuses a command line that does not give the flag, after the pre-run hook:
  // `required flag(s) "<flag>" not set` (cmdline::Flag::MarkRequired). Whether its text may be
  // empty is the create's own rule (CreateRules::not_empty, family.h).
  bool must_be_set = false;

  // The row as body.h describes a body field of the verb.
  BodyField Field(WriteVerb verb) const {
    return {flag, form, key,
            verb == WriteVerb::kCreate && create_convert != nullptr ? create_convert : convert};
  }
};

// The --primary-language row of a titled resource (collection, screen, quiz, badge group, media
// item): create sends it on every run, the content language when it is empty; help is create's,
// which names the resource.
constexpr FlagRow PrimaryLanguageRow(std::string_view help) {
  return {.flag = "primary-language",
          .help = help,
          .update_help = "Change the primary language (e.g. en, fr; see 'trovik config "
                         "languages'). Existing translation records are preserved.",
          .create = OnCreate::kAlways,
          .fallback = kContentLanguage};
}

// Tags of flags (cmdline::Flag::tag).
inline constexpr uint8_t kFlagFromRow = 1;  // declared (or claimed) by a flag table row
inline constexpr uint8_t kFlagHandled = 2;  // declared outside any table, on purpose

// Marks a flag declared outside any table as deliberately so (list query, parent flag, a flag
// the run reads itself, a flag of a command that sends no body).
cmdline::Flag& MarkHandled(cmdline::Flag& flag);

class FlagTable {
 public:
  // The rows, from one or more arrays of static storage (a family's own rows, shared rows such as
  // the geofence flags). The table adds itself to the tables the program knows (AllTables), so
  // it must have static storage too.
  explicit FlagTable(std::initializer_list<std::span<const FlagRow>> parts);
  FlagTable(const FlagTable&) = delete;
  FlagTable& operator=(const FlagTable&) = delete;

  // Declares the verb's flags on the command (local flags with storage of their own), in row
  // order, with the verb's help, completion and required marks; claims the rows whose flags the
  // command declared itself.
  void Declare(cmdline::Command& command, WriteVerb verb) const;

  // Create: adds the key of every row whose OnCreate is not kWhenGiven, in table order (see
  // OnCreate and fallback). language fills a kContentLanguage fallback and translated texts.
  void AddCreateFields(const cmdline::Command& command, std::string_view language,
                       json::Value& body) const;

  // Adds the key of every given flag whose row the verb walks (see RowUse and OnCreate).
  void AddGiven(const cmdline::Command& command, WriteVerb verb, std::string_view language,
                json::Value& body, WalkOrder order = WalkOrder::kFlagName) const;

  // True when the verb's body on this run files text under the content language: a translated
  // row it sends, or a create row that falls back on the language.
  bool UsesLanguage(const cmdline::Command& command, WriteVerb verb) const;

  // The row of a flag; null when the table has none.
  const FlagRow* Find(std::string_view flag) const;

  // Calls fn for every row, part after part, in row order.
  template <class F>
  void ForEachRow(F&& fn) const {
    for (const auto& part : parts_) {
      for (const FlagRow& row : part) fn(row);
    }
  }

  // Every table of the program, in no particular order.
  static std::vector<const FlagTable*> AllTables();

 private:
  // Where create takes a row's value from: the row's own flag, the flag its fallback chain
  // reaches first with a text that is not empty, or the content language (flag null). Absent
  // when kWhenNotEmpty leaves the row out.
  struct Source {
    const cmdline::Flag* flag;
    bool language;
  };
  std::optional<Source> CreateSource(const FlagRow& row, const cmdline::Command& command) const;
  void CheckCreateRow(const FlagRow& row, const cmdline::Flag& flag,
                      const cmdline::Command& command) const;

  static constexpr size_t kMaxParts = 4;
  std::array<std::span<const FlagRow>, kMaxParts> parts_{};
  const FlagTable* next_ = nullptr;  // the tables of the program, as a list
};

// The values of a command's flags, by name.
//
//   const FlagValues f(command);
//   ValidateEnum("tour mode", f.Text("tour-mode"), kTourModes);
//   if (f.Given("length-min") && f.Int("length-min") < 0) ...
class FlagValues {
 public:
  explicit FlagValues(const cmdline::Command& command) : command_(command) {}

  // Whether the flag was given on this run's command line.
  bool Given(std::string_view flag) const;
  const std::string& Text(std::string_view flag) const;
  int64_t Int(std::string_view flag) const;
  double Float(std::string_view flag) const;
  bool Bool(std::string_view flag) const;
  const std::vector<std::string>& Texts(std::string_view flag) const;
  const std::vector<int64_t>& Ints(std::string_view flag) const;

 private:
  const cmdline::Flag& Get(std::string_view flag) const;
  const cmdline::Command& command_;
};

// Completes the flag's value from exactly these values, in order, without file names. A flag
// that does not exist or already completes is left alone.
void RegisterEnumFlag(cmdline::Command& command, std::string_view flag,
                      std::vector<std::string> values);
void RegisterEnumFlag(cmdline::Command& command, std::string_view flag, api::ValueList values);

}  // namespace trovik::cli
