// Tools for screens, the story sections of a screen and the six kinds of items inside a section.
// The tools send `fields` as the assistant wrote it: the keys the descriptions call required
// are the server's to enforce. Only create_section looks inside the body, to refuse the section
// types the tools cannot author and to ask for the key a quiz section cannot do without.
#include <array>
#include <string>
#include <string_view>

#include "api/families.h"
#include "api/screens.h"
#include "api/values.h"
#include "base/error.h"
#include "text/format.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"

namespace trovik::mcp {
namespace {

// ---- screens ----

std::string CreateScreenDescription() {
  // Built at registration rather than as a constant because it joins api::kScreenTypes into the
  // text; the title and short_title it names are checked by the server, not by any tool step.
  return "Create a new TROVIK screen. Required: name, type (one of: " +
         api::JoinValues(api::kScreenTypes) +
         "), and primary_language (e.g. \"en\"). The server also requires title and short_title "
         "on the primary language; pass translated fields as locale maps, e.g. {\"en\": \"…\"}.";
}

// The fields description of create_screen; CheckSpec in tool_family.cc refuses a create or update
// spec whose fields text is empty, so this and the update text must stay non-empty.
constexpr const char* kScreenFieldGuide =
    "Screen fields. Required: name, type and primary_language, plus title and short_title in "
    "the primary language. Example: {\"name\": \"Welcome\", \"type\": \"story\", "
    "\"primary_language\": \"en\", \"title\": {\"en\": \"Welcome\"}, \"short_title\": {\"en\": "
    "\"Hi\"}}. Optional: header_layout (none/image/image_and_title/short/tall); "
    "cover_image_media_item_id, cover_image_grid_media_item_id and "
    "cover_image_wide_media_item_id (the cover images), background_image_media_item_id (the "
    "background) and logo_media_item_id (the logo).";

// Only a description: the tool sends primary_language unchanged, so the check that the target
// locale already has title and short_title is the server's.
constexpr const char* kUpdateScreenDescription =
    "Update an existing TROVIK screen by ID. Translated fields (title, short_title) are locale "
    "maps, e.g. {\"en\": \"…\"}. Pass primary_language to flip the primary locale — the target "
    "locale must already have title + short_title populated, or the server rejects the flip.";

// The names give list_screens, get_screen, create_screen, update_screen, delete_screen and
// get_screen_appears_in; reorder is left undescribed, so no reorder tool is made. With no parents,
// only get, update, delete and appears_in take an ID, the "id" parameter. Since remove declares a
// language, CheckSpec throws while the tools are built unless ScreenOps' delete takes one.
void RegisterScreenCRUD(Server& server, const SessionPtr& session) {
  AddToolFamily(server, session, {
      .ops = api::ScreenOps(),
      .names = {"screen", "screens"},
      .item = {"id", "The screen ID"},
      .list = {.description = "List all screens for the configured TROVIK account."},
      .get = {.description = "Get a single TROVIK screen by ID."},
      .create = {.description = CreateScreenDescription(), .fields = kScreenFieldGuide},
      .update = {.description = kUpdateScreenDescription,
                 .fields = "Arbitrary JSON object of screen fields to update"},
      .remove = {.description = DeleteWithLanguageDescription("screen by ID", "screen"),
                 .language = LanguageDescription("screen")},
      .appears_in = {.description = "Show every place a screen is referenced (collections, app "
                                    "tabs, badges, linked items, etc.). Returns the shared "
                                    "appears_in envelope."},
  });
}

// ---- story sections ----

constexpr const char* kCreateSectionDescription =
    "Create a new TROVIK story section on a screen. Required: type — one of text, single_media, "
    "media_group, image_slider, link_group, social_group, location, menu, opening_time_group, "
    "price_group, badge_group, quiz_question, quiz_score. (form and custom_widget sections "
    "cannot be authored through the MCP tools; build them in the platform's web editor.) For "
    "quiz_question include fields.quiz_question_id (the QuizQuestion to embed; optional "
    "fields.zoomable); for quiz_score include fields.quiz_id (the Quiz whose score to show).";

// Describes the fields parameter of create_section; CheckSectionType reads only type,
// quiz_question_id and quiz_id from the object, and the rest goes to the server as written.
constexpr const char* kCreateSectionFieldGuide =
    "Section fields. type is required (the tool's description names the types that can be "
    "created). Translated fields (title, body and others) are locale maps, e.g. {\"en\": "
    "\"…\"}. hide is a per-locale boolean locale map, {\"hide\": {\"en\": true}}, that hides the "
    "section in that language. Example: {\"type\": \"text\", \"title\": {\"en\": \"About\"}, "
    "\"body\": {\"en\": \"<p>Welcome to the museum.</p>\"}}";

// update_section has no before step, so a flat string given for a translated field is sent as it
// is; this text is all that steers the assistant away from it.
constexpr const char* kUpdateSectionDescription =
    "Update an existing TROVIK story section by ID. The translated fields title, body, "
    "subtitle, description, caption and display_address are locale maps, as in {\"title\": "
    "{\"en\": \"...\"}}; a flat string is stored wrongly. hide is a per-locale boolean locale "
    "map, {\"hide\": {\"en\": true}}, that hides the section in that language while the other "
    "locales stay visible.";

constexpr const char* kUpdateSectionFieldGuide =
    "Section fields to update. title, body, subtitle, description, caption and display_address "
    "are locale maps keyed by language code, as in {\"en\": \"...\"}, not flat strings. hide is "
    "a per-locale boolean locale map, {\"hide\": {\"en\": true}}, that hides the section in "
    "that language.";

// The section types the tools cannot make, and the key each quiz type needs. A type that is
// not a JSON text, or that matches nothing here exactly, goes to the server as it is.
void CheckSectionType(ToolCall& call) {
  // fields is set here: Handle points call.fields at its copy of the body whenever the spec has a
  // before step, and this function is only create's before step.
  const json::Value& fields = *call.fields;
  const auto type = fields.find("type");
  // A missing or non-string type is not refused here; the server decides, e.g. {"type": 3} passes
  // through.
  if (type == fields.end() || !type->is_string()) return;
  const std::string& name = type->get_ref<const std::string&>();
  // Comparisons are exact: "Form" or "form " matches nothing and goes to the server.
  if (name == "form") {
    throw Error("section type \"form\" needs a form_id (a CRM form), which the MCP tools cannot "
                "author yet; build form sections in the platform's web editor");
  }
  if (name == "custom_widget") {
    throw Error("section type \"custom_widget\" needs a custom_widget_id, which the MCP tools "
                "cannot author yet; build custom_widget sections in the platform's web editor");
  }
  // contains tests only that the key is present, so {"type": "quiz_question", "quiz_question_id":
  // null} passes; the value is the server's to check.
  if (name == "quiz_question" && !fields.contains("quiz_question_id")) {
    throw Error("quiz_question sections require fields.quiz_question_id (the QuizQuestion to "
                "embed)");
  }
  if (name == "quiz_score" && !fields.contains("quiz_id")) {
    throw Error("quiz_score sections require fields.quiz_id (the Quiz whose score to show)");
  }
}

// With screen_id as the parent, list, create and reorder take screen_id alone, while get, update
// and delete take screen_id then id. The tools are list_sections, get_section, create_section,
// update_section, delete_section and reorder_sections, and failures read e.g. "creating section",
// since Words turns the names into the failure nouns. The reorder description must contain
// "1-based" to match base 1, or CheckSpec throws while the server builds its tools.
void RegisterSectionCRUD(Server& server, const SessionPtr& session) {
  AddToolFamily(server, session, {
      .ops = api::StorySectionOps(),
      .names = {"section", "sections"},
      .parents = {{"screen_id", "The screen ID"}},
      .item = {"id", "The section ID"},
      .list = {.description = "List all story sections for a TROVIK screen."},
      .get = {.description = "Get a single TROVIK story section by ID."},
      .create = {.description = kCreateSectionDescription,
                 .fields = kCreateSectionFieldGuide,
                 .before = CheckSectionType},
      .update = {.description = kUpdateSectionDescription, .fields = kUpdateSectionFieldGuide},
      .remove = {.description = DeleteWithLanguageDescription("story section by ID", "section"),
                 .language = LanguageDescription("section")},
      .reorder = {.description = "Reorder the story sections on a TROVIK screen. Pass section "
                                 "IDs in the desired order; positions are 1-based (the first id "
                                 "becomes position 1). Section IDs that don't belong to this "
                                 "screen are silently skipped server-side.",
                  .ids = {"section_ids",
                          "Array of story section IDs (strings or numbers) in the desired order"},
                  .base = 1},
  });
}

// ---- section sub-items ----

// One kind of item inside a story section; its six tools are made from this row alone.
struct SubItemRow {
  Nouns names;                    // tool names: list_<plural>, get_<singular>, ...
  std::string_view kind;          // the path segment under a section; the list answer's key
  std::string_view singular;      // the noun of one item in descriptions and failures
  std::string_view plural_name;   // the plural in the list and reorder descriptions
  // When empty, AddSubItemTools adds no translated-fields sentence to either description.
  std::string_view translated;    // the fields sent as locale maps; may be empty
  // Starts with a space, as LinkValues and SocialValues do, since it is appended right after the
  // sentence ending in "fields to set."; rows that give four values leave it empty.
  std::string extra_fields = {};  // allowed values, appended to both fields descriptions
};

// Reads the three value lists each time it is called, which RegisterSubItemTools does once per
// server build; the leading space separates it from the preceding sentence.
std::string LinkValues() {
  return " link_type (one of: " + api::JoinValues(api::kLinkTypes) + "); icon_type (one of: " +
         api::JoinValues(api::kIconTypes) + "); for link_type=internal set item_type (one of: " +
         api::JoinValues(api::kLinkItemTypes) + ") and item_id — both null to clear the link.";
}

std::string SocialValues() {
  return " social_network (one of: " + api::JoinValues(api::kSocialNetworks) + ").";
}

// Builds one family per row. The words are given explicitly, singular from row.singular and plural
// from row.kind, so failures keep the underscores, e.g. "listing badge_items" and "getting
// badge_item". Lists are unpaged (no page or per_page parameters) and answer with the items under
// row.kind. No appears_in and no language on delete are described, so each row yields six tools.
void AddSubItemTools(Server& server, const SessionPtr& session, const SubItemRow& row) {
  // For translated "description, time" this gives " Translated fields (description, time) are
  // locale maps …"; an empty list gives "", so the create and update descriptions end after their
  // first sentence.
  const std::string translated =
      row.translated.empty()
          ? ""
          : text::FillPlaceholders(
                " Translated fields (%s) are locale maps keyed by language code, e.g. {\"en\": "
                "\"…\"} — not flat strings.",
                {row.translated});
  // For social_item: " social_network (one of: …). Translated fields (username, link_text) …",
  // appended to both the create and update fields texts.
  const std::string fields_tail = row.extra_fields + translated;
  // section_media uses the same word for singular and plural, so its names are list_section_media,
  // get_section_media and so on, told apart only by their verb prefixes.
  AddToolFamily(server, session, {
      .ops = api::SectionSubItemOps(row.kind),
      .names = row.names,
      .words = {std::string(row.singular), std::string(row.kind)},
      .parents = {{"screen_id", "The screen ID"}, {"section_id", "The section ID"}},
      .item = {"id", text::FillPlaceholders("The %s ID", {row.singular})},
      .paged = false,
      .list_answer = ListAnswer::kItemsOnly,
      .list_key = std::string(row.kind),
      .list = {.description = text::FillPlaceholders("List all %s for a TROVIK story section.",
                                                     {row.plural_name})},
      .get = {.description = text::FillPlaceholders(
                  "Get a single %s from a TROVIK story section.", {row.singular})},
      .create = {.description = text::FillPlaceholders(
                     "Create a new %s in a TROVIK story section.%s", {row.singular, translated}),
                 .fields = text::FillPlaceholders("JSON object of %s fields to set.",
                                                  {row.singular}) +
                           fields_tail},
      .update = {.description = text::FillPlaceholders(
                     "Update an existing %s in a TROVIK story section.%s",
                     {row.singular, translated}),
                 .fields = text::FillPlaceholders("JSON object of %s fields to update.",
                                                  {row.singular}) +
                           fields_tail},
      .remove = {.description = text::FillPlaceholders(
                     "Delete a %s from a TROVIK story section.", {row.singular})},
      .reorder = {.description = text::FillPlaceholders(
                      "Reorder %s within a TROVIK story section. Pass item IDs in the desired "
                      "order; positions are 1-based.",
                      {row.plural_name}),
                  .ids = {"item_ids", "Array of item IDs (strings or numbers) in the desired order"},
                  .base = 1},
  });
}

// Six rows of six tools each, 36 tools in all, registered in the order listed.
void RegisterSubItemTools(Server& server, const SessionPtr& session) {
  // The value lists are read now, as they stand when the server is built.
  const std::array<SubItemRow, 6> rows = {{
      {{"badge_item", "badge_items"}, "badge_items", "badge_item", "badge_items", ""},
      {{"link_item", "link_items"}, "link_items", "link_item", "link_items",
       "link_text, url, username", LinkValues()},
      {{"section_media", "section_media"}, "media_items", "media_item",
       "section media attachments", ""},
      {{"price_item", "price_items"}, "price_items", "price_item", "price_items", "description"},
      {{"social_item", "social_items"}, "social_items", "social_item", "social_items",
       "username, link_text", SocialValues()},
      {{"opening_time", "opening_times"}, "opening_time_items", "opening_time_item",
       "opening_time_items", "description, time"},
  }};
  for (const SubItemRow& row : rows) AddSubItemTools(server, session, row);
}

}  // namespace

// Registers screens, then sections, then the sub-item families; a row that CheckSpec finds
// contradictory throws std::logic_error from here, while the server is building its tools.
void RegisterScreenTools(Server& server, const SessionPtr& session) {
  RegisterScreenCRUD(server, session);
  RegisterSectionCRUD(server, session);
  RegisterSubItemTools(server, session);
}

}  // namespace trovik::mcp
