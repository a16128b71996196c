// The story sections of a screen: list, get, add, update, remove, reorder, and the six sub-item
// groups (section_items.h).
//
// The screen is an argument where the command works on the screen's list (list, add, reorder)
// and the --screen-id flag where it works on one section (get, update, remove). The section's
// type is known on add only: add checks the type's own rules (quiz references, layouts, the
// defaults of single_media and location sections); update checks values alone and sends what was
// given.
#include "cli/groups/sections.h"

#include <string>
#include <utility>

#include "api/families.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/groups/section_items.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// The flags of add and update, in the order add declares them. Add sends the type on every run,
// the texts only when not empty, and every other flag when given (the defaults of single_media
// and location sections are its own); update walks every given flag.
constexpr FlagRow kSectionRows[] = {
    {.flag = "type",
     .help = "Section type (required; one of: %s)",
     .create = OnCreate::kAlways,
     .only = RowOnly::kCreate,
     .values = kSectionTypes,
     .complete = true,
     .must_be_set = true},
    {.flag = "title",
     .help = "Section title",
     .update_help = "New section title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "subtitle",
     .help = "Section subtitle (text sections only)",
     .update_help = "New section subtitle (text sections only)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "body",
     .help = "Section body (text sections only). Accepts @file to inline a file's contents (e.g. "
             "--body @story.html), or @- to read stdin.",
     .update_help = "New section body (text sections only). Accepts @file to inline a file's "
                    "contents (e.g. --body @story.html), or @- to read stdin.",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "description",
     .help = "Section description (media sections only)",
     .update_help = "New section description (media sections only)",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "media-item-id",
     .kind = RowKind::kInt,
     .help = "Media item ID (single_media sections only)",
     .update_help = "New media item ID (single_media sections only; pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "text-position",
     .help = "Text position for single_media sections (left, right, top, bottom, none; default: "
             "none)",
     .update_help = "Text position for single_media sections (left, right, top, bottom, none)",
     .create = OnCreate::kWhenNotEmpty},
    // Declared by the command: its help names the layouts of two section types (LayoutHelp).
    {.flag = "layout", .kind = RowKind::kDeclaredElsewhere},
    {.flag = "lat", .kind = RowKind::kFloat, .help = "Latitude (location sections)"},
    {.flag = "lng", .kind = RowKind::kFloat, .help = "Longitude (location sections)"},
    {.flag = "map-type",
     .help = "Map type for location sections (single_location, multiple_locations; default: "
             "single_location)",
     .update_help = "Map type for location sections (single_location, multiple_locations)"},
    {.flag = "display-address",
     .help = "Display address for location sections",
     .form = BodyForm::kTranslated},
    {.flag = "directions-enabled",
     .kind = RowKind::kBool,
     .help = "Enable directions for location sections"},
    {.flag = "position",
     .kind = RowKind::kInt,
     .help = "Position within the screen (0-based; omit to append at the end). Note: the API "
             "server of the us region (the default) currently appends new sections whatever "
             "this value (no insert-and-shift at create time yet); to place a section precisely, "
             "add it, then run 'trovik screens sections reorder'.",
     .update_help = "Move the section to this position within the screen (0-based; 0 = top). "
                    "Omit to leave the order unchanged. To reorder several sections at once, use "
                    "'trovik screens sections reorder'."},
    {.flag = "collapsable",
     .kind = RowKind::kBool,
     .help = "Render the section's body collapsed behind a \"read more\" toggle (available on "
             "any section with translatable body content: text, single_media, etc.). Pair with "
             "--exposable-content to show a content preview before the toggle.",
     .update_help = "Render the section's body collapsed behind a \"read more\" toggle. Pair "
                    "with --exposable-content to show a content preview before the toggle."},
    {.flag = "exposable-content",
     .kind = RowKind::kBool,
     .help = "Show a preview of the body content before the \"read more\" toggle (only "
             "meaningful with --collapsable)."},
    // Per locale: {"fr": true} hides the section in French only.
    {.flag = "hide",
     .kind = RowKind::kBool,
     .help = "Hide this section in the current --lang (any section type). Per-locale: hide it in "
             "one language while leaving it visible in others. Re-show with 'trovik screens "
             "sections update <id> --hide=false'.",
     .update_help = "Hide this section in the current --lang (any section type). Per-locale: "
                    "hide it in one language while leaving it visible in others. Pass "
                    "--hide=false to re-show.",
     .form = BodyForm::kTranslated},
    {.flag = "auto-play",
     .kind = RowKind::kBool,
     .help = "Start the attached audio/video automatically on screen entry (single_media "
             "sections). For media_group sections, set auto-play per item via 'trovik screens "
             "sections media add/update --auto-play'.",
     .update_help = "Start the attached audio/video automatically on screen entry (single_media "
                    "sections). For media_group items, see 'trovik screens sections media "
                    "update --auto-play'."},
    {.flag = "zoomable",
     .kind = RowKind::kBool,
     .help = "Let viewers pinch/tap-to-zoom on the section's image (single_media / media_group / "
             "quiz_question sections). No effect on text or non-image sections.",
     .update_help = "Let viewers pinch/tap-to-zoom on the section's image (single_media / "
                    "media_group / quiz_question sections)."},
    {.flag = "full-screen",
     .kind = RowKind::kBool,
     .help = "Render the section's media full-screen (media_group sections). No effect on other "
             "section types.",
     .update_help = "Render the section's media full-screen (media_group sections)."},
    {.flag = "slideshow-enabled",
     .kind = RowKind::kBool,
     .help = "Auto-advance through the media items as a slideshow (media_group sections). No "
             "effect on other section types.",
     .update_help =
         "Auto-advance through the media items as a slideshow (media_group sections)."},
    {.flag = "quiz-question-id",
     .kind = RowKind::kInt,
     .help = "QuizQuestion ID to embed (required for --type quiz_question). Create the question "
             "with 'trovik quizzes questions add'.",
     .update_help =
         "Point a quiz_question section at a different QuizQuestion ID (pass 0 to clear).",
     .form = BodyForm::kReference},
    {.flag = "quiz-id",
     .kind = RowKind::kInt,
     .help = "Quiz ID whose final score to show (required for --type quiz_score). Create the "
             "quiz with 'trovik quizzes create'.",
     .update_help = "Point a quiz_score section at a different Quiz ID (pass 0 to clear).",
     .form = BodyForm::kReference},
};

