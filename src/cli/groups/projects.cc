// The projects group: list, get, create, update, delete, urls, tabs and linked-items.
#include "cli/groups/projects.h"

#include <string>
#include <utility>
#include <vector>

#include "api/families.h"
#include "api/languages.h"
#include "api/projects.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/helpers.h"
#include "cli/groups/project_branding.h"
#include "cli/list_flags.h"
#include "cli/state.h"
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

// ---- create and update ----

// The help of --subdomain names the domain of published apps.
constexpr std::string_view kAppDomain[] = {settings::kPublishedAppDomain};

// The canonical type a --projectable-type names.
json::Value CanonicalType(const cmdline::Flag& flag) {
  return CanonicalProjectableType(flag.GetString());
}

// The flags of create and update besides the branding and the shared fields. Create sends the
// name, type and primary language on every run and the texts only when not empty (the
// additional languages it cleans itself); update walks every given flag.
constexpr FlagRow kProjectRows[] = {
    {.flag = "projectable-type",
     .help = "Project subtype (required; one of: %s). Shorthand App/Kiosk/Signage is also "
             "accepted and expanded to the canonical Project::* value.",
     .form = BodyForm::kCustom,
     .convert = CanonicalType,
     .create = OnCreate::kAlways,
     .only = RowOnly::kCreate,
     .values = kProjectableTypes,
     .complete = true,
     .must_be_set = true},
    {.flag = "name",
     .help = "Project name (required)",
     .update_help = "New project name",
     .create = OnCreate::kAlways,
     .must_be_set = true},
    {.flag = "app-name",
     .help = "Translatable app_name (uses --lang or the account default)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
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
     .create = OnCreate::kWhenNotEmpty,
     .values = kAppDomain},
    {.flag = "primary-language",
     .help = "Primary content language for the project (defaults to --lang, which itself "
             "defaults to the account's default content language)",
     .update_help = "Change the primary content language (existing translations are preserved)",
     .key = "primary_language_code",
     .create = OnCreate::kAlways,
     .fallback = kContentLanguage},
    {.flag = "additional-languages",
     .kind = RowKind::kTexts,
     .help = "Additional content language codes (comma-separated, e.g. fr,es)",
     .update_help = "Additional content language codes (comma-separated; replaces the existing "
                    "set)",
     .form = BodyForm::kCleanList,
     .key = "additional_language_codes",
     .use = RowUse::kByHandOnCreate},  // create: only when one is left once cleaned
    {.flag = "tags",
     .help = "Comma-separated tag list",
     .update_help = "Comma-separated tag list (replaces the existing set)",
     .form = BodyForm::kCSV,
     .create = OnCreate::kWhenNotEmpty},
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

// --primary-language and each of --additional-languages, cleaned.
void CheckProjectLanguages(const FlagValues& f) {
  api::ValidateLanguage(f.Text("primary-language"));
  for (const std::string& code : SanitizeStringSlice(f.Texts("additional-languages"))) {
    api::ValidateLanguage(code);
  }
}

// The body of the verb: on create, the rows create sends on every run or when not empty and the
// additional languages when one is left once cleaned; then the given flags, the project's own
// and the branding by name, the shared fields in their fixed order.
json::Value ProjectBody(const Command& command, WriteVerb verb, std::string_view language) {
  json::Value body = json::Value::object();
  if (verb == WriteVerb::kCreate) {
    kProjectFlags.AddCreateFields(command, language, body);
    const std::vector<std::string> additional =
        SanitizeStringSlice(FlagValues(command).Texts("additional-languages"));
    if (!additional.empty()) body["additional_language_codes"] = additional;
  }
  kProjectFlags.AddGiven(command, verb, language, body);
  kProjectExtraFlags.AddGiven(command, verb, language, body, WalkOrder::kTable);
  return body;
}

// By hand, not the create generator: two flag tables walked in two orders, and the body built
// once without the content language first, so that a refused flag fails before it is asked for.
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
      [&run, create = family.ops.create](Command& command, api::IDs parents, const Args&) {
        const FlagValues f(command);
        RequireNotEmpty("name", f.Text("name"));
        ValidateProjectableType(CanonicalProjectableType(f.Text("projectable-type")));
        CheckProjectLanguages(f);
        // Every remaining check runs before the account may be asked for the content language,
        // so a refused create sends nothing at all.
        ProjectBody(command, WriteVerb::kCreate, "");
        const std::string language = run.ContentLanguage();
        run.Printer().PrintOne(
            create(run.Client(), parents, ProjectBody(command, WriteVerb::kCreate, language)));
      });
}

// By hand for the reasons of create.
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
      [&run, update = family.ops.update](Command& command, api::IDs ids, const Args&) {
        CheckProjectLanguages(FlagValues(command));
        // The body is built once before anything is sent, so a refused flag or an empty update
        // fails without a request; the content language is then resolved and the body rebuilt.
        RequireFields(ProjectBody(command, WriteVerb::kUpdate, ""), kNoFieldsToUpdate);
        const std::string language = run.ContentLanguage();
        run.Printer().PrintOne(
            update(run.Client(), ids, ProjectBody(command, WriteVerb::kUpdate, language)));
      });
}

// The project operations as the command line uses them: every project read or written names its
// languages under both keys, and a delete checks its language first.
api::FamilyOps ProjectCommandOps() {
  api::FamilyOps ops = WithFixedReplies(api::ProjectOps(), NormalizeProjectLanguages,
                                        FixedReplies::kReadsAndWrites);
  ops.remove = [remove = ops.remove](const api::Client& client, api::IDs ids,
                                     std::string_view language) {
    api::ValidateLanguage(language);
    remove(client, ids, language);
  };
  return ops;
}

CommandFamily ProjectsFamily() {
  return {
      .noun = "project",
      .group_word = "projects",
      .ops = ProjectCommandOps(),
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
