// The projects group: list, get, create, update, delete, urls, tabs and linked-items.
#include "cli/groups/projects.h"

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/languages.h"
#include "api/projects.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/group_helpers.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "cli/groups/project_branding.h"
#include "cli/root.h"
#include "cli/settings.h"
#include "text/format.h"

namespace trovik::cli {

// ---- values ----

std::string CanonicalProjectableType(std::string_view value) {
  std::string lower(value);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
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

// The flag values of create or update; each command has its own.
struct ProjectFlags {
  std::string name, projectable_type, app_name, subdomain, primary_language, tags;
  std::vector<std::string> additional_languages;
  bool show_in_app_catalogue = false, published_on_android = false, published_on_ios = false,
       published_on_web = false;
  int64_t icon_media_item_id = 0;
  std::vector<std::string> colors, settings;
  ProjectExtraFlags extra;
};

// How update sends the flags of its own (the shared ones follow through the branding and
// ApplyProjectExtraFields); create sends the booleans the same way.
constexpr BodyField kUpdateFields[] = {
    {"name"},
    {"app-name", BodyForm::kTranslated},
    {"subdomain"},
    {"primary-language", BodyForm::kPlain, "primary_language_code"},
    {"additional-languages", BodyForm::kCleanList, "additional_language_codes"},
    {"tags", BodyForm::kCSV},
    {"show-in-app-catalogue"},
    {"published-on-android"},
    {"published-on-ios"},
    {"published-on-web"},
};
const std::span<const BodyField> kBooleanFields = std::span(kUpdateFields).subspan(6);

std::string SubdomainHelp(bool creating) {
  return "Subdomain that forms the project's production URL (<subdomain>" +
         std::string(settings::kPublishedAppDomain) + ")" +
         (creating ? "" : " (pass empty string to clear)") +
         ". Assigning a subdomain does not make the site live: the production site is "
         "provisioned separately once the project is pushed live. The no-login preview URL "
         "(shown by 'trovik projects urls'; see the reference guide) works immediately.";
}

// The flags create and update both declare (create adds --projectable-type itself).
void RegisterProjectFlags(Command& command, ProjectFlags& f, bool creating) {
  cmdline::FlagSet& flags = command.Flags();
  const std::string same = creating ? " Same flag is available on 'projects update'." : "";
  flags.String("name", &f.name, "", creating ? "Project name (required)" : "New project name");
  flags.String("app-name", &f.app_name, "",
               "Translatable app_name (uses --lang or the account default)");
  flags.String("subdomain", &f.subdomain, "", SubdomainHelp(creating));
  flags.String("primary-language", &f.primary_language, "",
               creating ? "Primary content language for the project (defaults to --lang, which "
                          "itself defaults to the account's default content language)"
                        : "Change the primary content language (existing translations are "
                          "preserved)");
  flags.StringSlice("additional-languages", &f.additional_languages, {},
                    creating ? "Additional content language codes (comma-separated, e.g. fr,es)"
                             : "Additional content language codes (comma-separated; replaces the "
                               "existing set)");
  flags.String("tags", &f.tags, "",
               creating ? "Comma-separated tag list"
                        : "Comma-separated tag list (replaces the existing set)");
  flags.Bool("show-in-app-catalogue", &f.show_in_app_catalogue, false,
             (creating ? "Show this project in the public app catalogue."
                       : "Show this project in the public app catalogue") +
                 same);
  flags.Bool("published-on-android", &f.published_on_android, false,
             (creating ? "Mark as published on Android." : "Mark as published on Android") + same);
  flags.Bool("published-on-ios", &f.published_on_ios, false,
             (creating ? "Mark as published on iOS." : "Mark as published on iOS") + same);
  flags.Bool("published-on-web", &f.published_on_web, false,
             (creating ? "Mark as published on web." : "Mark as published on web") + same);
  flags.Int("icon-media-item-id", &f.icon_media_item_id, 0,
            creating ? "App icon media item ID (the app's launcher/identity icon; pass 0 to "
                       "clear). Same flag is available on 'projects update'."
                     : "App icon media item ID (the app's launcher/identity icon; pass 0 to "
                       "clear)");
  flags.StringArray("color", &f.colors, {}, ColorFlagHelp());
  flags.StringArray("setting", &f.settings, {}, SettingFlagHelp());
  RegisterProjectExtraFlags(command, f.extra);
}

// --primary-language and --additional-languages checked (the list cleaned and stored back).
void ValidateProjectLanguages(ProjectFlags& f) {
  api::ValidateLanguage(f.primary_language);
  f.additional_languages = SanitizeStringSlice(f.additional_languages);
  for (const std::string& code : f.additional_languages) api::ValidateLanguage(code);
}

// The branding keys, then the shared fields.
void AddSharedProjectFields(const Command& command, const ProjectFlags& f,
                            std::string_view language, json::Value& body) {
  json::Value branding = BrandingFields(command, f.icon_media_item_id, f.colors, f.settings);
  for (auto& [key, value] : branding.items()) body[key] = std::move(value);
  ApplyProjectExtraFields(command, language, body);
}

json::Value CreateBody(const Command& command, const ProjectFlags& f, std::string_view language) {
  json::Value body = json::Value::object();
  body["name"] = f.name;
  body["projectable_type"] = f.projectable_type;
  body["primary_language_code"] = f.primary_language.empty() ? std::string(language)
                                                             : f.primary_language;
  if (!f.app_name.empty()) body["app_name"] = Translated(language, f.app_name);
  if (!f.subdomain.empty()) body["subdomain"] = f.subdomain;
  if (!f.additional_languages.empty()) body["additional_language_codes"] = f.additional_languages;
  if (!f.tags.empty()) body["tags"] = ParseStringSliceCSV(f.tags);
  AddGivenFields(command, kBooleanFields, language, body);
  AddSharedProjectFields(command, f, language, body);
  return body;
}

json::Value UpdateBody(const Command& command, const ProjectFlags& f, std::string_view language) {
  json::Value body = json::Value::object();
  AddGivenFields(command, kUpdateFields, language, body);
  AddSharedProjectFields(command, f, language, body);
  return body;
}

CommandPtr NewProjectsCreateCmd(RunState& run) {
  auto f = std::make_shared<ProjectFlags>();
  auto create = std::make_unique<Command>(Command::Spec{
      .use = "create",
      .short_help = "Create a new project",
      .example =
          "  # Create an app project\n"
          "  trovik projects create --name \"City Museum\" --projectable-type app\n\n"
          "  # A kiosk with French as its primary language, Spanish as an extra one, and a\n"
          "  # header colour\n"
          "  trovik projects create --name \"Lobby kiosk\" --projectable-type Kiosk \\\n"
          "    --primary-language fr --additional-languages es --color header_color=#4B71A0",
  });
  create->Flags()
      .String("projectable-type", &f->projectable_type, "",
              text::Sprintf("Project subtype (required; one of: %s). Shorthand App/Kiosk/Signage "
                            "is also accepted and expanded to the canonical Project::* value.",
                            api::JoinValues(kProjectableTypes)))
      .MarkRequired();
  RegisterProjectFlags(*create, *f, /*creating=*/true);
  create->LookupFlag("name")->MarkRequired();
  RegisterEnumFlag(*create, "projectable-type", kProjectableTypes);

  create->SetRun([&run, f](Command& command, const Args&) {
    if (f->name.empty()) throw Error("--name is required");
    f->projectable_type = CanonicalProjectableType(f->projectable_type);
    ValidateProjectableType(f->projectable_type);
    ValidateProjectLanguages(*f);
    // Every remaining check runs before the account may be asked for the content language,
    // so a refused create sends nothing at all.
    CreateBody(command, *f, "");
    const std::string language = ResolveContentLanguage(run);
    json::Value created = api::CreateProject(run.Client(), CreateBody(command, *f, language));
    run.Printer().PrintOne(Normalized(std::move(created)));
  });
  return create;
}

CommandPtr NewProjectsUpdateCmd(RunState& run) {
  auto f = std::make_shared<ProjectFlags>();
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <id>",
      .short_help = "Update an existing project",
      .example =
          "  # Rename a project\n"
          "  trovik projects update 42 --name \"City Museum (new wing)\"\n\n"
          "  # Set the French app name and turn location features on\n"
          "  trovik projects update 42 --lang fr --app-name \"Musée\" \\\n"
          "    --setting location_enabled=true --setting distance_unit=km\n\n"
          "  # Clear the theme\n"
          "  trovik projects update 42 --theme-id 0",
      .args = cmdline::ExactArgs(1),
      .complete = CompleteProjectIDs,
  });
  RegisterProjectFlags(*update, *f, /*creating=*/false);

