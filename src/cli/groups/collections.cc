// The collections group: list, get, create, update, delete, duplicate, appears-in and items.
#include "cli/groups/collections.h"

#include <string>
#include <utility>
#include <vector>

#include "api/families.h"
#include "api/collections.h"
#include "api/languages.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/family.h"
#include "cli/flag_table.h"
#include "cli/groups/screens.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// ---- create and update ----

// The flags of create and update. Create sends the names (each falling back on another), the
// type and the primary language on every run, the texts of the first rows only when not empty,
// and every other flag when given; update walks every given flag.
constexpr FlagRow kCollectionRows[] = {
    {.flag = "type",
     .help = "Collection type (required; one of: %s)",
     .create = OnCreate::kAlways,
     .only = RowOnly::kCreate,
     .values = api::kCollectionTypes,
     .complete = true,
     .must_be_set = true},
    {.flag = "name",
     .help = "Collection name (defaults to --title if omitted; plain label, not a slug)",
     .update_help = "Collection name",
     .create = OnCreate::kAlways,
     .fallback = "title"},
    {.flag = "title",
     .help = "Collection title (defaults to --name if omitted)",
     .update_help = "Collection title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "name"},
    {.flag = "short-title",
     .help = "Collection short title (defaults to --title if omitted)",
     .update_help = "Collection short title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "title"},
    {.flag = "description",
     .help = "Collection description",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kWhenNotEmpty},
    {.flag = "tour-type",
     .help = "Tour mode of transport / venue (one of: %s)",
     .create = OnCreate::kWhenNotEmpty,
     .values = kTourTypes,
     .complete = true},
    PrimaryLanguageRow("Primary language for the new collection (defaults to --lang, which "
                       "itself defaults to the account's 'settings.default_content_language'). "
                       "Drives which locale required translated fields are validated against on "
                       "the server."),
    {.flag = "initial-layout",
     .help = "Initial view a collection opens to (one of: %s). Independent of "
             "--map-view-enabled. With 'map', set --lat/--lng on every stop or the tour opens to "
             "a blank map. Same flag is available on 'collections update'.",
     .update_help = "Initial view a collection opens to (one of: %s). Independent of "
                    "--map-view-enabled. With 'map', set --lat/--lng on every stop or the tour "
                    "opens to a blank map.",
     .create = OnCreate::kWhenNotEmpty,
     .values = kInitialLayouts,
     .complete = true},
    {.flag = "list-layout",
     .help = "How child items render (one of: %s). Same flag is available on 'collections "
             "update'.",
     .update_help = "How child items render (one of: %s)",
     .create = OnCreate::kWhenNotEmpty,
     .values = kListLayouts,
     .complete = true},
    {.flag = "sort-by",
     .help = "Child item ordering (one of: %s). Same flag is available on 'collections update'.",
     .update_help = "Child item ordering (one of: %s)",
     .create = OnCreate::kWhenNotEmpty,
     .values = kSortByValues,
     .complete = true},
    {.flag = "tour-mode",
     .help = "Guided-tour playback mode (one of: %s). Same flag is available on 'collections "
             "update'.",
     .update_help = "Guided-tour playback mode (one of: %s)",
     .create = OnCreate::kWhenNotEmpty,
     .values = kTourModes,
     .complete = true},
    {.flag = "audio-mode",
     .help = "How a stop's audio behaves vs. audio already playing (one of: %s; server default "
             "is replace). Same flag is available on 'collections update'.",
     .update_help = "How a stop's audio behaves vs. audio already playing (one of: %s; server "
                    "default is replace)",
     .create = OnCreate::kWhenNotEmpty,
     .values = kAudioModes,
     .complete = true},
    // Sent by create too whenever given.
    {.flag = "cover-image-media-item-id",
     .kind = RowKind::kInt,
     .help = "Cover image media item ID. Same flag is available on 'collections update'; "
             "setting at create time saves a follow-up update.",
     .update_help = "Cover image media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "cover-image-grid-media-item-id",
     .kind = RowKind::kInt,
     .help = "Grid cover image media item ID (square layout). Same flag is available on "
             "'collections update'.",
     .update_help = "Grid cover image media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "cover-image-wide-media-item-id",
     .kind = RowKind::kInt,
     .help = "Wide cover image media item ID (landscape layout). Same flag is available on "
             "'collections update'.",
     .update_help = "Wide cover image media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "logo-media-item-id",
     .kind = RowKind::kInt,
     .help = "Logo media item ID. Same flag is available on 'collections update'.",
     .update_help = "Logo media item ID (pass 0 to clear)",
     .form = BodyForm::kReference},
    {.flag = "preview-media-item-id",
     .kind = RowKind::kInt,
     .help = "Preview image media item ID. Only meaningful on '--type list' collections (per the "
             "API spec — CollectionList carries this field; other collection types ignore it "
             "server-side). Same flag is available on 'collections update'.",
     .update_help = "Preview image media item ID. Only meaningful on '--type list' collections; "
                    "other collection types ignore it. Pass 0 to clear.",
     .form = BodyForm::kReference},
    {.flag = "introduction-audio-media-item-id",
     .kind = RowKind::kInt,
     .help = "Introduction audio media item ID for a tour collection. Sends the API field "
             "audio_preview_media_item_id. Same flag is available on 'collections update'; pass "
             "0 to clear when supported server-side.",
     .update_help = "Introduction audio media item ID for a tour collection. Sends the API field "
                    "audio_preview_media_item_id; pass 0 to clear when supported server-side.",
     .form = BodyForm::kReference,
     .key = "audio_preview_media_item_id"},
    {.flag = "map-view-enabled",
     .kind = RowKind::kBool,
     .help = "Enable the map view for the collection (tour map). Each stop then needs "
             "coordinates (--lat/--lng on the collection item) or the map renders empty. Same "
             "flag is available on 'collections update'.",
     .update_help = "Enable the map view for the collection (tour map). Each stop then needs "
                    "coordinates (--lat/--lng on the collection item) or the map renders empty."},
    {.flag = "header-layout",
     .help = "Collection header layout (one of: %s).",
     .values = kHeaderLayouts,
     .complete = true},
    {.flag = "code-lock",
     .kind = RowKind::kBool,
     .help = "Lock the collection behind an access code (the code lock of the TROVIK web "
             "content editor)."},
    {.flag = "code-title",
     .help = "Title shown on the code-lock screen (translatable; respects --lang).",
     .form = BodyForm::kTranslated},
    {.flag = "code-text",
     .help = "Body text shown on the code-lock screen (translatable; respects --lang).",
     .form = BodyForm::kTranslated},
    {.flag = "code-background-media-item-id",
     .kind = RowKind::kInt,
     .help = "Background image media item ID for the code-lock screen.",
     .form = BodyForm::kReference},
    {.flag = "keypad-enabled",
     .kind = RowKind::kBool,
     .help = "Allow unlocking the code lock via the numeric keypad."},
    {.flag = "qr-enabled",
     .kind = RowKind::kBool,
     .help = "Allow unlocking the code lock by scanning a QR code."},
    {.flag = "search-enabled",
     .kind = RowKind::kBool,
     .help = "Enable in-app search within the collection."},
    {.flag = "trovik-directory-about",
     .help = "TROVIK directory listing 'about' copy (translatable; respects --lang).",
     .form = BodyForm::kTranslated},
    {.flag = "trovik-directory-description",
     .help = "TROVIK directory listing description (translatable; respects --lang).",
     .form = BodyForm::kTranslated},
    {.flag = "trovik-directory-tips",
     .help = "TROVIK directory listing tips (translatable; respects --lang).",
     .form = BodyForm::kTranslated},
    {.flag = "tour-subtype",
     .help = "Tour difficulty/grade (--type tour; one of: %s).",
     .values = kTourSubtypes,
     .complete = true},
    {.flag = "length-min",
     .kind = RowKind::kInt,
     .help = "Minimum tour length, >= 0 (sets length_min; --type tour). 0 means no minimum."},
    {.flag = "length-max",
     .kind = RowKind::kInt,
     .help = "Maximum tour length, >= 0 (sets length_max; --type tour). 0 means no maximum."},
    {.flag = "distance-loop",
     .kind = RowKind::kFloat,
     .help = "Loop distance of the tour route (sets distance_loop; --type tour)."},
    {.flag = "search-types",
     .kind = RowKind::kInt,
     .help = "search_types value (integer) for a search collection (--type search)."},
    {.flag = "default-search-types",
     .kind = RowKind::kInt,
     .help = "default_search_types value (integer) for a search collection (--type search)."},
    {.flag = "parent-collection-id",
     .kind = RowKind::kInt,
     .help = "Parent collection ID this search collection scopes to (--type search; on update, "
             "pass 0 to clear).",
     .form = BodyForm::kReference},
};
// Built once from kCollectionRows and handed to both create and update, so a row added above
// reaches both commands; the type row is the one marked RowOnly::kCreate.
const FlagTable kCollectionFlags({kCollectionRows});

// Flags that only make sense for one collection type; create refuses them on any other.
constexpr std::string_view kTourOnlyFlags[] = {
    "tour-type",  "tour-subtype", "audio-mode",   "introduction-audio-media-item-id",
    "length-min", "length-max",   "distance-loop"};
// These are checked by presence, not value: ValidateCollectionVariant refuses any of them unless
// --type is "search", so even "--search-types 0" fails on a tour.
constexpr std::string_view kSearchOnlyFlags[] = {"search-types", "default-search-types",
                                                 "parent-collection-id"};
// This is the only list-specific flag, and the help text of its row states the same limit.
constexpr std::string_view kListOnlyFlags[] = {"preview-media-item-id"};

// Create's check of --type. Unlike ValidateTourType it makes no exception for empty text: the
// value passes only when api::Contains finds it in api::kCollectionTypes.
void ValidateCollectionType(std::string_view type) {
  if (api::Contains(api::kCollectionTypes, type)) return;
  // The message quotes the rejected text with %q and lists the accepted types through
  // api::JoinValues.
  throw Error(text::Sprintf("invalid collection type %q (valid: %s)", type,
                            api::JoinValues(api::kCollectionTypes)));
}

void ValidateTourType(std::string_view type) {
  // Tour type is optional (its row is sent on create only when not empty), so an unset flag
  // arrives as "" and passes; any other text must match an entry of kTourTypes exactly, so
  // "walking" passes and "Walking" does not.
  if (type.empty() || api::Contains(kTourTypes, type)) return;
  throw Error(text::Sprintf("invalid tour type %q (valid: %s)", type, api::JoinValues(kTourTypes)));
}

// Only create calls this. It rejects flags of another variant by whether they were given
// (AnyFlagChanged), not by what they hold. The groups are checked tour, search, list, so with
// --type list plus both --tour-type and --search-types only the tour message is thrown.
void ValidateCollectionVariant(const Command& command, std::string_view type) {
  if (type != "tour" && AnyFlagChanged(command, kTourOnlyFlags)) {
    throw Error(
        "--tour-type / --tour-subtype / --audio-mode / --introduction-audio-media-item-id / "
        "--length-min / --length-max / --distance-loop apply only to --type tour collections");
  }
  // Reached only once the tour check has passed; for example a tour with --parent-collection-id 5
  // stops here.
  if (type != "search" && AnyFlagChanged(command, kSearchOnlyFlags)) {
    throw Error(
        "--search-types / --default-search-types / --parent-collection-id apply only to --type "
        "search collections");
  }
  if (type != "list" && AnyFlagChanged(command, kListOnlyFlags)) {
    throw Error("--preview-media-item-id applies only to --type list collections");
  }
}

// The tour length range of a body: each end that is sent is not negative, and min <= max when
// both are.
void ValidateTourLengthRange(const json::Value& body) {
  // Reads the built body rather than the flags, so it sees exactly what will be sent; on update an
  // end that was not given is absent and skips every check that needs it.
  const bool has_min = body.contains("length_min");
  const bool has_max = body.contains("length_max");
  // The 0 fallbacks are placeholders only: every comparison below is gated on has_min or has_max.
  const int64_t min = has_min ? body["length_min"].get<int64_t>() : 0;
  const int64_t max = has_max ? body["length_max"].get<int64_t>() : 0;
  if (has_min && min < 0) {
    throw Error(text::Sprintf(
        "--length-min must be >= 0 (a tour length in minutes cannot be negative); got %d", min));
  }
  if (has_max && max < 0) {
    throw Error(text::Sprintf(
        "--length-max must be >= 0 (a tour length in minutes cannot be negative); got %d", max));
  }
  // Equal ends pass. For example, length_min 90 with length_max 30 throws with "got 90 > 30",
  // while 30 with 30 passes.
  if (has_min && has_max && max < min) {
    throw Error(text::Sprintf(
        "--length-min must be <= --length-max: a tour length range where min exceeds max is "
        "impossible (got %d > %d)",
        min, max));
  }
}

// The seven enumerated fields both commands check, in this order.
void ValidateCollectionEnums(const FlagValues& f) {
  // Each flag text goes to ValidateEnum with its label for the message and its value list. When
  // several values are bad, the first one in this order is the one reported.
  ValidateEnum("initial layout", f.Text("initial-layout"), kInitialLayouts);
  ValidateEnum("list layout", f.Text("list-layout"), kListLayouts);
  ValidateEnum("sort-by", f.Text("sort-by"), kSortByValues);
  ValidateEnum("tour mode", f.Text("tour-mode"), kTourModes);
  ValidateEnum("audio mode", f.Text("audio-mode"), kAudioModes);
  ValidateEnum("header layout", f.Text("header-layout"), kHeaderLayouts);
  ValidateEnum("tour subtype", f.Text("tour-subtype"), kTourSubtypes);
}

// The checks of the values both commands take, in this order.
void ValidateCollectionValues(const FlagValues& f) {
  // Shared by create and update. It checks the tour type, then the seven enums, then the primary
  // language, so the first failing check in that order is the error the user sees.
  ValidateTourType(f.Text("tour-type"));
  ValidateCollectionEnums(f);
  api::ValidateLanguage(f.Text("primary-language"));
}

// Create passes its validation as the before hook and sets resolve_language.
// ValidateTourLengthRange goes to BodyCheck as the finish step, so the range is checked on the
// request body built from kCollectionFlags rather than on raw flags.
CommandPtr NewCollectionsCreateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyCreateCmd(
      run, family,
      {.short_help = "Create a collection",
       .example =
           "  # Create a list collection\n"
           "  trovik collections create --type list --name \"Highlights\"\n\n"
           "  # Create a tour with a French title, short title, description, tour type, cover\n"
           "  # image and the map view\n"
           "  trovik collections create --type tour --lang fr --title \"Visite de la ville\" \\\n"
           "    --short-title \"Visite\" --description \"Les incontournables\" \\\n"
           "    --tour-type walking --cover-image-media-item-id 123 --map-view-enabled"},
      kCollectionFlags,
      {.before =
           [](const Command& command) {
             // One FlagValues serves the value checks. ValidateCollectionVariant takes the command
             // itself because it asks which flags were changed, not what they hold.
             const FlagValues f(command);
             // The type is checked first because the variant check below compares against this
             // text and relies on it being a listed type.
             ValidateCollectionType(f.Text("type"));
             ValidateCollectionVariant(command, f.Text("type"));
             // Runs after the type checks, so a bad --type is reported before any bad enum value.
             ValidateCollectionValues(f);
             // Name and title each fall back on the other in their rows, so with neither given
             // there is nothing to copy. Both texts go to RequireNameOrTitle last, after every
             // value check.
             RequireNameOrTitle(f.Text("name"), f.Text("title"));
           },
       .resolve_language = true,
       .finish = BodyCheck(ValidateTourLengthRange)});
}

// Update has no --type flag, so only ValidateCollectionValues runs as the before hook, with no
// variant check. NoFieldsToUpdate is given "--name" for the .nothing case, and the length range is
// checked on the body as in create.
CommandPtr NewCollectionsUpdateCmd(RunState& run, const CommandFamily& family) {
  return NewFamilyUpdateCmd(
      run, family,
      {.short_help = "Update a collection",
       .example = "  # Rename a collection\n"
                  "  trovik collections update 42 --name \"Old Town Walk\"\n\n"
                  "  # Update the French title\n"
                  "  trovik collections update 42 --lang fr --title \"Promenade\"\n\n"
                  "  # Set a cover image and description\n"
                  "  trovik collections update 42 --cover-image-media-item-id 123 \\\n"
                  "    --description \"The best of the old town\"\n\n"
                  "  # Change the primary language\n"
                  "  trovik collections update 42 --primary-language fr"},
      kCollectionFlags,
      {.nothing = NoFieldsToUpdate("--name"),
       .before = [](const Command& command) { ValidateCollectionValues(FlagValues(command)); },
       .resolve_language = true,
       .finish = BodyCheck(ValidateTourLengthRange)});
}

// The description every collections command shares: the noun and group word, the API operations
// from api::CollectionOps, CompleteCollectionIDs for ID arguments, and the help of the group,
// list, get and delete commands. The list query adds paging, search, sorting and a tags filter,
// and list output shows the id, name and title columns.
CommandFamily CollectionsFamily() {
  return {
      .noun = "collection",
      .group_word = "collections",
      .ops = api::CollectionOps(),
      .complete = CompleteCollectionIDs,
      .group = {.use = "collections",
                .short_help = "Manage collections",
                .example = "  # List all collections\n"
                           "  trovik collections list\n\n"
                           "  # Create a tour\n"
                           "  trovik collections create --type tour --name \"City Tour\""},
      .list = {.spec = {.short_help = "List collections",
                        .example = "  # List all collections\n"
                                   "  trovik collections list\n\n"
                                   "  # Search by name, newest first\n"
                                   "  trovik collections list --q \"city\" --sort-field "
                                   "created_at --sort-direction desc\n\n"
                                   "  # Collections tagged with both live and museum, 25 per "
                                   "page\n"
                                   "  trovik collections list --tags live,museum --page 2 "
                                   "--per-page 25"},
               .query = ListQuery().Paging().Search().Sort().Filter(
                   "tags",
                   "Filter by tags (comma-separated; tags are ANDed — '--tags live,museum' "
                   "matches collections tagged with BOTH)"),
               .columns = {"id", "name", "title"}},
      .get = {.short_help = "Get a collection",
              .example = "  # Get a collection\n"
                         "  trovik collections get 42\n\n"
                         "  # As JSON\n"
                         "  trovik collections get 42 --json\n\n"
                         "  # Just its English title\n"
                         "  trovik collections get 42 --jq '.title.en'"},
      .remove = {.spec = {.short_help =
                              "Delete a collection (or just one of its translation locales)",
                          .example = "  # Delete a collection\n"
                                     "  trovik collections delete 42\n\n"
                                     "  # Delete only its French translations\n"
                                     "  trovik collections delete 42 --lang fr"}},
  };
}

}  // namespace

