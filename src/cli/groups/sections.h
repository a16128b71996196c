// The story sections of a screen: the `screens sections` group (list, get, add, update, remove,
// reorder) with the six sub-item groups of section_items.h, and its value lists.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "api/values.h"
#include "cli/commands.h"

namespace trovik::cli {

// Value lists of story sections, exact and case-sensitive, in the order help and "valid: ..."
// messages list them.
inline constexpr std::array<std::string_view, 15> kSectionTypes = {
    "text",       "single_media",       "media_group", "image_slider", "link_group",
    "social_group", "location",         "menu",        "opening_time_group",
    "price_group",  "badge_group",      "quiz_question", "quiz_score",  "form",
    "custom_widget"};
inline constexpr std::array<std::string_view, 10> kLinkGroupLayouts = {
    "list",           "button",         "icon",       "list_no_icon", "button_no_icon",
    "list_with_icon", "button_with_icon", "grid_image", "wide_image",   "horizontal_slider"};
inline constexpr std::array<std::string_view, 2> kSocialGroupLayouts = {"icons", "list"};
inline constexpr std::array<std::string_view, 5> kTextPositions = {"left", "right", "top",
                                                                   "bottom", "none"};
inline constexpr std::array<std::string_view, 2> kSectionMapTypes = {"single_location",
                                                                     "multiple_locations"};

namespace internal {
// How many social group layouts are not link group layouts too.
constexpr size_t OwnSocialLayouts() {
  size_t n = 0;
  for (std::string_view layout : kSocialGroupLayouts) {
    n += !api::Contains(kLinkGroupLayouts, layout);
  }
  return n;
}
// The link group layouts, then each social group layout not among them.
template <size_t N>
constexpr std::array<std::string_view, N> LayoutUnion() {
  std::array<std::string_view, N> out{};
  size_t n = 0;
  for (std::string_view layout : kLinkGroupLayouts) out[n++] = layout;
  for (std::string_view layout : kSocialGroupLayouts) {
    if (!api::Contains(kLinkGroupLayouts, layout)) out[n++] = layout;
  }
  return out;
}
}  // namespace internal

// Every layout of any section type: the ten link group layouts, then "icons".
inline constexpr auto kSectionLayouts =
    internal::LayoutUnion<kLinkGroupLayouts.size() + internal::OwnSocialLayouts()>();

// The layouts a new section of this type may take: the link group's, the social group's, or the
// union for every other type.
constexpr api::ValueList SectionLayoutsForType(std::string_view type) {
  if (type == "link_group") return kLinkGroupLayouts;
  if (type == "social_group") return kSocialGroupLayouts;
  return kSectionLayouts;
}

// The `sections` group below `screens`.
CommandPtr NewSectionsCmd(RunState& run);

}  // namespace trovik::cli
