// The collections group: list, get, create, update, delete, duplicate, appears-in and items.
#include "cli/groups/collections.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/collections.h"
#include "api/languages.h"
#include "api/values.h"
#include "cli/body.h"
#include "cli/completers.h"
#include "cli/group_helpers.h"
#include "cli/helpers.h"
#include "cli/list_flags.h"
#include "cli/root.h"
#include "text/format.h"

namespace trovik::cli {
namespace {

using cmdline::Command;

// "<format>" with the list joined by ", " in place of %s.
std::string WithList(std::string_view format, api::ValueList values) {
  return text::Sprintf(format, api::JoinValues(values));
}

constexpr std::string_view kSameOnUpdate = " Same flag is available on 'collections update'.";

// ---- create and update ----

// The flag values of create or update; each command has its own.
struct CollectionFlags {
  std::string name, type, title, short_title, description, tour_type, primary_language;
  int64_t cover_image = 0, cover_image_grid = 0, cover_image_wide = 0, logo = 0, preview = 0,
          introduction_audio = 0;
  bool map_view_enabled = false;
  std::string initial_layout, list_layout, sort_by, tour_mode, audio_mode;
  // registerCollectionExtraFlags
  std::string header_layout;
  bool code_lock = false;
  std::string code_title, code_text;
  int64_t code_background = 0;
  bool keypad_enabled = false, qr_enabled = false, search_enabled = false;
  std::string directory_about, directory_description, directory_tips, tour_subtype;
  int64_t length_min = 0, length_max = 0;
  double distance_loop = 0;
  int64_t search_types = 0, default_search_types = 0, parent_collection_id = 0;
};

// How each flag enters the body. Update sends every given flag this way; create builds the
// first group itself (with its fallbacks and non-empty rules) and walks only the rest.
constexpr BodyField kCollectionFields[] = {
    // Built by create itself.
    {"name"},
    {"title", BodyForm::kTranslated},
    {"short-title", BodyForm::kTranslated},
    {"description", BodyForm::kTranslated},
    {"tour-type"},
    {"primary-language"},
    {"initial-layout"},
    {"list-layout"},
    {"sort-by"},
    {"tour-mode"},
    {"audio-mode"},
    // Sent by create too whenever given.
    {"cover-image-media-item-id", BodyForm::kReference},
    {"cover-image-grid-media-item-id", BodyForm::kReference},
    {"cover-image-wide-media-item-id", BodyForm::kReference},
    {"logo-media-item-id", BodyForm::kReference},
    {"preview-media-item-id", BodyForm::kReference},
    {"introduction-audio-media-item-id", BodyForm::kReference, "audio_preview_media_item_id"},
    {"map-view-enabled"},
    {"header-layout"},
    {"code-lock"},
    {"code-title", BodyForm::kTranslated},
    {"code-text", BodyForm::kTranslated},
    {"code-background-media-item-id", BodyForm::kReference},
    {"keypad-enabled"},
    {"qr-enabled"},
    {"search-enabled"},
    {"trovik-directory-about", BodyForm::kTranslated},
    {"trovik-directory-description", BodyForm::kTranslated},
    {"trovik-directory-tips", BodyForm::kTranslated},
    {"tour-subtype"},
    {"length-min"},
    {"length-max"},
    {"distance-loop"},
    {"search-types"},
    {"default-search-types"},
    {"parent-collection-id", BodyForm::kReference},
};
constexpr size_t kCreateBuiltFields = 11;
const std::span<const BodyField> kCreateGivenFields =
    std::span(kCollectionFields).subspan(kCreateBuiltFields);

// Flags that only make sense for one collection type; create refuses them on any other.
constexpr std::string_view kTourOnlyFlags[] = {
    "tour-type",  "tour-subtype", "audio-mode",   "introduction-audio-media-item-id",
    "length-min", "length-max",   "distance-loop"};
constexpr std::string_view kSearchOnlyFlags[] = {"search-types", "default-search-types",
                                                 "parent-collection-id"};
constexpr std::string_view kListOnlyFlags[] = {"preview-media-item-id"};

void ValidateCollectionType(std::string_view type) {
  if (api::Contains(api::CollectionTypes, type)) return;
  throw Error(text::Sprintf("invalid collection type %q (valid: %s)", type,
                            api::JoinValues(api::CollectionTypes)));
}

void ValidateTourType(std::string_view type) {
  if (type.empty() || api::Contains(kTourTypes, type)) return;
  throw Error(
      text::Sprintf("invalid tour type %q (valid: %s)", type, api::JoinValues(kTourTypes)));
}

void ValidateCollectionVariant(const Command& command, std::string_view type) {
  if (type != "tour" && AnyFlagChanged(command, kTourOnlyFlags)) {
    throw Error(
        "--tour-type / --tour-subtype / --audio-mode / --introduction-audio-media-item-id / "
        "--length-min / --length-max / --distance-loop apply only to --type tour collections");
  }
  if (type != "search" && AnyFlagChanged(command, kSearchOnlyFlags)) {
    throw Error(
        "--search-types / --default-search-types / --parent-collection-id apply only to --type "
        "search collections");
  }
  if (type != "list" && AnyFlagChanged(command, kListOnlyFlags)) {
    throw Error("--preview-media-item-id applies only to --type list collections");
  }
}

void ValidateTourLengthRange(const Command& command, int64_t min, int64_t max) {
  const bool has_min = command.Changed("length-min");
  const bool has_max = command.Changed("length-max");
  if (has_min && min < 0) {
    throw Error(text::Sprintf(
        "--length-min must be >= 0 (a tour length in minutes cannot be negative); got %d", min));
  }
  if (has_max && max < 0) {
    throw Error(text::Sprintf(
        "--length-max must be >= 0 (a tour length in minutes cannot be negative); got %d", max));
  }
  if (has_min && has_max && max < min) {
    throw Error(text::Sprintf(
        "--length-min must be <= --length-max: a tour length range where min exceeds max is "
        "impossible (got %d > %d)",
        min, max));
  }
}

// The seven enumerated fields both commands check, in this order.
void ValidateCollectionEnums(const CollectionFlags& f) {
  ValidateEnum("initial layout", f.initial_layout, kInitialLayouts);
  ValidateEnum("list layout", f.list_layout, kListLayouts);
  ValidateEnum("sort-by", f.sort_by, kSortByValues);
  ValidateEnum("tour mode", f.tour_mode, kTourModes);
  ValidateEnum("audio mode", f.audio_mode, kAudioModes);
  ValidateEnum("header layout", f.header_layout, kHeaderLayouts);
  ValidateEnum("tour subtype", f.tour_subtype, kTourSubtypes);
}

// The 18 flags that create and update share word for word.
void RegisterCollectionExtraFlags(Command& command, CollectionFlags& f) {
  cmdline::FlagSet& flags = command.Flags();
  flags.String("header-layout", &f.header_layout, "",
               WithList("Collection header layout (one of: %s).", kHeaderLayouts));
  flags.Bool("code-lock", &f.code_lock, false,
             "Lock the collection behind an access code (the code lock of the TROVIK web "
             "content editor).");
  flags.String("code-title", &f.code_title, "",
               "Title shown on the code-lock screen (translatable; respects --lang).");
  flags.String("code-text", &f.code_text, "",
               "Body text shown on the code-lock screen (translatable; respects --lang).");
  flags.Int("code-background-media-item-id", &f.code_background, 0,
            "Background image media item ID for the code-lock screen.");
  flags.Bool("keypad-enabled", &f.keypad_enabled, false,
             "Allow unlocking the code lock via the numeric keypad.");
  flags.Bool("qr-enabled", &f.qr_enabled, false,
             "Allow unlocking the code lock by scanning a QR code.");
  flags.Bool("search-enabled", &f.search_enabled, false,
             "Enable in-app search within the collection.");
  flags.String("trovik-directory-about", &f.directory_about, "",
               "TROVIK directory listing 'about' copy (translatable; respects --lang).");
  flags.String("trovik-directory-description", &f.directory_description, "",
               "TROVIK directory listing description (translatable; respects --lang).");
  flags.String("trovik-directory-tips", &f.directory_tips, "",
               "TROVIK directory listing tips (translatable; respects --lang).");
  flags.String("tour-subtype", &f.tour_subtype, "",
               WithList("Tour difficulty/grade (--type tour; one of: %s).", kTourSubtypes));
  flags.Int("length-min", &f.length_min, 0,
            "Minimum tour length, >= 0 (sets length_min; --type tour). 0 means no minimum.");
  flags.Int("length-max", &f.length_max, 0,
            "Maximum tour length, >= 0 (sets length_max; --type tour). 0 means no maximum.");
  flags.Float("distance-loop", &f.distance_loop, 0,
              "Loop distance of the tour route (sets distance_loop; --type tour).");
  flags.Int("search-types", &f.search_types, 0,
            "search_types value (integer) for a search collection (--type search).");
  flags.Int("default-search-types", &f.default_search_types, 0,
            "default_search_types value (integer) for a search collection (--type search).");
  flags.Int("parent-collection-id", &f.parent_collection_id, 0,
            "Parent collection ID this search collection scopes to (--type search; on update, "
            "pass 0 to clear).");
  RegisterEnumFlag(command, "header-layout", kHeaderLayouts);
  RegisterEnumFlag(command, "tour-subtype", kTourSubtypes);
}

// Help texts that differ between create and update: {create, update}.
struct Help {
  std::string create, update;
  const std::string& For(bool creating) const { return creating ? create : update; }
};

// The flags of create and update above the shared 18 (create adds --type itself).
void RegisterCollectionFlags(Command& command, CollectionFlags& f, bool creating) {
  cmdline::FlagSet& flags = command.Flags();
  const std::string same = creating ? std::string(kSameOnUpdate) : "";
  flags.String("name", &f.name, "",
               Help{"Collection name (defaults to --title if omitted; plain label, not a slug)",
                    "Collection name"}
                   .For(creating));
  flags.String("title", &f.title, "",
               Help{"Collection title (defaults to --name if omitted)", "Collection title"}.For(
                   creating));
  flags.String("short-title", &f.short_title, "",
               Help{"Collection short title (defaults to --title if omitted)",
                    "Collection short title"}
                   .For(creating));
  flags.String("description", &f.description, "", "Collection description");
  flags.String("tour-type", &f.tour_type, "",
               WithList("Tour mode of transport / venue (one of: %s)", kTourTypes));
  flags.String(
      "primary-language", &f.primary_language, "",
      Help{"Primary language for the new collection (defaults to --lang, which itself defaults "
           "to the account's 'settings.default_content_language'). Drives which locale required "
           "translated fields are validated against on the server.",
           "Change the primary language (e.g. en, fr; see 'trovik config languages'). Existing "
           "translation records are preserved."}
          .For(creating));
  flags.Int("cover-image-media-item-id", &f.cover_image, 0,
            Help{"Cover image media item ID. Same flag is available on 'collections update'; "
                 "setting at create time saves a follow-up update.",
                 "Cover image media item ID (pass 0 to clear)"}
                .For(creating));
  flags.Int("cover-image-grid-media-item-id", &f.cover_image_grid, 0,
            Help{"Grid cover image media item ID (square layout)." + same,
                 "Grid cover image media item ID (pass 0 to clear)"}
                .For(creating));
  flags.Int("cover-image-wide-media-item-id", &f.cover_image_wide, 0,
            Help{"Wide cover image media item ID (landscape layout)." + same,
                 "Wide cover image media item ID (pass 0 to clear)"}
                .For(creating));
  flags.Int("logo-media-item-id", &f.logo, 0,
            Help{"Logo media item ID." + same, "Logo media item ID (pass 0 to clear)"}.For(
                creating));
  flags.Int("preview-media-item-id", &f.preview, 0,
            Help{"Preview image media item ID. Only meaningful on '--type list' collections (per "
                 "the API spec — CollectionList carries this field; other collection types "
                 "ignore it server-side)." +
                     same,
                 "Preview image media item ID. Only meaningful on '--type list' collections; "
                 "other collection types ignore it. Pass 0 to clear."}
                .For(creating));
  flags.Int("introduction-audio-media-item-id", &f.introduction_audio, 0,
            Help{"Introduction audio media item ID for a tour collection. Sends the API field "
                 "audio_preview_media_item_id. Same flag is available on 'collections update'; "
                 "pass 0 to clear when supported server-side.",
                 "Introduction audio media item ID for a tour collection. Sends the API field "
                 "audio_preview_media_item_id; pass 0 to clear when supported server-side."}
                .For(creating));
  flags.Bool("map-view-enabled", &f.map_view_enabled, false,
             "Enable the map view for the collection (tour map). Each stop then needs "
             "coordinates (--lat/--lng on the collection item) or the map renders empty." +
                 same);
  flags.String("initial-layout", &f.initial_layout, "",
               WithList("Initial view a collection opens to (one of: %s). Independent of "
                        "--map-view-enabled. With 'map', set --lat/--lng on every stop or the "
                        "tour opens to a blank map.",
                        kInitialLayouts) +
                   same);
  // These four end without a full stop on update; create closes the sentence and adds a note.
  const std::string close = creating ? "." + same : "";
  flags.String("list-layout", &f.list_layout, "",
               WithList("How child items render (one of: %s)", kListLayouts) + close);
  flags.String("sort-by", &f.sort_by, "",
               WithList("Child item ordering (one of: %s)", kSortByValues) + close);
  flags.String("tour-mode", &f.tour_mode, "",
               WithList("Guided-tour playback mode (one of: %s)", kTourModes) + close);
  flags.String("audio-mode", &f.audio_mode, "",
               WithList("How a stop's audio behaves vs. audio already playing (one of: %s; "
                        "server default is replace)",
                        kAudioModes) +
                   close);
  RegisterCollectionExtraFlags(command, f);

  RegisterEnumFlag(command, "tour-type", kTourTypes);
  RegisterEnumFlag(command, "initial-layout", kInitialLayouts);
  RegisterEnumFlag(command, "list-layout", kListLayouts);
  RegisterEnumFlag(command, "sort-by", kSortByValues);
  RegisterEnumFlag(command, "tour-mode", kTourModes);
  RegisterEnumFlag(command, "audio-mode", kAudioModes);
}

CommandPtr NewCollectionsCreateCmd(RunState& run) {
  auto f = std::make_shared<CollectionFlags>();
  // The run and the flags are declared in Command::Spec: any setter would make the command at
  // once, and its many flags are declared only when a command line reaches it.
  cmdline::RunFunc create_run = [&run, f](Command& command, const Args&) {
    ValidateCollectionType(f->type);
    ValidateCollectionVariant(command, f->type);
    ValidateTourType(f->tour_type);
    ValidateCollectionEnums(*f);
    api::ValidateLanguage(f->primary_language);
    if (f->name.empty() && f->title.empty()) throw Error("either --name or --title is required");

    const std::string language = ResolveContentLanguage(run);
    const std::string& primary = f->primary_language.empty() ? language : f->primary_language;

    // The three names fall back on each other, so a collection never lacks one.
    const std::string& name = f->name.empty() ? f->title : f->name;
    const std::string& title = f->title.empty() ? f->name : f->title;
    const std::string& short_title = !f->short_title.empty() ? f->short_title : title;

    json::Value body = json::Value::object();
    body["name"] = name;
    body["type"] = f->type;
    body["primary_language"] = primary;
    body["title"] = Translated(language, title);
    body["short_title"] = Translated(language, short_title);
    if (!f->description.empty()) body["description"] = Translated(language, f->description);
    const std::pair<const char*, const std::string*> optional_texts[] = {
        {"tour_type", &f->tour_type},     {"initial_layout", &f->initial_layout},
        {"list_layout", &f->list_layout}, {"sort_by", &f->sort_by},
        {"tour_mode", &f->tour_mode},     {"audio_mode", &f->audio_mode},
    };
    for (const auto& [key, value] : optional_texts) {
      if (!value->empty()) body[key] = *value;
    }
    AddGivenFields(command, kCreateGivenFields, language, body);
    ValidateTourLengthRange(command, f->length_min, f->length_max);

    run.Printer().PrintOne(api::CreateCollection(run.Client(), body));
  };
  auto create = std::make_unique<Command>(Command::Spec{
      .use = "create",
      .short_help = "Create a collection",
      .example =
          "  # Create a list collection\n"
          "  trovik collections create --type list --name \"Highlights\"\n\n"
          "  # Create a tour with a French title, short title, description, tour type, cover\n"
          "  # image and the map view\n"
          "  trovik collections create --type tour --lang fr --title \"Visite de la ville\" \\\n"
          "    --short-title \"Visite\" --description \"Les incontournables\" \\\n"
          "    --tour-type walking --cover-image-media-item-id 123 --map-view-enabled",
      .run = std::move(create_run),
      .build =
          [f](Command& self) {
            self.Flags()
                .String("type", &f->type, "",
                        WithList("Collection type (required; one of: %s)", api::CollectionTypes))
                .MarkRequired();
            RegisterEnumFlag(self, "type", api::CollectionTypes);
            RegisterCollectionFlags(self, *f, /*creating=*/true);
          },
  });
  return create;
}

CommandPtr NewCollectionsUpdateCmd(RunState& run) {
  auto f = std::make_shared<CollectionFlags>();
  // As for create: the run and the flags are declared in Command::Spec.
  cmdline::RunFunc update_run = [&run, f](Command& command, const Args& args) {
    ValidateTourType(f->tour_type);
    ValidateCollectionEnums(*f);
    api::ValidateLanguage(f->primary_language);
    const std::string language = ResolveContentLanguage(run);

    json::Value body = json::Value::object();
    AddGivenFields(command, kCollectionFields, language, body);
    RequireFields(body, NoFieldsToUpdate("--name"));
    ValidateTourLengthRange(command, f->length_min, f->length_max);

    run.Printer().PrintOne(api::UpdateCollection(run.Client(), args[0], body));
  };
  auto update = std::make_unique<Command>(Command::Spec{
      .use = "update <id>",
      .short_help = "Update a collection",
      .example = "  # Rename a collection\n"
                 "  trovik collections update 42 --name \"Old Town Walk\"\n\n"
                 "  # Update the French title\n"
                 "  trovik collections update 42 --lang fr --title \"Promenade\"\n\n"
                 "  # Set a cover image and description\n"
                 "  trovik collections update 42 --cover-image-media-item-id 123 \\\n"
                 "    --description \"The best of the old town\"\n\n"
                 "  # Change the primary language\n"
                 "  trovik collections update 42 --primary-language fr",
      .args = cmdline::ExactArgs(1),
      .run = std::move(update_run),
      .complete = CompleteCollectionIDs,
      .build = [f](Command& self) { RegisterCollectionFlags(self, *f, /*creating=*/false); },
  });
  return update;
}

// ---- list, get, delete, duplicate ----

CommandPtr NewCollectionsListCmd(RunState& run) {
  return NewListCmd(
      run,
      {.use = "list",
       .short_help = "List collections",
       .example = "  # List all collections\n"
                  "  trovik collections list\n\n"
                  "  # Search by name, newest first\n"
                  "  trovik collections list --q \"city\" --sort-field created_at "
                  "--sort-direction desc\n\n"
                  "  # Collections tagged with both live and museum, 25 per page\n"
                  "  trovik collections list --tags live,museum --page 2 --per-page 25"},
      ListQuery().Paging().Search().Sort().Filter(
          "tags",
          "Filter by tags (comma-separated; tags are ANDed — '--tags live,museum' matches "
          "collections tagged with BOTH)"),
      {"id", "name", "title"},
      [](const api::Client& client, const Args&, const api::Query& query) {
        return api::ListCollections(client, query);
      });
}

CommandPtr NewCollectionsGetCmd(RunState& run) {
  return NewObjectCmd(run,
                      {.use = "get <id>",
                       .short_help = "Get a collection",
                       .example = "  # Get a collection\n"
                                  "  trovik collections get 42\n\n"
                                  "  # As JSON\n"
                                  "  trovik collections get 42 --json\n\n"
                                  "  # Just its English title\n"
                                  "  trovik collections get 42 --jq '.title.en'",
                       .args = cmdline::ExactArgs(1),
                       .complete = CompleteCollectionIDs},
                      ArgsOp(api::GetCollection));
}

CommandPtr NewCollectionsDeleteCmd(RunState& run) {
  return NewDeleteWithLangCmd(
      run,
      {.use = "delete <id>",
       .short_help = "Delete a collection (or just one of its translation locales)",
       .example = "  # Delete a collection\n"
                  "  trovik collections delete 42\n\n"
                  "  # Delete only its French translations\n"
                  "  trovik collections delete 42 --lang fr",
       .args = cmdline::ExactArgs(1),
       .complete = CompleteCollectionIDs},
      [](const api::Client& client, const std::string& id, const std::string& language) {
        api::DeleteCollection(client, id, api::LanguageQuery(language));
      });
}

CommandPtr NewCollectionsDuplicateCmd(RunState& run) {
  return NewObjectCmd(
      run,
      {.use = "duplicate <id>",
       .short_help = "Duplicate a collection (clones items, triggers, and map data)",
       .long_help =
           "Duplicate a collection: the copy gets its own collection items, triggers, map\n"
           "routes and map items.\n"
           "Referenced screens and media items are shared with the source, not copied (the\n"
           "same shallow copy the TROVIK web content editor makes). Prints the new collection.",
       .example = "  # Duplicate a collection\n"
                  "  trovik collections duplicate 42\n\n"
                  "  # Keep just the new collection's ID\n"
                  "  trovik collections duplicate 42 --jq '.id'",
       .args = cmdline::ExactArgs(1),
       .complete = CompleteCollectionIDs},
      ArgsOp(api::DuplicateCollection));
}

}  // namespace

CommandPtr NewCollectionsCmd(RunState& run) {
  auto group = std::make_unique<Command>(Command::Spec{
      .use = "collections",
      .short_help = "Manage collections",
      .example = "  # List all collections\n"
                 "  trovik collections list\n\n"
                 "  # Create a tour\n"
                 "  trovik collections create --type tour --name \"City Tour\"",
  });
  group->AddCommand(NewCollectionsListCmd(run));
  group->AddCommand(NewCollectionsGetCmd(run));
  group->AddCommand(NewCollectionsCreateCmd(run));
  group->AddCommand(NewCollectionsUpdateCmd(run));
  group->AddCommand(NewCollectionsDeleteCmd(run));
  group->AddCommand(NewCollectionsDuplicateCmd(run));
  group->AddCommand(NewAppearsInCmd(run, "collection", "collections", api::CollectionAppearsIn,
                                    CompleteCollectionIDs));
  group->AddCommand(NewCollectionsItemsCmd(run));
  return group;
}

}  // namespace trovik::cli