// The flags of image_slider, menu and location sections, the same on add and update.
constexpr FlagRow kSectionVariantRows[] = {
    {.flag = "caption",
     .help = "Caption for an image_slider section (translatable; respects --lang).",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "aspect-ratio",
     .help = "Aspect ratio for an image_slider section (e.g. \"16:9\").",
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "left-media-item-id",
     .kind = RowKind::kInt,
     .help = "Left/before image media item ID (image_slider section; on update, pass 0 to "
             "clear).",
     .form = BodyForm::kReference},
    {.flag = "right-media-item-id",
     .kind = RowKind::kInt,
     .help = "Right/after image media item ID (image_slider section; on update, pass 0 to "
             "clear).",
     .form = BodyForm::kReference},
    {.flag = "start-location",
     .kind = RowKind::kInt,
     .help = "Initial slider position, 0–100 (image_slider section)."},
    {.flag = "collection-id",
     .kind = RowKind::kInt,
     .help = "Collection ID the menu section links to (menu section; on update, pass 0 to "
             "clear).",
     .form = BodyForm::kReference},
    {.flag = "hide-label",
     .kind = RowKind::kBool,
     .help = "Hide the label on a menu section (menu section)."},
    {.flag = "map-id",
     .kind = RowKind::kInt,
     .help = "Map ID backing a location section (location section; on update, pass 0 to "
             "clear).",
     .form = BodyForm::kReference},
};

// One table joining both row arrays, main rows first, used by add and update alike, so a new row
// in either array reaches both verbs.
const FlagTable kSectionFlags({kSectionRows, kSectionVariantRows});

