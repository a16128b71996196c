// `trovik projects` end to end: list, get, create, update and delete against the fake platform;
// the requests sent (byte for byte), the output in human and machine form, and the checks that
// refuse bad input before anything is sent.
#include <gtest/gtest.h>

#include <string>

#include "support/command_case.h"
#include "support/command_texts.h"

namespace trovik::testing {
namespace {
namespace projects_cases {

// Two projects in the store, and an account filing text under German by default.
constexpr const char* kSeeded = R"({
  "account": {"id": 1, "name": "Acme", "settings": {"default_content_language": "de"}},
  "seed": {"/api/public/projects": [
    {"id": 7, "name": "Museum", "projectable_type": "Project::App",
     "primary_language_code": "en", "primary_language": null,
     "additional_language_codes": ["fr", "es"]},
    {"id": 8, "name": "Lobby", "projectable_type": "Project::Kiosk",
     "primary_language_code": "en", "primary_language": "fr"}
  ]}})";

// Only the account, with no seeded projects. CreateMinimalTakesAccountLanguage passes neither
// --lang nor --primary-language. The command therefore reads the account first (kAccountRead) and
// sends its default_content_language, so "de" here becomes "primary_language_code":"de" in the
// POST. kSeeded carries the same account for the update cases.
// UpdateClearsThemeAfterReadingLanguage, without --lang, reads it before the PATCH. UpdateColor,
// given --lang en, sends the PATCH alone.
constexpr const char* kGermanAccount = R"({
  "account": {"id": 1, "name": "Acme", "settings": {"default_content_language": "de"}}})";

// The whole of this text is expected on standard error by the cases that pair --name with --lang
// and list it under err. It does not stop the command: CreateHumanPrintsTheProject still exits 0
// and sends the name. In UpdateSendsGivenEmptyAndFalseValues it is printed even with --quiet and
// --jq set. The em dash is part of the expected bytes.
constexpr const char* kNameLangWarning =
    "warning: --name is a flat, non-translatable field — --lang does not apply to it (it "
    "overwrites the single shared label, not a per-locale value). Use --title for translatable "
    "per-locale text.\n";

