// The projects group: list, get, create, update, delete, urls, tabs and linked-items.
#include "cli/groups/projects.h"

#include <string>
#include <utility>
#include <vector>

#include "api/languages.h"
#include "api/projects.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/groups/project_branding.h"
#include "cli/list_flags.h"
#include "cli/root.h"
#include "settings/settings.h"
#include "text/ascii.h"
#include "text/format.h"

namespace trovik::cli {

// ---- values ----

std::string CanonicalProjectableType(std::string_view value) {
  const std::string lower = text::AsciiLower(value);
  if (lower == "app") return "Project::App";
  if (lower == "kiosk") return "Project::Kiosk";
  if (lower == "signage") return "Project::Signage";
  return std::string(value);
}

void ValidateProjectableType(std::string_view value) {
  if (api::Contains(kProjectableTypes, value)) return;
  throw Error(text::Sprintf(
      "invalid projectable type %q (valid: %s; shorthand App/Kiosk/Signage also accepted)", value,
      api::JoinValues(kProjectableTypes)));
}

void NormalizeProjectLanguages(json::Value& project) {
  if (!project.is_object()) return;
  const auto fill = [&project](const char* target, const char* source) {
    const auto from = project.find(source);
    if (from == project.end() || from->is_null()) return;
    const auto to = project.find(target);
    if (to != project.end() && !to->is_null()) return;
    project[target] = *from;
  };
  fill("primary_language", "primary_language_code");
  fill("additional_languages", "additional_language_codes");
}

namespace {

using cmdline::Command;

json::Value Normalized(json::Value project) {
  NormalizeProjectLanguages(project);
  return project;
}

// ---- create and update ----

// The help of --subdomain names the domain of published apps.
constexpr std::string_view kAppDomain[] = {settings::kPublishedAppDomain};

// The flags of create and update besides the branding and the shared fields. Create builds the
// keys of most of them itself (fallbacks, non-empty rules); update walks every given flag.
constexpr FlagRow kProjectRows[] = {
    {.flag = "projectable-type",
     .help = "Project subtype (required; one of: %s). Shorthand App/Kiosk/Signage is also "
             "accepted and expanded to the canonical Project::* value.",
     .use = RowUse::kByHand,
     .only = RowOnly::kCreate,
     .values = kProjectableTypes,
     .complete = true,
     .required = true},
    {.flag = "name",
     .help = "Project name (required)",
     .update_help = "New project name",
     .use = RowUse::kByHandOnCreate,
     .required = true},
    {.flag = "app-name",
     .help = "Translatable app_name (uses --lang or the account default)",
     .form = BodyForm::kTranslated,
     .use = RowUse::kByHandOnCreate},
    {.flag = "subdomain",
     .help = "Subdomain that forms the project's production URL (<subdomain>%s). Assigning a "
             "subdomain does not make the site live: the production site is provisioned "
             "separately once the project is pushed live. The no-login preview URL (shown by "
             "'trovik projects urls'; see the reference guide) works immediately.",
     .update_help = "Subdomain that forms the project's production URL (<subdomain>%s) (pass "
                    "empty string to clear). Assigning a subdomain does not make the site live: "
                    "the production site is provisioned separately once the project is pushed "
                    "live. The no-login preview URL (shown by 'trovik projects urls'; see the "
                    "reference guide) works immediately.",
     .use = RowUse::kByHandOnCreate,
     .values = kAppDomain},
    {.flag = "primary-language",
     .help = "Primary content language for the project (defaults to --lang, which itself "
             "defaults to the account's default content language)",
     .update_help = "Change the primary content language (existing translations are preserved)",
     .key = "primary_language_code",
     .use = RowUse::kByHandOnCreate},
    {.flag = "additional-languages",
     .kind = RowKind::kTexts,
     .help = "Additional content language codes (comma-separated, e.g. fr,es)",
     .update_help = "Additional content language codes (comma-separated; replaces the existing "
                    "set)",
     .form = BodyForm::kCleanList,
     .key = "additional_language_codes",
     .use = RowUse::kByHandOnCreate},
    {.flag = "tags",
     .help = "Comma-separated tag list",
     .update_help = "Comma-separated tag list (replaces the existing set)",
     .form = BodyForm::kCSV,
     .use = RowUse::kByHandOnCreate},
    {.flag = "show-in-app-catalogue",
     .kind = RowKind::kBool,
     .help = "Show this project in the public app catalogue. Same flag is available on "
             "'projects update'.",
     .update_help = "Show this project in the public app catalogue"},
    {.flag = "published-on-android",
     .kind = RowKind::kBool,
     .help = "Mark as published on Android. Same flag is available on 'projects update'.",
     .update_help = "Mark as published on Android"},
    {.flag = "published-on-ios",
     .kind = RowKind::kBool,
     .help = "Mark as published on iOS. Same flag is available on 'projects update'.",
     .update_help = "Mark as published on iOS"},
    {.flag = "published-on-web",
     .kind = RowKind::kBool,
     .help = "Mark as published on web. Same flag is available on 'projects update'.",
     .update_help = "Mark as published on web"},
};
const FlagTable kProjectFlags({kProjectRows, kProjectBrandingRows});

// The flags of the verb: the project's own and the branding, then the shared fields.
void DeclareProjectFlags(Command& command, WriteVerb verb) {
  kProjectFlags.Declare(command, verb);
  kProjectExtraFlags.Declare(command, verb);
}

// Every given flag the verb walks: the project's own and the branding by name, then the shared
// fields in their fixed order.
void AddProjectFields(const Command& command, WriteVerb verb, std::string_view language,
                      json::Value& body) {
  kProjectFlags.AddGiven(command, verb, language, body);
  kProjectExtraFlags.AddGiven(command, verb, language, body, WalkOrder::kTable);
}

// --primary-language and --additional-languages checked; the additional languages cleaned.
std::vector<std::string> CheckedProjectLanguages(const FlagValues& f) {
  api::ValidateLanguage(f.Text("primary-language"));
  std::vector<std::string> additional = SanitizeStringSlice(f.Texts("additional-languages"));
  for (const std::string& code : additional) api::ValidateLanguage(code);
  return additional;
}

json::Value CreateBody(const Command& command, std::string_view type,
                       const std::vector<std::string>& additional_languages,
                       std::string_view language) {
  const FlagValues f(command);
  json::Value body = json::Value::object();
  body["name"] = f.Text("name");
  body["projectable_type"] = type;
  body["primary_language_code"] =
      f.Text("primary-language").empty() ? std::string(language) : f.Text("primary-language");
  if (!f.Text("app-name").empty()) body["app_name"] = Translated(language, f.Text("app-name"));
  if (!f.Text("subdomain").empty()) body["subdomain"] = f.Text("subdomain");
  if (!additional_languages.empty()) body["additional_language_codes"] = additional_languages;
  if (!f.Text("tags").empty()) body["tags"] = ParseStringSliceCSV(f.Text("tags"));
  AddProjectFields(command, WriteVerb::kCreate, language, body);
  return body;
}

json::Value UpdateBody(const Command& command, std::string_view language) {
  json::Value body = json::Value::object();
  AddProjectFields(command, WriteVerb::kUpdate, language, body);
  return body;
}

CommandPtr NewProjectsCreateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyCmd(
      family, Scope::kParents,
      {.use = "create",
       .short_help = "Create a new project",
       .example =
           "  # Create an app project\n"
           "  trovik projects create --name \"City Museum\" --projectable-type app\n\n"
           "  # A kiosk with French as its primary language, Spanish as an extra one, and a\n"
           "  # header colour\n"
           "  trovik projects create --name \"Lobby kiosk\" --projectable-type Kiosk \\\n"
           "    --primary-language fr --additional-languages es --color header_color=#4B71A0",
       .build = [](Command& self) { DeclareProjectFlags(self, WriteVerb::kCreate); }},
      [&run](Command& command, api::IDs, const Args&) {
        const FlagValues f(command);
        if (f.Text("name").empty()) throw Error("--name is required");
        const std::string type = CanonicalProjectableType(f.Text("projectable-type"));
        ValidateProjectableType(type);
        const std::vector<std::string> additional = CheckedProjectLanguages(f);
        // Every remaining check runs before the account may be asked for the content language,
        // so a refused create sends nothing at all.
        CreateBody(command, type, additional, "");
        const std::string language = ResolveContentLanguage(run);
        json::Value created =
            api::CreateProject(run.Client(), CreateBody(command, type, additional, language));
        run.Printer().PrintOne(Normalized(std::move(created)));
      });
}

CommandPtr NewProjectsUpdateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyCmd(
      family, Scope::kItem,
      {.use = "update",
       .short_help = "Update an existing project",
       .example = "  # Rename a project\n"
                  "  trovik projects update 42 --name \"City Museum (new wing)\"\n\n"
                  "  # Set the French app name and turn location features on\n"
                  "  trovik projects update 42 --lang fr --app-name \"Musée\" \\\n"
                  "    --setting location_enabled=true --setting distance_unit=km\n\n"
                  "  # Clear the theme\n"
                  "  trovik projects update 42 --theme-id 0",
       .build = [](Command& self) { DeclareProjectFlags(self, WriteVerb::kUpdate); }},
      [&run](Command& command, api::IDs ids, const Args&) {
        CheckedProjectLanguages(FlagValues(command));
        // The body is built once before anything is sent, so a refused flag or an empty update
        // fails without a request; the content language is then resolved and the body rebuilt.
        RequireFields(UpdateBody(command, ""), "no fields specified to update");
        const std::string language = ResolveContentLanguage(run);
        json::Value updated =
            api::UpdateProject(run.Client(), ids[0], UpdateBody(command, language));
        run.Printer().PrintOne(Normalized(std::move(updated)));
      });
}