  update->SetRun([&run, f](Command& command, const Args& args) {
    ValidateProjectLanguages(*f);
    // The body is built once before anything is sent, so a refused flag or an empty update
    // fails without a request; the content language is then resolved and the body rebuilt.
    RequireFields(UpdateBody(command, *f, ""), "no fields specified to update");
    const std::string language = ResolveContentLanguage(run);
    json::Value updated =
        api::UpdateProject(run.Client(), args.at(0), UpdateBody(command, *f, language));
    run.Printer().PrintOne(Normalized(std::move(updated)));
  });
  return update;
}

}  // namespace

CommandPtr NewProjectsCmd(RunState& run) {
  auto group = std::make_unique<Command>(Command::Spec{
      .use = "projects",
      .short_help = "Manage projects",
  });

  group->AddCommand(NewListCmd(
      run,
      {.use = "list",
       .short_help = "List all projects",
       .example = "  # List projects\n"
                  "  trovik projects list\n\n"
                  "  # Projects tagged both live and museum, newest first\n"
                  "  trovik projects list --tags live,museum --sort-field created_at "
                  "--sort-direction desc"},
      ListQuery()
          .Paging()
          .Search("Search query (matches project name)")
          .Filter("tags",
                  "Filter by tags (comma-separated; tags are ANDed — '--tags live,museum' "
                  "matches projects tagged with BOTH)")
          .Sort(),
      {"id", "name", "projectable_type"},
      [](const api::Client& client, const Args&, const api::Query& query) {
        api::ListResult result = api::ListProjects(client, query);
        if (result.items) {
          for (json::Value& project : *result.items) NormalizeProjectLanguages(project);
        }
        return result;
      }));

  group->AddCommand(NewObjectCmd(
      run,
      {.use = "get <id>",
       .short_help = "Get a project by ID",
       .example = "  # Show a project\n"
                  "  trovik projects get 42\n\n"
                  "  # Just its languages\n"
                  "  trovik projects get 42 --jq '[.primary_language, .additional_languages]'",
       .args = cmdline::ExactArgs(1),
       .complete = CompleteProjectIDs},
      [](const api::Client& client, const Args& args) {
        return Normalized(api::GetProject(client, args.at(0)));
      }));

  group->AddCommand(NewProjectsCreateCmd(run));
  group->AddCommand(NewProjectsUpdateCmd(run));

  group->AddCommand(NewDeleteWithLangCmd(
      run,
      {.use = "delete <id>",
       .short_help = "Delete a project (or just one of its translation locales)",
       .example = "  # Delete a project\n"
                  "  trovik projects delete 1\n\n"
                  "  # Remove only its French translations\n"
                  "  trovik projects delete 1 --lang fr",
       .args = cmdline::ExactArgs(1),
       .complete = CompleteProjectIDs},
      [](const api::Client& client, const std::string& id, const std::string& language) {
        api::ValidateLanguage(language);
        api::DeleteProject(client, id, language);
      }));

  group->AddCommand(NewProjectsURLsCmd(run));
  group->AddCommand(NewProjectsTabsCmd(run));
  group->AddCommand(NewProjectsLinkedItemsCmd(run));
  return group;
}

}  // namespace trovik::cli
