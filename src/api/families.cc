/*
 * Builds the FamilyOps of each resource family on the first call of its accessor and returns that
 * same object afterwards. Most families go through Bind, which wraps their list, get, create,
 * update and delete functions with BindIDs and BindDelete. The _WITH macro then adds reorder or
 * appears_in before the object is stored. Projects and section sub-items are assembled by hand:
 * the project delete forwards its language as its own argument, and sub-items keep one object per
 * kind, each filled once under std::call_once.
 */
#include "api/families.h"

#include <mutex>
#include <stdexcept>
#include <string>

#include "api/badges.h"
#include "api/codes.h"
#include "api/collections.h"
#include "api/maps.h"
#include "api/media.h"
#include "api/projects.h"
#include "api/quizzes.h"
#include "api/screens.h"

namespace trovik::api {
namespace {

// The usual binding: every operation the endpoint functions offer.
template <class List, class Get, class Create, class Update, class Delete>
FamilyOps Bind(List list, Get get, Create create, Update update, Delete remove) {
  // delete_takes_language is derived from the delete function by DeleteTakesLanguage rather than
  // set by hand for each family.
  return {.list = BindIDs(list),
          .get = BindIDs(get),
          .create = BindIDs(create),
          .update = BindIDs(update),
          .remove = BindDelete(remove),
          .delete_takes_language = DeleteTakesLanguage(remove)};
}

}  // namespace

// Each use defines the accessor with a function-local static set by an immediately called lambda;
// C++ initializes such a static once, even under concurrent first calls, and every later call
// returns the same reference.
#define TROVIK_FAMILY(Name, ...)           \
  const FamilyOps& Name() {                \
    static const FamilyOps ops = [] {      \
      FamilyOps o = Bind(__VA_ARGS__);     \
      return o;                            \
    }();                                   \
    return ops;                            \
  }

// Families whose operations need more than Bind set them in the lambda below their Bind.
#define TROVIK_FAMILY_WITH(Name, extra, ...) \
  const FamilyOps& Name() {                  \
    static const FamilyOps ops = [] {        \
      FamilyOps o = Bind(__VA_ARGS__);       \
      extra;                                 \
      return o;                              \
    }();                                     \
    return ops;                              \
  }

// The project delete files its language as a text of its own, not as a query.
const FamilyOps& ProjectOps() {
  // Built without Bind: delete_takes_language is fixed to true and remove is a lambda that
  // forwards the language text to DeleteProject.
  static const FamilyOps ops = [] {
    FamilyOps o = {.list = BindIDs(ListProjects),
                   .get = BindIDs(GetProject),
                   .create = BindIDs(CreateProject),
                   .update = BindIDs(UpdateProject),
                   .delete_takes_language = true};
    o.remove = [](const Client& client, IDs ids, std::string_view language) {
      // The project delete takes exactly one ID; any other count is a caller's logic error, thrown
      // before any request.
      if (ids.size() != 1) throw std::logic_error("project delete takes one ID");
      DeleteProject(client, ids[0], language);
    };
    return o;
  }();
  return ops;
}

// extra is a single macro argument, so where it sets two operations, as for CollectionItemOps
// below, they are wrapped in parentheses as one comma expression; a bare comma would split them
// and hand the second one to Bind.
TROVIK_FAMILY_WITH(ProjectTabOps, o.reorder = BindIDs(ReorderProjectTabs), ListProjectTabs,
                   GetProjectTab, CreateProjectTab, UpdateProjectTab, DeleteProjectTab)
TROVIK_FAMILY(LinkedItemOps, ListLinkedItems, GetLinkedItem, CreateLinkedItem, UpdateLinkedItem,
              DeleteLinkedItem)

TROVIK_FAMILY_WITH(CollectionOps, o.appears_in = BindIDs(CollectionAppearsIn), ListCollections,
                   GetCollection, CreateCollection, UpdateCollection, DeleteCollection)
TROVIK_FAMILY_WITH(CollectionItemOps,
                   (o.reorder = BindIDs(ReorderCollectionItems),
                    o.appears_in = BindIDs(CollectionItemAppearsIn)),
                   ListCollectionItems, GetCollectionItem, CreateCollectionItem,
                   UpdateCollectionItem, DeleteCollectionItem)

TROVIK_FAMILY_WITH(ScreenOps, o.appears_in = BindIDs(ScreenAppearsIn), ListScreens, GetScreen,
                   CreateScreen, UpdateScreen, DeleteScreen)
TROVIK_FAMILY_WITH(StorySectionOps, o.reorder = BindIDs(ReorderStorySections), ListStorySections,
                   GetStorySection, CreateStorySection, UpdateStorySection, DeleteStorySection)

const FamilyOps& SectionSubItemOps(std::string_view kind) {
  // One object per kind, made on first use; kind selects the path segment and is not an ID.
  static FamilyOps ops[kSectionSubItemKinds.size()];
  // One flag per slot, so each kind's object is filled exactly once even when threads ask for the
  // same kind at the same time; kinds never asked for stay empty.
  static std::once_flag made[kSectionSubItemKinds.size()];
  // Linear search of the kind table; an index equal to the size means kind is unknown, and nothing
  // is built.
  size_t index = 0;
  while (index < kSectionSubItemKinds.size() && kSectionSubItemKinds[index] != kind) ++index;
  if (index == kSectionSubItemKinds.size()) {
    throw std::logic_error("unknown section sub-item kind " + std::string(kind));
  }
  std::call_once(made[index], [index] {
    // k views the table's own entry, not the caller's kind, so the stored lambdas do not depend on
    // how long the caller's string lives.
    const std::string_view k = kSectionSubItemKinds[index];
    // Each operation checks its ID count before any request: two IDs (screen, section) for list,
    // create and reorder, three (plus the item) for get, update and delete.
    auto check = [](IDs ids, size_t n) {
      if (ids.size() != n) throw std::logic_error("section sub-item operation: wrong ID count");
    };
    FamilyOps& o = ops[index];
    // The query is ignored and meta stays absent: the sub-item list is one unpaged reply, returned
    // under the fixed key "items".
    o.list = [k, check](const Client& c, IDs ids, const Query&) {
      check(ids, 2);
      ListResult result;
      result.items = ListSectionSubItems(c, ids[0], ids[1], k);
      result.key = "items";
      return result;
    };
    o.get = [k, check](const Client& c, IDs ids) {
      check(ids, 3);
      return GetSectionSubItem(c, ids[0], ids[1], k, ids[2]);
    };
    o.create = [k, check](const Client& c, IDs ids, const json::Value& body) {
      check(ids, 2);
      return CreateSectionSubItem(c, ids[0], ids[1], k, body);
    };
    o.update = [k, check](const Client& c, IDs ids, const json::Value& body) {
      check(ids, 3);
      return UpdateSectionSubItem(c, ids[0], ids[1], k, ids[2], body);
    };
    // The language argument is ignored, and delete_takes_language is not set for sub-items.
    o.remove = [k, check](const Client& c, IDs ids, std::string_view) {
      check(ids, 3);
      DeleteSectionSubItem(c, ids[0], ids[1], k, ids[2]);
    };
    o.reorder = [k, check](const Client& c, IDs ids, const std::vector<std::string>& order) {
      check(ids, 2);
      ReorderSectionSubItems(c, ids[0], ids[1], k, order);
    };
  });
  // Returns a reference to the static slot, so repeated calls for one kind get the same object;
  // appears_in is left unset for sub-items.
  return ops[index];
}

TROVIK_FAMILY_WITH(MediaItemOps, o.appears_in = BindIDs(MediaItemAppearsIn), ListMediaItems,
                   GetMediaItem, CreateMediaItem, UpdateMediaItem, DeleteMediaItem)
TROVIK_FAMILY(UploadedFileOps, ListUploadedFiles, GetUploadedFile, CreateUploadedFile,
              UpdateUploadedFile, DeleteUploadedFile)

TROVIK_FAMILY_WITH(MapOps, o.appears_in = BindIDs(MapAppearsIn), ListMaps, GetMap, CreateMap,
                   UpdateMap, DeleteMap)
TROVIK_FAMILY_WITH(MapLayerOps, o.reorder = BindIDs(ReorderMapLayers), ListMapLayers,
                   GetMapLayer, CreateMapLayer, UpdateMapLayer, DeleteMapLayer)
TROVIK_FAMILY(MapFeatureOps, ListMapFeatures, GetMapFeature, CreateMapFeature, UpdateMapFeature,
              DeleteMapFeature)
TROVIK_FAMILY(MapPoiOps, ListMapPois, GetMapPoi, CreateMapPoi, UpdateMapPoi, DeleteMapPoi)
TROVIK_FAMILY(MapPathNodeOps, ListMapPathNodes, GetMapPathNode, CreateMapPathNode,
              UpdateMapPathNode, DeleteMapPathNode)
TROVIK_FAMILY(MapPathOps, ListMapPaths, GetMapPath, CreateMapPath, UpdateMapPath, DeleteMapPath)
TROVIK_FAMILY(MapRouteOps, ListMapRoutes, GetMapRoute, CreateMapRoute, UpdateMapRoute,
              DeleteMapRoute)
TROVIK_FAMILY(MapItemOps, ListMapItems, GetMapItem, CreateMapItem, UpdateMapItem, DeleteMapItem)

TROVIK_FAMILY_WITH(QuizOps, o.appears_in = BindIDs(QuizAppearsIn), ListQuizzes, GetQuiz,
                   CreateQuiz, UpdateQuiz, DeleteQuiz)
TROVIK_FAMILY_WITH(QuizQuestionOps,
                   (o.reorder = BindIDs(ReorderQuizQuestions),
                    o.appears_in = BindIDs(QuizQuestionAppearsIn)),
                   ListQuizQuestions, GetQuizQuestion, CreateQuizQuestion, UpdateQuizQuestion,
                   DeleteQuizQuestion)
TROVIK_FAMILY_WITH(QuizAnswerOps,
                   (o.reorder = BindIDs(ReorderQuizAnswers),
                    o.appears_in = BindIDs(QuizAnswerAppearsIn)),
                   ListQuizAnswers, GetQuizAnswer, CreateQuizAnswer, UpdateQuizAnswer,
                   DeleteQuizAnswer)

// A group's badges are shown on screens through badge sections that link the badges, not the
// group: its where-used folds those screens in. Its skipped lookups are told to no one here
// (a tool answers with its result alone); the command line binds its own report, which warns.
TROVIK_FAMILY_WITH(BadgeGroupOps,
                   o.appears_in = BindIDs(+[](const Client& c, std::string_view group) {
                     // The unary + turns the captureless lambda into a plain function pointer
                     // taking exactly a client and a group, which is what BindIDs receives.
                     return BadgeGroupAppearsInAggregated(c, group);
                   }),
                   ListBadgeGroups, GetBadgeGroup, CreateBadgeGroup, UpdateBadgeGroup,
                   DeleteBadgeGroup)
TROVIK_FAMILY_WITH(BadgeOps,
                   (o.reorder = BindIDs(ReorderBadges), o.appears_in = BindIDs(BadgeAppearsIn)),
                   ListBadges, GetBadge, CreateBadge, UpdateBadge, DeleteBadge)
TROVIK_FAMILY(TriggerOps, ListTriggers, GetTrigger, CreateTrigger, UpdateTrigger, DeleteTrigger)
TROVIK_FAMILY(CodeOps, ListCodes, GetCode, CreateCode, UpdateCode, DeleteCode)

#undef TROVIK_FAMILY
#undef TROVIK_FAMILY_WITH

}  // namespace trovik::api
