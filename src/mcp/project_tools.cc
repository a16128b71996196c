// Tools for projects (the apps, kiosks and signage installations of an account). The fields
// objects go to the API as the assistant wrote them: no check, no conversion.
#include <string>
#include <string_view>

#include "api/families.h"
#include "api/projects.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"

namespace trovik::mcp {
namespace {

// The description names the three required fields and warns that translated fields take locale
// maps. The fields reach the API as written, so this text is the assistant's only guard against a
// flat string being stored wrongly.
constexpr const char* kCreateProjectDescription =
    "Create a new TROVIK project. Required: name, projectable_type (one of: Project::App, "
    "Project::Kiosk, Project::Signage), and primary_language_code (e.g. \"en\"). Translated "
    "fields (app_name, title, start_text, code_title, code_text) are locale maps, e.g. "
    "{\"en\": \"...\"} - a flat string is mis-stored.";

// This is the fuller guide for the fields parameter. It lists the optional keys by group and ends
// with a minimal valid object, for example name, app_name as {"en": ...}, projectable_type
// Project::App and primary_language_code "en".
constexpr const char* kCreateProjectFields =
    "Project fields. Required: name, projectable_type, primary_language_code "
    "(projectable_type is Project::App, Project::Kiosk or Project::Signage; "
    "primary_language_code is a language code such as \"en\", the projects' counterpart of the "
    "primary_language that collections and screens require). Optional translated fields, each a "
    "locale map such as {\"en\": \"...\"}: app_name, title, start_text (the welcome text), "
    "code_title and code_text (title and body of the code-redemption screen). Other optional "
    "fields: subdomain, additional_language_codes, tags, the booleans published_on_* and "
    "show_in_app_catalogue, the branding media item IDs icon_media_item_id, "
    "background_image_media_item_id, code_background_media_item_id, loading_media_item_id, "
    "qr_code_logo_media_item_id and screensaver_media_item_id, theme_id, initial_screen_id, "
    "badge_group_ids (an array), the objects colors and settings (valid settings keys include "
    "pin_code and persist_language_switcher), and the nested objects kiosk_settings, "
    "signage_settings and language_keybindings. Example: {\"name\": \"My Tour App\", "
    "\"app_name\": {\"en\": \"My Tour App\"}, \"projectable_type\": \"Project::App\", "
    "\"primary_language_code\": \"en\"}";

// Unlike the create text, the update text names no required field; it only repeats the locale-map
// rule for the same five translated fields.
constexpr const char* kUpdateProjectDescription =
    "Update an existing TROVIK project by ID. Translated fields (app_name, title, start_text, "
    "code_title, code_text) are locale maps, e.g. {\"en\": \"...\"} - a flat string is "
    "mis-stored.";

// code_title and code_text are explained here again because the update tool's fields text is the
// only place the assistant sees them when it edits.
constexpr const char* kUpdateProjectFields =
    "Project fields to update. Translated fields (app_name, title, start_text, code_title, "
    "code_text) are locale maps keyed by language code, e.g. {\"en\": \"...\"} - not flat "
    "strings. code_title / code_text are the translatable title + body shown on the "
    "code-redemption screen.";

}  // namespace

// Registers the project family, then get_project_urls, which does not fit the family's operations.
void RegisterProjectTools(Server& server, const SessionPtr& session) {
  // The project family has no parents and no reorder. Its remove takes an optional language, so
  // one call either deletes the project or removes only that locale's translations.
  AddToolFamily(server, session, {
      .ops = api::ProjectOps(),
      .names = {"project", "projects"},
      .item = {"id", "The project ID"},
      .list = {.description = "List all projects for the configured TROVIK account."},
      .get = {.description = "Get a single TROVIK project by ID."},
      .create = {.description = kCreateProjectDescription, .fields = kCreateProjectFields},
      .update = {.description = kUpdateProjectDescription, .fields = kUpdateProjectFields},
      .remove = {.description =
                     "Delete a TROVIK project by ID, or — when language is non-empty — only the "
                     "translation records for that language.",
                 .language =
                     "Optional language code (e.g. fr). When set, only the translations for that "
                     "locale are removed; the project itself stays. The server rejects deleting "
                     "the primary language."},
  });

  // get_project_urls is a standalone tool because its answer is CSV text. It returns that text
  // through TextResult, where create_media wraps JSON in JSONResult.
  server.AddTool({
      .name = "get_project_urls",
      .description =
          "Download the project's URLs as raw CSV (custom domains, subdomains, app store "
          "links). Returns the CSV as text in the tool result.",
      .params = {StringParam("id", "The project ID").Required()},
      .handler = [session](const Arguments& args) {
        // This handler takes only Arguments, unlike create_media's, because it never needs the
        // call context. It reads the id with the same RequireID that create_media uses for its
        // string arguments.
        const std::string id = RequireID(args, "id");
        // WithClient gets the session and the label "getting project urls". The lambda receives
        // the api::Client to use, and the string it returns becomes the tool's text.
        return TextResult(WithClient(*session, "getting project urls", [&](const api::Client& c) {
          return api::GetProjectURLs(c, id);
        }));
      },
  });
}

}  // namespace trovik::mcp
