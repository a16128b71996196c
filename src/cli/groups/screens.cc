// The screens group: list, get, create, update, delete, appears-in and the sections sub-group.
//
// A screen's type decides which of its settings mean anything: a panorama has an image type, a
// web screen a web view choice, a kiosk a layout, scrolling mode, kiosk, map and settings, and
// web, kiosk and ar screens a page (an external URL, inline HTML, an uploaded web bundle). Create
// knows the type and refuses settings of another type before anything is sent; update does not
// know it, checks only the values, and lets the platform judge the rest.
#include "cli/groups/screens.h"

#include <string>
#include <string_view>
#include <utility>

#include "api/families.h"
#include "api/languages.h"
#include "api/screens.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/groups/sections.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "cli/value_checks.h"
#include "text/ascii.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// Value lists of the type-specific settings, exact and case-sensitive.
constexpr std::array<std::string_view, 2> kScreenImageTypes = {"panorama", "flat"};
// Kiosk layouts for --layout; like the other lists here it feeds both the row's help and
// completion and the check in ValidateScreenVariant.
constexpr std::array<std::string_view, 4> kKioskLayouts = {"hotspots", "web", "canvas", "map"};
// Scrolling modes for --scrolling, checked by ValidateScreenVariant on create and update alike.
constexpr std::array<std::string_view, 4> kScrollingModes = {"none", "vertical", "horizontal",
                                                             "zoomable"};

// Page types are sent in capitals whatever the user typed.
json::Value UpperText(const cmdline::Flag& flag) { return text::AsciiUpper(flag.GetString()); }

