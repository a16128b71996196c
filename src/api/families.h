// The operations of every resource family of the API, described once.
//
// The command groups and the MCP tool families are both rows over a family's operations
// (FamilyOps, family.h); they take them from here instead of binding the endpoint functions
// each on their own:
//
//   const CommandFamily answers = {.noun = "answer", ..., .ops = api::QuizAnswerOps(), ...};
//   AddToolFamily(server, session, {.ops = api::QuizAnswerOps(), .names = {...}, ...});
//
// Each accessor builds its FamilyOps on first use (nothing is built at start-up) and returns the
// same object afterwards. Families without an operation leave it empty (maps have no reorder,
// layers no where-used); only the operations the API has are bound.
#pragma once

#include <string_view>

#include "api/family.h"

namespace trovik::api {

// Projects and what hangs under a project.
const FamilyOps& ProjectOps();
const FamilyOps& ProjectTabOps();   // IDs: project, tab
const FamilyOps& LinkedItemOps();   // IDs: project, item

// Collections.
const FamilyOps& CollectionOps();
const FamilyOps& CollectionItemOps();  // IDs: collection, item

// Screens, story sections and the six kinds of section sub-items.
const FamilyOps& ScreenOps();
const FamilyOps& StorySectionOps();  // IDs: screen, section
// kind: one of kSectionSubItemKinds (screens.h). IDs: screen, section, item. The list is the one
// unpaged reply under "items" (no meta).
const FamilyOps& SectionSubItemOps(std::string_view kind);

// Media items and uploaded files.
const FamilyOps& MediaItemOps();
const FamilyOps& UploadedFileOps();

// Maps and what is drawn on them; routes and items are top-level families.
const FamilyOps& MapOps();
const FamilyOps& MapLayerOps();     // IDs: map, layer
const FamilyOps& MapFeatureOps();   // IDs: map, layer, feature
const FamilyOps& MapPoiOps();       // IDs: map, POI
const FamilyOps& MapPathNodeOps();  // IDs: map, node
const FamilyOps& MapPathOps();      // IDs: map, path
const FamilyOps& MapRouteOps();
const FamilyOps& MapItemOps();

// Quizzes, their questions and the answers of a question.
const FamilyOps& QuizOps();
const FamilyOps& QuizQuestionOps();  // IDs: quiz, question
const FamilyOps& QuizAnswerOps();    // IDs: quiz, question, answer

// Badge groups, their badges and a badge's triggers; codes.
const FamilyOps& BadgeGroupOps();  // where-used: BadgeGroupAppearsInAggregated
const FamilyOps& BadgeOps();    // IDs: group, badge
const FamilyOps& TriggerOps();  // IDs: group, badge, trigger
const FamilyOps& CodeOps();

}  // namespace trovik::api