// Entry point of the group: one CommandFamily is built and passed to the create, update and
// duplicate builders and to NewFamilyGroup.
CommandPtr NewCollectionsCmd(RunState& run) {
  const CommandFamily family = CollectionsFamily();
  // writes holds create and update, and more holds duplicate, an item-scoped command whose ID
  // argument is bound to api::DuplicateCollection through api::BindIDs. The items sub-group is
  // wrapped in LazyCommand, with NewCollectionsItemsCmd passed as a function rather than called
  // here.
  return NewFamilyGroup(
      run, family,
      {.writes =
           Commands(NewCollectionsCreateCmd(run, family), NewCollectionsUpdateCmd(run, family)),
       .more = Commands(NewFamilyObjectCmd(
           run, family, Scope::kItem,
           {.use = "duplicate",
            .short_help = "Duplicate a collection (clones items, triggers, and map data)",
            .long_help = "Duplicate a collection: the copy gets its own collection items, "
                         "triggers, map\nroutes and map items.\nReferenced screens and media "
                         "items are shared with the source, not copied (the\nsame shallow copy "
                         "the TROVIK web content editor makes). Prints the new collection.",
            .example = "  # Duplicate a collection\n"
                       "  trovik collections duplicate 42\n\n"
                       "  # Keep just the new collection's ID\n"
                       "  trovik collections duplicate 42 --jq '.id'"},
           api::BindIDs(api::DuplicateCollection))),
       .groups = Commands(LazyCommand({.use = "items", .short_help = "Manage collection items"},
                                      run, NewCollectionsItemsCmd))});
}

}  // namespace trovik::cli