// The flags of create and update. Create sends the names (each falling back on another), the
// type and the primary language on every run, the header layout, page and markup only when not
// empty, and every other flag when given; update walks every given flag.
constexpr FlagRow kScreenRows[] = {
    {.flag = "name",
     .help = "Screen name (defaults to --title if omitted; plain label, not a slug)",
     .update_help = "New screen name",
     .create = OnCreate::kAlways,
     .fallback = "title"},
    {.flag = "type",
     .help = "Screen type (required; one of: %s)",
     .create = OnCreate::kAlways,
     .only = RowOnly::kCreate,
     .values = api::kScreenTypes,
     .complete = true,
     .must_be_set = true},
    {.flag = "title",
     .help = "Screen title (defaults to --name if omitted)",
     .update_help = "New screen title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "name"},
    {.flag = "short-title",
     .help = "Screen short title (defaults to --title if omitted)",
     .update_help = "New screen short title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "title"},
    {.flag = "header-layout",
     .help = "Header layout (one of: %s). Drives what's rendered above the first section; use "
             "instead of a redundant single_media section at the top.",
     .create = OnCreate::kWhenNotEmpty,
     .values = kHeaderLayouts,
     .complete = true},
    PrimaryLanguageRow("Primary language for the new screen (defaults to --lang, which itself "
                       "defaults to the account's 'settings.default_content_language'). Drives "
                       "which locale required translated fields are validated against on the "
                       "server."),
    {.flag = "cover-image-media-item-id",
     .kind = RowKind::kInt,
     .help = "Cover image media item ID (the default list, feed and tile image). Same flag is "
             "available on 'screens update'; setting it at create time saves a follow-up "
             "update.",
     .update_help = "Cover image media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "cover-image-grid-media-item-id",
     .kind = RowKind::kInt,
     .help = "Grid cover image media item ID (square layout). Same flag is available on "
             "'screens update'.",
     .update_help = "Grid cover image media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "cover-image-wide-media-item-id",
     .kind = RowKind::kInt,
     .help = "Wide cover image media item ID (landscape layout). Same flag is available on "
             "'screens update'.",
     .update_help = "Wide cover image media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "background-image-media-item-id",
     .kind = RowKind::kInt,
     .help = "Background image media item ID. Same flag is available on 'screens update'.",
     .update_help = "Background image media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "logo-media-item-id",
     .kind = RowKind::kInt,
     .help = "Logo media item ID. Same flag is available on 'screens update'.",
     .update_help = "Logo media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    // Declared by the command: its help names two lists (PageTypeHelp).
    {.flag = "page-type",
     .kind = RowKind::kDeclaredElsewhere,
     .form = BodyForm::kCustom,
     .convert = UpperText,
     .create = OnCreate::kWhenNotEmpty,
     .values = api::kAllPageTypes,
     .complete = true},
    {.flag = "webpackage-media-item-id",
     .kind = RowKind::kInt,
     .help = "Webpackage media item ID to serve (--page-type ZIP). Upload it with 'trovik media "
             "create --type webpackage --file bundle.zip' — the zip must have index.html at its "
             "root.",
     .update_help = "Webpackage media item ID to serve (--page-type ZIP). Upload it with "
                    "'trovik media create --type webpackage --file bundle.zip' — index.html must "
                    "be at the zip root. Pass 0 to clear.",
     .form = BodyForm::kReference},
    {.flag = "url",
     .help = "External website URL (--page-type URL). Translatable (--lang).",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "html",
     .help = "Inline HTML body (--page-type HTML). Accepts @file to inline a file (e.g. --html "
             "@page.html), or @- for stdin. Translatable (--lang).",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "css",
     .help = "Inline CSS paired with --html (--page-type HTML). Accepts @file (e.g. --css "
             "@styles.css) or @- for stdin. Translatable (--lang).",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
};

// The settings of one screen type or another, the same on create and update: every given one
// is sent.
constexpr FlagRow kScreenVariantRows[] = {
    {.flag = "trovik-directory-full-description",
     .help = "TROVIK directory listing full description (translatable; respects --lang).",
     .form = BodyForm::kTranslated},
    {.flag = "trovik-directory-short-description",
     .help = "TROVIK directory listing short description (translatable; respects --lang).",
     .form = BodyForm::kTranslated},
    {.flag = "image-type",
     .help = "Panorama image type (--type panorama; one of: %s).",
     .values = kScreenImageTypes,
     .complete = true},
    {.flag = "panorama-media-item-id",
     .kind = RowKind::kInt,
     .help = "Panorama image media item ID (--type panorama; on update, pass 0 to clear).",
     .form = BodyForm::kReference},
    {.flag = "use-default-os-web-view",
     .kind = RowKind::kBool,
     .help = "Use the default OS web view instead of the in-app browser (--type web)."},
    {.flag = "layout",
     .help = "Kiosk screen layout (--type kiosk; one of: %s).",
     .values = kKioskLayouts,
     .complete = true},
    {.flag = "scrolling",
     .help = "Kiosk screen scrolling mode (--type kiosk; one of: %s).",
     .values = kScrollingModes,
     .complete = true},
    {.flag = "kiosk-id",
     .kind = RowKind::kInt,
     .help = "Kiosk ID the screen belongs to (--type kiosk; on update, pass 0 to clear).",
     .form = BodyForm::kReference},
    {.flag = "map-id",
     .kind = RowKind::kInt,
     .help = "Map ID backing a kiosk map screen (--type kiosk; on update, pass 0 to clear).",
     .form = BodyForm::kReference},
    // Sent as "settings": the value itself (any JSON value), not its text; empty clears them.
    {.flag = "settings-json",
     .help = "Kiosk screen settings as a JSON object (--type kiosk; KioskSettings).",
     .form = BodyForm::kCustom,
     .key = "settings",
     .convert = JSONOrNullFlag},
};

// The two row lists become one table for create and update. The type row is marked create-only, so
// update offers no --type; that is why ValidateScreenUpdate cannot tell which screen type it is
// changing and checks values only.
const FlagTable kScreenFlags({kScreenRows, kScreenVariantRows});

// Flags that only make sense for one screen type; create refuses them on any other (given is
// enough, whatever the value).
constexpr std::string_view kPanoramaOnlyFlags[] = {"image-type", "panorama-media-item-id"};
// The one web-only setting; ValidateScreenVariant refuses it on create whenever --type is anything
// but web.
constexpr std::string_view kWebOnlyFlags[] = {"use-default-os-web-view"};
// These names must match the flag names in kScreenVariantRows, since AnyFlagChanged is asked about
// them by name; a name spelled differently here would never be caught.
constexpr std::string_view kKioskOnlyFlags[] = {"layout", "scrolling", "kiosk-id", "map-id",
                                                "settings-json"};

// The help of --page-type: the page types of each screen type.
std::string PageTypeHelp(WriteVerb verb) {
  // Both help texts are built from the api value lists when the command is built, so a page type
  // added to those lists appears in the help without editing the wording below.
  const std::string web_kiosk = api::JoinValues(api::kWebKioskPageTypes);
  const std::string ar = api::JoinValues(api::kARPageTypes);
  // The create help also explains NA while the update help leaves it out; both name the flag each
  // of URL, HTML and ZIP needs.
  if (verb == WriteVerb::kCreate) {
    return text::Sprintf(
        "Page type for --type web / kiosk / ar screens. web & kiosk: %s; ar: %s (NA = no page "
        "behaviour; UNITY = a Unity bundle, ar only). URL = external site (needs --url); HTML = "
        "inline markup (--html/--css); ZIP = uploaded web bundle (needs "
        "--webpackage-media-item-id).",
        web_kiosk, ar);
  }
  return text::Sprintf(
      "Page type (web/kiosk/ar screens). web & kiosk: %s; ar: %s (UNITY = Unity bundle, ar "
      "only). URL = external site (--url); HTML = inline markup (--html/--css); ZIP = uploaded "
      "web bundle (--webpackage-media-item-id).",
      web_kiosk, ar);
}

// --page-type, which its row in kScreenFlags claims.
void DeclarePageType(Command& command, WriteVerb verb) {
  // Declared as a string flag with an empty default, so an unset --page-type reads as empty text;
  // the row's kWhenNotEmpty rule and the emptiness tests in ValidateScreenCreate rely on that, and
  // verb picks which help text is shown.
  command.Flags().String("page-type", nullptr, "", PageTypeHelp(verb));
}

// Used by create only, since update has no --type to check.
void ValidateScreenType(std::string_view type) {
  // On failure the message quotes the rejected value with %q and lists every valid type, so the
  // user sees both side by side.
  if (api::Contains(api::kScreenTypes, type)) return;
  throw Error(text::Sprintf("invalid screen type %q (valid: %s)", type,
                            api::JoinValues(api::kScreenTypes)));
}

bool ScreenSupportsWebContent(std::string_view type) {
  // The three screen types that take a page; ValidateScreenCreate uses this to refuse page flags
  // on any other type, matching the web / kiosk / ar wording of the --page-type help.
  return type == "web" || type == "kiosk" || type == "ar";
}

// The values of the type-specific settings, then (when the type is known) the settings that
// belong to another type.
void ValidateScreenVariant(const Command& command, std::string_view type) {
  // Each value check reads its flag's text and tests it against the same list that feeds that
  // row's help and completion; these run on create and update alike, before the type is looked at.
  const FlagValues f(command);
  ValidateEnum("image type", f.Text("image-type"), kScreenImageTypes);
  ValidateEnum("layout", f.Text("layout"), kKioskLayouts);
  ValidateEnum("scrolling", f.Text("scrolling"), kScrollingModes);
  // An empty type means the caller is update, which does not know the type, so the cross-type
  // checks below are skipped.
  if (type.empty()) return;
  // Each test excludes one owning type: a panorama screen passes this one, but the same run is
  // still refused further down if it also sets --layout.
  if (type != "panorama" && AnyFlagChanged(command, kPanoramaOnlyFlags)) {
    throw Error("--image-type / --panorama-media-item-id apply only to --type panorama screens");
  }
  if (type != "web" && AnyFlagChanged(command, kWebOnlyFlags)) {
    throw Error("--use-default-os-web-view applies only to --type web screens");
  }
  // Given is enough: --type story --kiosk-id 0 still throws the kiosk message, because only
  // whether a flag was passed is looked at, not its value.
  if (type != "kiosk" && AnyFlagChanged(command, kKioskOnlyFlags)) {
    throw Error(
        "--layout / --scrolling / --kiosk-id / --map-id / --settings-json apply only to --type "
        "kiosk screens");
  }
}

// What a page type needs beside it: the bundle for ZIP, the URL for URL, the markup for HTML.
struct PageContent {
  // Each field says whether the companion of one page type is present; the caller decides what
  // counts as present, so create and update apply different rules.
  bool bundle, url, html;
};

// Only URL, ZIP and HTML need a companion; any other page type passes, and --css is never
// required. For example "ZIP" with bundle false throws the upload hint, while "URL" with url true
// passes.
void ValidatePageTypeNeeds(std::string_view page_type, PageContent has) {
  if (page_type == "ZIP" && !has.bundle) {
    throw Error(
        "--page-type ZIP requires --webpackage-media-item-id (the uploaded web bundle; create it "
        "with 'trovik media create --type webpackage --file bundle.zip')");
  }
  if (page_type == "URL" && !has.url) throw Error("--page-type URL requires --url");
  if (page_type == "HTML" && !has.html) {
    throw Error("--page-type HTML requires --html (the inline markup; --css is optional styling)");
  }
}

// The checks of create: the type and what belongs to it, the names, then the page.
void ValidateScreenCreate(const Command& command) {
  // The order matters: the type is settled first, then what belongs to it, then the names, and
  // only then the page flags, which depend on the type.
  const FlagValues f(command);
  const std::string& type = f.Text("type");
  // The type is validated first, so every later check compares against a known screen type.
  ValidateScreenType(type);
  ValidateEnum("header layout", f.Text("header-layout"), kHeaderLayouts);
  // Passing the real type turns on the cross-type refusals that update skips.
  ValidateScreenVariant(command, type);
  api::ValidateLanguage(f.Text("primary-language"));
  RequireNameOrTitle(f.Text("name"), f.Text("title"));
  // The texts count when non-empty but the bundle counts when given, since it is a number:
  // --webpackage-media-item-id 0 still marks the run as having page content.
  const bool web_content = !f.Text("page-type").empty() || !f.Text("url").empty() ||
                           !f.Text("html").empty() || !f.Text("css").empty() ||
                           f.Given("webpackage-media-item-id");
  if (web_content && !ScreenSupportsWebContent(type)) {
    throw Error(
        "--page-type / --url / --html / --css / --webpackage-media-item-id apply only to "
        "--type web, kiosk, or ar screens");
  }
  // Upper-cased the same way UpperText converts the value when sending, so "zip" is checked and
  // sent as "ZIP".
  const std::string page_type = text::AsciiUpper(f.Text("page-type"));
  // The allowed list depends on the screen type; per the help, UNITY is in the ar list only, so
  // --type web --page-type unity is refused here.
  ValidateEnum("page type", page_type, api::PageTypesForScreenType(type));
  // On create the URL and markup count only when non-empty, and the bundle when given.
  ValidatePageTypeNeeds(page_type, {.bundle = f.Given("webpackage-media-item-id"),
                                    .url = !f.Text("url").empty(),
                                    .html = !f.Text("html").empty()});
}

// Builds create on the family's shared path; the build hook declares --page-type itself because
// its row is kDeclaredElsewhere and its help differs between create and update.
CommandPtr NewScreensCreateCmd(RunState& run, const CommandFamily& screens) {
  return NewFamilyCreateCmd(
      run, screens,
      {.short_help = "Create a new screen",
       .example =
           "  # Create a story screen\n"
           "  trovik screens create --type story --name \"Welcome\"\n\n"
           "  # A translated title, written in French\n"
           "  trovik screens create --type story --lang fr --title \"Bienvenue\"\n\n"
           "  # Override the short title shown in lists\n"
           "  trovik screens create --type story --title \"Welcome to the museum\" \\\n"
           "    --short-title \"Welcome\"\n\n"
           "  # Choose the header layout up front\n"
           "  trovik screens create --type story --title \"Welcome\" --header-layout "
           "image_and_title\n\n"
           "  # Set the three cover images at create time\n"
           "  trovik screens create --type story --title \"Welcome\" "
           "--cover-image-media-item-id 11 \\\n"
           "    --cover-image-grid-media-item-id 12 --cover-image-wide-media-item-id 13\n\n"
           "  # A web screen serving an uploaded web bundle (index.html at the zip root)\n"
           "  trovik media create --type webpackage --name \"Game\" --file bundle.zip\n"
           "  trovik screens create --type web --title \"Game\" --page-type ZIP "
           "--webpackage-media-item-id 123\n\n"
           "  # A web screen pointing at an external site\n"
           "  trovik screens create --type web --title \"Tickets\" --page-type URL --url "
           "https://example.com/tickets",
       .build = [](Command& self) { DeclarePageType(self, WriteVerb::kCreate); }},
      kScreenFlags, {.before = ValidateScreenCreate, .resolve_language = true});
}

// The checks of update: the values alone, since the screen's type is unknown here (every
// setting and every page type is accepted on every screen, and the platform judges them).
void ValidateScreenUpdate(const Command& command) {
  const FlagValues f(command);
  ValidateEnum("header layout", f.Text("header-layout"), kHeaderLayouts);
  // An empty type keeps ValidateScreenVariant to value checks only.
  ValidateScreenVariant(command, "");
  api::ValidateLanguage(f.Text("primary-language"));
  // Without --page-type the page checks are skipped, so --url alone is accepted on update and left
  // for the platform to judge.
  if (!f.Given("page-type")) return;
  const std::string page_type = text::AsciiUpper(f.Text("page-type"));
  // With no known type, any page type from the full list is accepted; a web screen may be given
  // UNITY here and the platform decides.
  ValidateEnum("page type", page_type, api::kAllPageTypes);
  // Here a companion counts when given, even empty: --page-type URL --url "" passes this check,
  // where create would require a non-empty URL.
  ValidatePageTypeNeeds(page_type, {.bundle = f.Given("webpackage-media-item-id"),
                                    .url = f.Given("url"),
                                    .html = f.Given("html")});
}

// Update shares kScreenFlags and the page-type build hook with create but, with no --type flag,
// validates through ValidateScreenUpdate; with no flags given the family answers with the
// NoFieldsToUpdate message built around "--name".
CommandPtr NewScreensUpdateCmd(RunState& run, const CommandFamily& screens) {
  return NewFamilyUpdateCmd(
      run, screens,
      {.short_help = "Update a screen",
       .example = "  # Rename a screen\n"
                  "  trovik screens update 42 --name \"Welcome\"\n\n"
                  "  # A new English title\n"
                  "  trovik screens update 42 --lang en --title \"Welcome\"\n\n"
                  "  # Set the cover image\n"
                  "  trovik screens update 42 --cover-image-media-item-id 123\n\n"
                  "  # Show the cover image in the header\n"
                  "  trovik screens update 42 --header-layout image_and_title\n\n"
                  "  # Change the primary language\n"
                  "  trovik screens update 42 --primary-language fr",
       .build = [](Command& self) { DeclarePageType(self, WriteVerb::kUpdate); }},
      kScreenFlags,
      {.nothing = NoFieldsToUpdate("--name"),
       .before = ValidateScreenUpdate,
       .resolve_language = true});
}

// The screens family is built in one function so NewScreensCmd can hand the same descriptor to
// create, update and the group; it has no parent, so IDs are the screen's own, and its list offers
// paging, search and sort with id, name, title and type columns.
CommandFamily ScreensFamily() {
  return {
      .noun = "screen",
      .group_word = "screens",
      .ops = api::ScreenOps(),
      .complete = CompleteScreenIDs,
      .group = {.use = "screens",
                .short_help = "Manage screens",
                .example = "  # List all screens\n"
                           "  trovik screens list\n\n"
                           "  # Create a story screen\n"
                           "  trovik screens create --type story --name \"Welcome\""},
      .list = {.spec = {.short_help = "List screens",
                        .example = "  # List all screens\n"
                                   "  trovik screens list\n\n"
                                   "  # Search by name\n"
                                   "  trovik screens list --q \"welcome\"\n\n"
                                   "  # Most recently updated first\n"
                                   "  trovik screens list --sort-field updated_at "
                                   "--sort-direction desc\n\n"
                                   "  # The second page of 25\n"
                                   "  trovik screens list --page 2 --per-page 25\n\n"
                                   "  # Just the names\n"
                                   "  trovik screens list --jq '.[].name'\n\n"
                                   "  # Or pipe the bare list to jq\n"
                                   "  trovik screens list --quiet | jq '.[] | {id, name}'"},
               .query = ListQuery().Paging().Search().Sort(),
               .columns = {"id", "name", "title", "type"}},
      .get = {.short_help = "Get a screen by ID",
              .example = "  # Get a screen\n"
                         "  trovik screens get 42\n\n"
                         "  # As JSON\n"
                         "  trovik screens get 42 --json\n\n"
                         "  # Just its name\n"
                         "  trovik screens get 42 --jq '.name'"},
      .remove = {.spec = {.short_help = "Delete a screen (or just one of its translation locales)",
                          .example = "  # Delete a screen\n"
                                     "  trovik screens delete 42\n\n"
                                     "  # Delete only its French translations\n"
                                     "  trovik screens delete 42 --lang fr"}},
  };
}

}  // namespace

CommandPtr NewScreensCmd(RunState& run) {
  // One descriptor is made here and lent by reference to each builder below.
  const CommandFamily screens = ScreensFamily();
  // Joins create and update to the family's read commands and adds the sections group, passed as
  // its name, its short help and the uncalled NewSectionsCmd.
  return NewFamilyGroup(run, screens,
                        {.writes = Commands(NewScreensCreateCmd(run, screens),
                                            NewScreensUpdateCmd(run, screens)),
                         .groups = Commands(LazyCommand(
                             {.use = "sections", .short_help = "Manage story sections"}, run,
                             NewSectionsCmd))});
}

}  // namespace trovik::cli
