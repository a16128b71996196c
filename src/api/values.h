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

inline constexpr std::array<std::string_view, 5> CollectionTypes = {
    "list", "tour", "organization", "menu", "search"};

inline constexpr std::array<std::string_view, 5> ScreenTypes = {
    "story", "web", "panorama", "ar", "kiosk"};

// Page types of web and kiosk screens.
inline constexpr std::array<std::string_view, 4> WebKioskPageTypes = {"URL", "HTML", "ZIP", "NA"};

// Page types of ar screens.
inline constexpr std::array<std::string_view, 4> ARPageTypes = {"URL", "HTML", "ZIP", "UNITY"};

inline constexpr std::array<std::string_view, 5> AllPageTypes = {"URL", "HTML", "ZIP", "NA",
                                                                 "UNITY"};

inline constexpr std::array<std::string_view, 9> MediaTypes = {
    "map", "webpackage", "animation", "audio", "image", "video", "webvideo", "ar", "data"};

// Item types of a project's linked item.
inline constexpr std::array<std::string_view, 3> LinkedItemTypes = {"Screen", "Collection",
                                                                    "MediaItem"};

// Link types of a link sub-item; the first twelve are the social networks.
inline constexpr std::array<std::string_view, 23> LinkTypes = {
    "twitter",  "whatsapp",  "wechat",     "facebook",   "instagram", "pinterest",
    "youtube",  "vimeo",     "linkedin",   "tiktok",     "weibo",     "bluesky",
    "internal", "url",       "email",      "phone",      "live_tours", "settings",
    "badges",   "favourites", "download",  "app_rating", "search"};

inline constexpr std::array<std::string_view, 12> SocialNetworks = [] {
  std::array<std::string_view, 12> networks{};
  for (size_t i = 0; i < networks.size(); ++i) networks[i] = LinkTypes[i];
  return networks;
}();

inline constexpr std::array<std::string_view, 3> IconTypes = {"media_item", "stock_icon",
                                                              "clear"};

// What an internal link may point to.
inline constexpr std::array<std::string_view, 5> LinkItemTypes = {
    "Bundle", "Collection", "CollectionItem", "Screen", "MediaItem"};

inline constexpr std::array<std::string_view, 5> QuizQuestionTypes = {
    "single_text_choice", "single_image_choice", "multi_text_choice", "multi_image_choice",
    "free_text"};

inline constexpr std::array<std::string_view, 3> BadgeLinkTypes = {"Collection", "Screen",
                                                                   "CollectionItem"};

inline constexpr std::array<std::string_view, 5> TriggerTypes = {"off", "quiz_question", "screen",
                                                                 "gps", "beacon"};

inline constexpr std::array<std::string_view, 2> TriggerableTypes = {"QuizQuestion", "Screen"};

inline constexpr std::array<std::string_view, 4> BeaconDistances = {"near", "immediate", "far",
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
