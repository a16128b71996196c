// The collections command group (commands.h: NewCollectionsCmd) and what its neighbours reuse:
// the value lists of collection fields and the items sub-group.
#pragma once

#include <array>
#include <string_view>

#include "cli/commands.h"
#include "json/json.h"

namespace trovik::cli {

// Value lists of collection fields, exact and case-sensitive, in the order help and "valid: ..."
// messages list them.
inline constexpr std::array<std::string_view, 17> kTourTypes = {
    "walking",    "4wd",          "aboriginal_site", "airplane",       "bus",
    "canoeing",   "cycling",      "driving",         "gallery",        "helicopter",
    "historic_house", "horse_trail", "museum",       "nature_trail",   "scavenger_hunt",
    "ship",       "train"};
inline constexpr std::array<std::string_view, 5> kTourSubtypes = {"grade_1", "grade_2", "grade_3",
                                                                  "grade_4", "grade_5"};
inline constexpr std::array<std::string_view, 2> kInitialLayouts = {"default", "map"};
inline constexpr std::array<std::string_view, 3> kListLayouts = {"wide", "grid", "list"};
inline constexpr std::array<std::string_view, 3> kSortByValues = {"list_order", "alphabetical",
                                                                  "distance"};
inline constexpr std::array<std::string_view, 3> kTourModes = {"self_guided", "guided",
                                                               "auto_play"};
inline constexpr std::array<std::string_view, 3> kAudioModes = {"replace", "skip", "queue"};

// What a collection item may point to.
inline constexpr std::array<std::string_view, 3> kCollectionItemTypes = {"Collection", "Screen",
                                                                         "CollectionItem"};

// The "items" group below "collections": list, get, add, update, remove, reorder, appears-in.
CommandPtr NewCollectionsItemsCmd(RunState& run);

// True when the collection shows a map: "map_view_enabled" is true or "initial_layout" is
// "map" (anything else, or a missing key, counts as not).
bool CollectionShowsMap(const json::Value& collection);

// Passes for "", exactly "default" and an optional "#" followed by three or six hexadecimal
// digits; otherwise throws "invalid map pin colour ...". The text is sent unchanged.
void ValidateMapPinColour(std::string_view colour);

}  // namespace trovik::cli