// The help of --layout: add checks the layouts of the new section's type, update the union.
std::string LayoutHelp(WriteVerb verb) {
  // Both layout lists are joined once and appear in either verb's text; only the closing note
  // differs.
  const std::string link = api::JoinValues(kLinkGroupLayouts);
  const std::string social = api::JoinValues(kSocialGroupLayouts);
  // Add's note points to the per-type check: ValidateSectionAdd tests --layout against
  // SectionLayoutsForType of the given --type.
  if (verb == WriteVerb::kCreate) {
    return text::Sprintf(
        "Section layout. link_group: %s. social_group: %s. (validated against the --type's own "
        "set)",
        link, social);
  }
  // Update names the union kSectionLayouts because its before check in NewSectionsUpdateCmd tests
  // --layout against that same union.
  return text::Sprintf("Section layout. link_group: %s. social_group: %s. (union validated: %s)",
                       link, social, api::JoinValues(kSectionLayouts));
}

// --layout, which its row in kSectionFlags claims.
void DeclareLayout(Command& command, WriteVerb verb) {
  // Declared here, with the verb's help text, because its row is kDeclaredElsewhere. Both add and
  // update call this from their build hook.
  command.Flags().String("layout", nullptr, "", LayoutHelp(verb));
}

// An exact, case-sensitive match against kSectionTypes. The failure quotes the given value and
// lists every valid type, so --type txt is refused with the full list.
void ValidateSectionType(std::string_view type) {
  if (api::Contains(kSectionTypes, type)) return;
  throw Error(text::Sprintf("invalid section type %q (valid: %s)", type,
                            api::JoinValues(kSectionTypes)));
}

// A section type's own requirements: the quiz references it shows, and the types whose content
// this command line cannot make.
void ValidateSectionTypeNeeds(const FlagValues& f, std::string_view type) {
  // The ID must be at least 1: 0 and negatives fail. So --quiz-question-id 0 is refused on add,
  // even though update's help allows 0 to clear.
  if (type == "quiz_question" && f.Int("quiz-question-id") < 1) {
    throw Error(
        "--type quiz_question requires --quiz-question-id <id> (a positive QuizQuestion id; "
        "create one with `trovik quizzes questions add`)");
  }
  // The same rule for quiz_score and --quiz-id: any value below 1 fails.
  if (type == "quiz_score" && f.Int("quiz-id") < 1) {
    throw Error(
        "--type quiz_score requires --quiz-id <id> (a positive Quiz id; create one with `trovik "
        "quizzes create`)");
  }
  // form and custom_widget are refused on every add, whatever flags come with them.
  // ValidateSectionType has already run by the time this check is reached.
  if (type == "form") {
    throw Error(
        "--type form requires a form_id (a CRM form), which the CLI cannot author yet; build "
        "form sections in the TROVIK web content editor");
  }
  if (type == "custom_widget") {
    throw Error(
        "--type custom_widget requires a custom_widget_id, which the CLI cannot author yet; "
        "build custom_widget sections in the TROVIK web content editor");
  }
}

// The image slider's start is a percentage.
void ValidateStartLocation(const FlagValues& f) {
  // Only a given flag is checked; when --start-location is absent, no range applies.
  if (!f.Given("start-location")) return;
  const int64_t start = f.Int("start-location");
  // Both ends are inclusive: 0 and 100 pass, while -1 and 101 fail.
  if (start < 0 || start > 100) {
    throw Error(text::Sprintf("--start-location must be between 0 and 100; got %d", start));
  }
}

// The checks add and update share after the layout, in this order.
void ValidateSectionValues(const Command& command) {
  // The checks run in this order and the first failure ends the run, so a bad --text-position is
  // reported before a bad --map-type.
  const FlagValues f(command);
  // text-position is checked against kTextPositions and map-type against kSectionMapTypes, the
  // same for add and update.
  ValidateEnum("text-position", f.Text("text-position"), kTextPositions);
  ValidateEnum("map-type", f.Text("map-type"), kSectionMapTypes);
  ValidateStartLocation(f);
  ValidateLatLng(command, f.Float("lat"), f.Float("lng"));
}

