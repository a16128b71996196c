// The fixed value lists of the content API: exact, case-sensitive values in the order the
// platform documents them (help texts and "valid: ..." messages list them in this order).
//
// Plain constexpr arrays, so a command that never checks an enumeration pays nothing for them.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace trovik::api {

using ValueList = std::span<const std::string_view>;

inline constexpr std::array<std::string_view, 5> kCollectionTypes = {
    "list", "tour", "organization", "menu", "search"};

inline constexpr std::array<std::string_view, 5> kScreenTypes = {
    "story", "web", "panorama", "ar", "kiosk"};

// Page types of web and kiosk screens.
inline constexpr std::array<std::string_view, 4> kWebKioskPageTypes = {"URL", "HTML", "ZIP", "NA"};

// Page types of ar screens.
inline constexpr std::array<std::string_view, 4> kARPageTypes = {"URL", "HTML", "ZIP", "UNITY"};

inline constexpr std::array<std::string_view, 5> kAllPageTypes = {"URL", "HTML", "ZIP", "NA",
                                                                 "UNITY"};

inline constexpr std::array<std::string_view, 9> kMediaTypes = {
    "map", "webpackage", "animation", "audio", "image", "video", "webvideo", "ar", "data"};

// Item types of a project's linked item.
inline constexpr std::array<std::string_view, 3> kLinkedItemTypes = {"Screen", "Collection",
                                                                    "MediaItem"};

// Link types of a link sub-item; the first twelve are the social networks.
inline constexpr std::array<std::string_view, 23> kLinkTypes = {
    "twitter",  "whatsapp",  "wechat",     "facebook",   "instagram", "pinterest",
    "youtube",  "vimeo",     "linkedin",   "tiktok",     "weibo",     "bluesky",
    "internal", "url",       "email",      "phone",      "live_tours", "settings",
    "badges",   "favourites", "download",  "app_rating", "search"};

inline constexpr std::array<std::string_view, 12> kSocialNetworks = [] {
  std::array<std::string_view, 12> networks{};
  for (size_t i = 0; i < networks.size(); ++i) networks[i] = kLinkTypes[i];
  return networks;
}();

inline constexpr std::array<std::string_view, 3> kIconTypes = {"media_item", "stock_icon",
                                                              "clear"};

// What an internal link may point to.
inline constexpr std::array<std::string_view, 5> kLinkItemTypes = {
    "Bundle", "Collection", "CollectionItem", "Screen", "MediaItem"};

inline constexpr std::array<std::string_view, 5> kQuizQuestionTypes = {
    "single_text_choice", "single_image_choice", "multi_text_choice", "multi_image_choice",
    "free_text"};

inline constexpr std::array<std::string_view, 3> kBadgeLinkTypes = {"Collection", "Screen",
                                                                   "CollectionItem"};

inline constexpr std::array<std::string_view, 5> kTriggerTypes = {"off", "quiz_question", "screen",
                                                                 "gps", "beacon"};

inline constexpr std::array<std::string_view, 2> kTriggerableTypes = {"QuizQuestion", "Screen"};

inline constexpr std::array<std::string_view, 4> kBeaconDistances = {"near", "immediate", "far",
                                                                    "distance"};

// True when value equals one of the list's values exactly (letter case included).
constexpr bool Contains(ValueList values, std::string_view value) {
  for (std::string_view v : values) {
    if (v == value) return true;
  }
  return false;
}

// The values joined by separator: ", " as quoted in "(valid: ...)" messages, " / " where a
// description lists alternatives ("off / gps / beacon").
std::string JoinValues(ValueList values, std::string_view separator = ", ");

}  // namespace trovik::api