CommandFamily ProjectsFamily() {
  return {
      .noun = "project",
      .group_word = "projects",
      .ops = {.list =
                  [](const api::Client& client, api::IDs, const api::Query& query) {
                    api::ListResult result = api::ListProjects(client, query);
                    if (result.items) {
                      for (json::Value& project : *result.items) {
                        NormalizeProjectLanguages(project);
                      }
                    }
                    return result;
                  },
              .get = [](const api::Client& client,
                        api::IDs ids) { return Normalized(api::GetProject(client, ids[0])); },
              .remove =
                  [](const api::Client& client, api::IDs ids, std::string_view language) {
                    api::ValidateLanguage(language);
                    api::DeleteProject(client, ids[0], language);
                  },
              .delete_takes_language = true},
      .complete = CompleteProjectIDs,
      .group = {.use = "projects", .short_help = "Manage projects"},
      .list = {.spec = {.short_help = "List all projects",
                        .example = "  # List projects\n"
                                   "  trovik projects list\n\n"
                                   "  # Projects tagged both live and museum, newest first\n"
                                   "  trovik projects list --tags live,museum --sort-field "
                                   "created_at --sort-direction desc"},
               .query = ListQuery()
                            .Paging()
                            .Search("Search query (matches project name)")
                            .Filter("tags",
                                    "Filter by tags (comma-separated; tags are ANDed — '--tags "
                                    "live,museum' matches projects tagged with BOTH)")
                            .Sort(),
               .columns = {"id", "name", "projectable_type"}},
      .get = {.short_help = "Get a project by ID",
              .example = "  # Show a project\n"
                         "  trovik projects get 42\n\n"
                         "  # Just its languages\n"
                         "  trovik projects get 42 --jq '[.primary_language, "
                         ".additional_languages]'"},
      .remove = {.spec = {.short_help = "Delete a project (or just one of its translation locales)",
                          .example = "  # Delete a project\n"
                                     "  trovik projects delete 1\n\n"
                                     "  # Remove only its French translations\n"
                                     "  trovik projects delete 1 --lang fr"}},
  };
}

}  // namespace

CommandPtr NewProjectsCmd(RunState& run) {
  const CommandFamily family = ProjectsFamily();
  return NewFamilyGroup(
      run, family,
      {.writes = Commands(NewProjectsCreateCmd(run, family), NewProjectsUpdateCmd(run, family)),
       .more = Commands(NewProjectsURLsCmd(run)),
       .groups = Commands(
           LazyCommand({.use = "tabs", .short_help = "Manage a project's bottom-nav tabs"}, run,
                       NewProjectsTabsCmd),
           LazyCommand({.use = "linked-items",
                        .short_help =
                            "Manage a project's keypad/numbered shortcuts (linked items)"},
                       run, NewProjectsLinkedItemsCmd))});
}

}  // namespace trovik::cli