// The checks of add: the type and its own needs first.
void ValidateSectionAdd(const Command& command) {
  // Order matters. The type is checked before its needs and its layouts, so SectionLayoutsForType
  // is looked up only for a type already found valid, and a bad type is reported before any other
  // bad value.
  const FlagValues f(command);
  const std::string& type = f.Text("type");
  ValidateSectionType(type);
  ValidateSectionTypeNeeds(f, type);
  // The allowed layouts depend on the type, unlike update, which accepts any layout of any type.
  ValidateEnum("section layout", f.Text("layout"), SectionLayoutsForType(type));
  ValidateSectionValues(command);
  // Only add checks that lat and lng come together. Update's checks stop at ValidateSectionValues,
  // so it can change one coordinate alone.
  ValidateLatLngTogether(command);
}

// The defaults of a new section's type: a single_media section's text position ("none") and a
// location section's map type ("single_location"), each when not sent.
void AddSectionDefaults(const Command& command, json::Value& body) {
  // Runs as add's finish hook on the built body, reading --type again from the flags.
  const std::string& type = FlagValues(command).Text("type");
  // Fills the key only when the body lacks it, so an explicit text position that reached the body
  // is kept.
  if (type == "single_media" && !body.contains("text_position")) body["text_position"] = "none";
  // Example: add 42 --type location with no map_type key in the body gets map_type
  // single_location; a body that already has map_type is left as is.
  if (type == "location" && !body.contains("map_type")) body["map_type"] = "single_location";
}

// Wires the checks before the body is built (ValidateSectionAdd) and the type defaults after it
// (AddSectionDefaults). The build hook adds --layout with add's help text.
CommandPtr NewSectionsAddCmd(RunState& run, const CommandFamily& sections) {
  return NewFamilyCreateCmd(
      run, sections,
      {.use = "add",
       .short_help = "Add a story section to a screen",
       .example = "  # A text section with a title and body\n"
                  "  trovik screens sections add 42 --type text --title \"Hello\" --body "
                  "\"<p>Welcome!</p>\"\n\n"
                  "  # A single_media section with a media item and a description\n"
                  "  trovik screens sections add 42 --type single_media --media-item-id 123 "
                  "--description \"The old town\"\n\n"
                  "  # Insert it at the top\n"
                  "  trovik screens sections add 42 --type text --title \"First\" --position 0\n\n"
                  "  # Start its audio on screen entry\n"
                  "  trovik screens sections add 42 --type single_media --media-item-id 124 "
                  "--auto-play\n\n"
                  "  # A titled media_group, written in French\n"
                  "  trovik screens sections add 42 --type media_group --lang fr --title "
                  "\"Galerie\"\n\n"
                  "  # Embed a quiz question, then show the quiz's score\n"
                  "  trovik screens sections add 42 --type quiz_question --quiz-question-id 7\n"
                  "  trovik screens sections add 42 --type quiz_score --quiz-id 3",
       .build = [](Command& self) { DeclareLayout(self, WriteVerb::kCreate); }},
      kSectionFlags,
      {.before = ValidateSectionAdd, .resolve_language = true, .finish = AddSectionDefaults});
}

// There is no finish hook, so update never fills the single_media or location defaults; only the
// flags that were given go out.
CommandPtr NewSectionsUpdateCmd(RunState& run, const CommandFamily& sections) {
  // Uses the same kSectionFlags table as add. The --type row is marked create-only, so update has
  // no way to change a section's type.
  return NewFamilyUpdateCmd(
      run, sections,
      {.short_help = "Update a story section",
       .example = "  # A new title\n"
                  "  trovik screens sections update 7 --screen-id 42 --title \"Hello\"\n\n"
                  "  # New body text\n"
                  "  trovik screens sections update 7 --screen-id 42 --body @story.html\n\n"
                  "  # Attach a media item\n"
                  "  trovik screens sections update 7 --screen-id 42 --media-item-id 123\n\n"
                  "  # Show a link group as buttons with icons\n"
                  "  trovik screens sections update 8 --screen-id 42 --layout button_with_icon\n\n"
                  "  # Collapse the body behind a toggle, with a preview\n"
                  "  trovik screens sections update 7 --screen-id 42 --collapsable "
                  "--exposable-content\n\n"
                  "  # Move a location section's pin and address in place\n"
                  "  trovik screens sections update 9 --screen-id 42 --display-address \"1 Main "
                  "St\" \\\n"
                  "    --lat 48.8584 --lng 2.2945",
       .build = [](Command& self) { DeclareLayout(self, WriteVerb::kUpdate); }},
      kSectionFlags,
      {.before =
           [](const Command& command) {
             // The section's type is unknown here: any layout of any type passes.
             ValidateEnum("section layout", FlagValues(command).Text("layout"), kSectionLayouts);
             // The shared value checks still run after the union layout check, in the same order
             // as on add, but without the lat/lng pairing check.
             ValidateSectionValues(command);
           },
       .resolve_language = true});
}