// Create and update turn flags into JSON the same way. Translatable text becomes {lang: value},
// and comma lists are trimmed with blank items dropped. A media, theme or screen ID of 0 or below
// becomes null. --color and --setting split at the first "=", so
// "header_color=#fff,tab_bar_color=#000" is one color value. Setting values are typed: "4" becomes
// 4, "0042" becomes 42 and "true" becomes true. Repeated --badge-group-ids add up to one list.
// Create leaves empty optionals out, while update sends given empty strings, empty lists and
// false. Shorthand project types match in any case; full names must match exactly.
const CommandCase kCases[] = {
    // ---- list ----
    {.name = "ListHuman",
     .args = {"projects", "list"},
     .script = kSeeded,
     .out = Exact("ID  NAME    PROJECTABLE_TYPE\n"
                  "7   Museum  Project::App\n"
                  "8   Lobby   Project::Kiosk\n"),
     .requests = {"GET /api/public/projects"}},
    {.name = "ListQueryFromEveryFlag",
     .args = {"projects", "list", "--sort-direction", "desc", "--tags", "live,museum", "--q",
              "old town", "--sort-field", "name", "--page", "2", "--per-page", "5"},
     .out = Exact("ID  NAME  PROJECTABLE_TYPE\n"),
     .requests = {"GET /api/public/projects?page=2&per_page=5&q=old+town&sort_direction=DESC&"
                  "sort_field=name&tags=live%2Cmuseum"}},
    {.name = "ListNormalizesLanguages",
     .args = {"projects", "list", "--jq", ".[] | [.primary_language, .additional_languages]",
              "extra", "words"},
     .script = kSeeded,
     .out = Exact("[\"en\",[\"fr\",\"es\"]]\n[\"fr\",null]\n"),
     .requests = {"GET /api/public/projects"}},

    // ---- get ----
    {.name = "GetJSONNormalized",
     .args = {"projects", "get", "7", "--json"},
     .script = kSeeded,
     .out = Exact("{\n"
                  "  \"data\": {\n"
                  "    \"additional_language_codes\": [\n"
                  "      \"fr\",\n"
                  "      \"es\"\n"
                  "    ],\n"
                  "    \"additional_languages\": [\n"
                  "      \"fr\",\n"
                  "      \"es\"\n"
                  "    ],\n"
                  "    \"id\": 7,\n"
                  "    \"name\": \"Museum\",\n"
                  "    \"position\": 1,\n"
                  "    \"primary_language\": \"en\",\n"
                  "    \"primary_language_code\": \"en\",\n"
                  "    \"projectable_type\": \"Project::App\"\n"
                  "  },\n"
                  "  \"meta\": null\n"
                  "}\n"),
     .requests = {"GET /api/public/projects/7"}},
    {.name = "GetHumanKeepsStoredLanguage",
     .args = {"projects", "get", "8"},
     .script = kSeeded,
     .out = Exact("id:                     8\n"
                  "name:                   Lobby\n"
                  "position:               2\n"
                  "primary_language:       fr\n"
                  "primary_language_code:  en\n"
                  "projectable_type:       Project::Kiosk\n"),
     .requests = {"GET /api/public/projects/8"}},
    {.name = "GetNeedsOneArgument",
     .args = {"projects", "get"},
     .status = 2,
     .err = Exact("Error: accepts 1 arg(s), received 0\n")},
    {.name = "GetIDFillsOneSegment",
     .args = {"projects", "get", "../7"},
     .status = 1,
     .err = Prefix("Error: API error 404"),
     .requests = {"GET /api/public/projects/..%2F7"}},

    // ---- create ----
    {.name = "CreateMinimalTakesAccountLanguage",
     .args = {"projects", "create", "--name", "Lobby", "--projectable-type", "kiosk", "--quiet"},
     .script = kGermanAccount,
     .out = Exact("{\n"
                  "  \"id\": 1,\n"
                  "  \"name\": \"Lobby\",\n"
                  "  \"position\": 1,\n"
                  "  \"primary_language\": \"de\",\n"
                  "  \"primary_language_code\": \"de\",\n"
                  "  \"projectable_type\": \"Project::Kiosk\"\n"
                  "}\n"),
     .requests = {kAccountRead,
                  "POST /api/public/projects {\"name\":\"Lobby\",\"primary_language_code\":\"de\","
                  "\"projectable_type\":\"Project::Kiosk\"}"}},
    {.name = "CreateEveryFlag",
     .args = {"projects", "create", "--lang", "fr", "--name", "Musée", "--projectable-type",
              "Project::App", "--app-name", "Visite", "--subdomain", "musee",
              "--primary-language", "en", "--additional-languages", " es, ,de ", "--tags",
              "live, museum,", "--show-in-app-catalogue", "--published-on-android=false",
              "--published-on-ios", "--published-on-web", "--icon-media-item-id", "0",
              "--color", "header_color=#fff,tab_bar_color=#000", "--color",
              "body_text_color=#111", "--setting", "keypad_digits=4", "--setting",
              "location_enabled=true", "--setting", "distance_unit=mi", "--setting",
              "pin_code=0042", "--title", "Titre", "--start-text", "", "--code-title", "Code",
              "--code-text", "Entrez", "--background-image-media-item-id", "5",
              "--code-background-media-item-id", "-1", "--loading-media-item-id", "6",
              "--qr-code-logo-media-item-id", "7", "--screensaver-media-item-id", "8",
              "--theme-id", "12", "--initial-screen-id", "0", "--badge-group-ids", "3,4",
              "--badge-group-ids", "5", "--kiosk-settings-json", "[1,2]",
              "--signage-settings-json", "{\"loop\":true}", "--language-keybindings-json",
              "null", "--jq", ".id"},
     .out = Exact("1\n"),
     .requests = {"POST /api/public/projects "
                  "{\"additional_language_codes\":[\"es\",\"de\"],"
                  "\"app_name\":{\"fr\":\"Visite\"},"
                  "\"background_image_media_item_id\":5,"
                  "\"badge_group_ids\":[3,4,5],"
                  "\"code_background_media_item_id\":null,"
                  "\"code_text\":{\"fr\":\"Entrez\"},"
                  "\"code_title\":{\"fr\":\"Code\"},"
                  "\"colors\":{\"body_text_color\":\"#111\","
                  "\"header_color\":\"#fff,tab_bar_color=#000\"},"
                  "\"icon_media_item_id\":null,"
                  "\"initial_screen_id\":null,"
                  "\"kiosk_settings\":[1,2],"
                  "\"language_keybindings\":null,"
                  "\"loading_media_item_id\":6,"
                  "\"name\":\"Musée\","
                  "\"primary_language_code\":\"en\","
                  "\"projectable_type\":\"Project::App\","
                  "\"published_on_android\":false,"
                  "\"published_on_ios\":true,"
                  "\"published_on_web\":true,"
                  "\"qr_code_logo_media_item_id\":7,"
                  "\"screensaver_media_item_id\":8,"
                  "\"settings\":{\"distance_unit\":\"mi\",\"keypad_digits\":4,"
                  "\"location_enabled\":true,\"pin_code\":42},"
                  "\"show_in_app_catalogue\":true,"
                  "\"signage_settings\":{\"loop\":true},"
                  "\"start_text\":{\"fr\":\"\"},"
                  "\"subdomain\":\"musee\","
                  "\"tags\":[\"live\",\"museum\"],"
                  "\"theme_id\":12,"
                  "\"title\":{\"fr\":\"Titre\"}}"}},
    {.name = "CreateEmptyOptionalsAreLeftOut",
     .args = {"projects", "create", "--lang", "en", "--name", "A", "--projectable-type",
              "SIGNAGE", "--app-name", "", "--subdomain", "", "--additional-languages", " , ",
              "--tags", "", "--jq", ".projectable_type"},
     .out = Exact("\"Project::Signage\"\n"),
     .requests = {"POST /api/public/projects {\"name\":\"A\",\"primary_language_code\":\"en\","
                  "\"projectable_type\":\"Project::Signage\"}"}},
    {.name = "CreateHumanPrintsTheProject",
     .args = {"projects", "create", "--lang", "en", "--name", "A", "--projectable-type", "App"},
     .out = Exact("id:                     1\n"
                  "name:                   A\n"
                  "position:               1\n"
                  "primary_language:       en\n"
                  "primary_language_code:  en\n"
                  "projectable_type:       Project::App\n"),
     .err = Exact(kNameLangWarning),
     .requests = {"POST /api/public/projects {\"name\":\"A\",\"primary_language_code\":\"en\","
                  "\"projectable_type\":\"Project::App\"}"}},

    // Refused creates send nothing, not even the account lookup.
    {.name = "CreateWithoutRequiredFlags",
     .args = {"projects", "create", "--name", "A"},
     .status = 1,
     .err = Exact("Error: required flag(s) \"projectable-type\" not set\n")},
    {.name = "CreateEmptyName",
     .args = {"projects", "create", "--name", "", "--projectable-type", "app"},
     .status = 1,
     .err = Exact("Error: --name is required\n")},
    {.name = "CreateTypeCaseMatters",
     .args = {"projects", "create", "--name", "A", "--projectable-type", "project::kiosk",
              "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"invalid projectable type \\\"project::kiosk\\\" (valid: "
                  "Project::App, Project::Kiosk, Project::Signage; shorthand App/Kiosk/Signage "
                  "also accepted)\"}\n")},
    {.name = "CreateBadPrimaryLanguage",
     .args = {"projects", "create", "--name", "A", "--projectable-type", "app",
              "--primary-language", "xx"},
     .status = 1,
     .err = Prefix("Error: unsupported language \"xx\"")},
    {.name = "CreateBadAdditionalLanguage",
     .args = {"projects", "create", "--name", "A", "--projectable-type", "app",
              "--additional-languages", "fr, klingon"},
     .status = 1,
     .err = Prefix("Error: unsupported language \"klingon\"")},
    {.name = "CreateBadColorAfterOtherChecks",
     .args = {"projects", "create", "--name", "A", "--projectable-type", "app", "--color",
              "header_color=#fff", "--color", "foo=#000"},
     .status = 1,
     .err = Exact("Error: --color: unknown color \"foo\"; valid colors are: "
                  "action_button_background_color, background_color, body_text_color, "
                  "border_base_color, button_background_color, header_color, "
                  "icon_background_color, tab_bar_color, tab_bar_content_color, "
                  "warning_background_color\n")},
    {.name = "CreateEmptyColorValue",
     .args = {"projects", "create", "--name", "A", "--projectable-type", "app", "--color",
              "header_color="},
     .status = 1,
     .err = Exact("Error: --color header_color: value is empty (expected a color like "
                  "#4B71A0)\n")},
    {.name = "CreateSettingSplitsAtFirstEquals",
     .args = {"projects", "create", "--name", "A", "--projectable-type", "app", "--setting",
              "a=b=c"},
     .status = 1,
     .err = Prefix("Error: --setting: unknown setting \"a\"; valid settings are: "
                   "app_review_enabled, app_review_threshold, ")},
    {.name = "CreateSettingWithoutKey",
     .args = {"projects", "create", "--name", "A", "--projectable-type", "app", "--setting",
              "=x"},
     .status = 1,
     .err = Exact("Error: --setting: expected key=value, got \"=x\"\n")},
    {.name = "CreateEmptyJSONFlag",
     .args = {"projects", "create", "--name", "A", "--projectable-type", "app",
              "--signage-settings-json", "{", "--kiosk-settings-json", ""},
     .status = 1,
     .err = Prefix("Error: --kiosk-settings-json: invalid JSON: ")},

    // ---- update ----
    {.name = "UpdateClearsThemeAfterReadingLanguage",
     .args = {"projects", "update", "7", "--theme-id", "0", "--jq", ".theme_id"},
     .script = kSeeded,
     .out = Exact("null\n"),
     .requests = {kAccountRead, "PATCH /api/public/projects/7 {\"theme_id\":null}"}},
    {.name = "UpdateColor",
     .args = {"projects", "update", "7", "--lang", "en", "--color", "header_color=#000",
              "--jq", ".colors"},
     .script = kSeeded,
     .out = Exact("{\"header_color\":\"#000\"}\n"),
     .requests = {"PATCH /api/public/projects/7 {\"colors\":{\"header_color\":\"#000\"}}"}},
    {.name = "UpdateTranslatedAppName",
     .args = {"projects", "update", "7", "--lang", "fr", "--app-name", "Visite", "--jq",
              ".app_name"},
     .script = kSeeded,
     .out = Exact("{\"fr\":\"Visite\"}\n"),
     .requests = {"PATCH /api/public/projects/7 {\"app_name\":{\"fr\":\"Visite\"}}"}},
    {.name = "UpdateSendsGivenEmptyAndFalseValues",
     .args = {"projects", "update", "7", "--lang", "en", "--name", "", "--subdomain", "",
              "--primary-language", "fr", "--additional-languages", "", "--tags", "",
              "--published-on-ios=false", "--show-in-app-catalogue", "--icon-media-item-id",
              "9", "--setting", "distance_unit=", "--quiet", "--jq", ".id"},
     .script = kSeeded,
     .out = Exact("7\n"),
     .err = Exact(kNameLangWarning),
     .requests = {"PATCH /api/public/projects/7 {\"additional_language_codes\":[],"
                  "\"icon_media_item_id\":9,\"name\":\"\",\"primary_language_code\":\"fr\","
                  "\"published_on_ios\":false,\"settings\":{\"distance_unit\":\"\"},"
                  "\"show_in_app_catalogue\":true,\"subdomain\":\"\",\"tags\":[]}"}},
    {.name = "UpdateHumanNormalizes",
     .args = {"projects", "update", "8", "--lang", "en", "--published-on-web"},
     .script = kSeeded,
     .out = Exact("id:                     8\n"
                  "name:                   Lobby\n"
                  "position:               2\n"
                  "primary_language:       fr\n"
                  "primary_language_code:  en\n"
                  "projectable_type:       Project::Kiosk\n"
                  "published_on_web:       true\n"),
     .requests = {"PATCH /api/public/projects/8 {\"published_on_web\":true}"}},
    {.name = "UpdateOnlyRootFlags",
     .args = {"projects", "update", "7", "--lang", "fr", "--json"},
     .status = 1,
     .err = Exact("{\"error\":\"no fields specified to update\"}\n")},
    {.name = "UpdateNothingSendsNothing",
     .args = {"projects", "update", "7"},
     .status = 1,
     .err = Exact("Error: no fields specified to update\n")},
    {.name = "UpdateBadKeybindingsSendsNothing",
     .args = {"projects", "update", "7", "--name", "B", "--language-keybindings-json", "[1,"},
     .status = 1,
     .err = Prefix("Error: --language-keybindings-json: invalid JSON: ")},
    {.name = "UpdateBadAdditionalLanguage",
     .args = {"projects", "update", "7", "--additional-languages", "fr,xx"},
     .status = 1,
     .err = Prefix("Error: unsupported language \"xx\"")},
    {.name = "UpdateHasNoProjectableType",
     .args = {"projects", "update", "7", "--projectable-type", "app"},
     .status = 2,
     .err = Exact("Error: unknown flag: --projectable-type\n")},
    {.name = "UpdateAccountFailureStopsTheWrite",
     .args = {"projects", "update", "7", "--title", "T"},
     .script = R"({"routes": [{"method": "GET", "path": "/api/public/account",
                  "reply": {"status": 503, "json": {"errors": [{"code": 503,
                  "message": "down"}]}}}]})",
     .status = 1,
     .err = Prefix("Error: "),
     .requests = {kAccountRead}},

    // ---- delete ----
    {.name = "DeleteHuman",
     .args = {"projects", "delete", "7"},
     .script = kSeeded,
     .out = Exact("Deleted.\n"),
     .requests = {"DELETE /api/public/projects/7"}},
    {.name = "DeleteOneLocale",
     .args = {"projects", "delete", "7", "--lang", "fr"},
     .script = kSeeded,
     .out = Exact("Deleted fr translations.\n"),
     .requests = {"DELETE /api/public/projects/7?language=fr"}},
    {.name = "DeleteOneLocaleJSON",
     .args = {"projects", "delete", "7", "--lang", "fr", "--json"},
     .script = kSeeded,
     .out = Exact("{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"7\",\n"
                  "    \"language\": \"fr\"\n  },\n  \"meta\": null\n}\n"),
     .requests = {"DELETE /api/public/projects/7?language=fr"}},
    {.name = "DeleteEmptyLangDeletesWhole",
     .args = {"projects", "delete", "7", "--lang", "", "--quiet"},
     .script = kSeeded,
     .out = Exact("{\n  \"deleted\": true,\n  \"id\": \"7\"\n}\n"),
     .requests = {"DELETE /api/public/projects/7"}},
    {.name = "DeleteAPIError",
     .args = {"projects", "delete", "99"},
     .status = 1,
     .err = Prefix("Error: API error 404"),
     .requests = {"DELETE /api/public/projects/99"}},
};

// Parameterized over CommandCase, so each entry of kCases becomes its own test instance.
class Projects : public ::testing::TestWithParam<CommandCase> {};
// The body only hands the case to RunCommandCase, so every expectation comes from the entry's
// fields: arguments, script, status, output and the requests in order.
TEST_P(Projects, Run) { RunCommandCase(GetParam()); }
// One instance per entry of kCases, named by CaseName() under the Cases prefix.
INSTANTIATE_TEST_SUITE_P(Cases, Projects, ::testing::ValuesIn(kCases), CaseName());

}  // namespace projects_cases
}  // namespace
}  // namespace trovik::testing