// Unlike the sub-item lists, this list pages through ListQuery().Paging() and prints the four
// named columns. Remove has one done text for a whole section and another for a --lang removal,
// and sets names_parents; its done text uses the {screen-id} placeholder.
CommandFamily SectionsFamily() {
  return {
      .noun = "section",
      .parent_form = ParentForm::kFlagsOnItems,
      .parents = {{.name = "screen-id", .help = "Screen ID (required)"}},
      .item = "section-id",
      .ops = api::StorySectionOps(),
      .group = {.use = "sections",
                .short_help = "Manage story sections",
                .example = "  # List the sections of screen 42\n"
                           "  trovik screens sections list 42\n\n"
                           "  # Add a text section\n"
                           "  trovik screens sections add 42 --type text --title \"Hello\""},
      .list = {.spec = {.short_help = "List story sections for a screen",
                        .example = "  # List the sections of screen 42\n"
                                   "  trovik screens sections list 42\n\n"
                                   "  # The second page of 10\n"
                                   "  trovik screens sections list 42 --page 2 --per-page 10\n\n"
                                   "  # Just the types, in order\n"
                                   "  trovik screens sections list 42 --jq '.[].type'\n\n"
                                   "  # Or pipe the bare list to jq\n"
                                   "  trovik screens sections list 42 --quiet | jq '.[] | {id, "
                                   "type}'"},
               .query = ListQuery().Paging(),
               .columns = {"id", "type", "position", "title"}},
      .get = {.short_help = "Get a story section by ID",
              .example = "  # Get section 7 of screen 42\n"
                         "  trovik screens sections get 7 --screen-id 42\n\n"
                         "  # Just its type\n"
                         "  trovik screens sections get 7 --screen-id 42 --jq '.type'"},
      .remove = {.spec = {.use = "remove",
                          .short_help =
                              "Remove a story section (or just one of its translation locales)",
                          .example = "  # Remove a section\n"
                                     "  trovik screens sections remove 7 --screen-id 42\n\n"
                                     "  # Drop only its French translations\n"
                                     "  trovik screens sections remove 7 --screen-id 42 --lang "
                                     "fr"},
                 .done = "Removed section {id} from screen {screen-id}.",
                 .done_language = "Removed {language} translations from section {id}.",
                 .names_parents = true},
      .reorder = {.spec = {.short_help = "Reorder story sections",
                           .example = "  # Put section 9 first, then 7, then 8\n"
                                      "  trovik screens sections reorder 42 9 7 8"}},
  };
}

}  // namespace

// Builds the family once, then the two writes and the sub-item groups that hang below it.
CommandPtr NewSectionsCmd(RunState& run) {
  const CommandFamily sections = SectionsFamily();
  FamilyParts parts = {.writes = Commands(NewSectionsAddCmd(run, sections),
                                          NewSectionsUpdateCmd(run, sections))};
  // One lazy group per row of kSubItemKinds, in array order. Each maker captures run and kind by
  // reference; kind refers into the static kSubItemKinds array.
  for (const SubItemKind& kind : kSubItemKinds) {
    // The entry's use and short help are given here, apart from the maker. The short help repeats
    // the text SubItemFamily sets on the group itself, so the two texts are meant to stay the
    // same.
    parts.groups.push_back(
        LazyCommand({.use = std::string(kind.group),
                     .short_help = text::Sprintf("Manage %s sub-items", kind.group)},
                    [&run, &kind] { return NewSectionSubItemCmd(run, kind); }));
  }
  // Joins the family's generated verbs, the two writes and the six sub-item groups into one group.
  return NewFamilyGroup(run, sections, std::move(parts));
}

}  // namespace trovik::cli
