// The screens command group (commands.h: NewScreensCmd) and what its neighbours reuse: the
// header layouts, which the collections commands offer too.
#pragma once

#include <array>
#include <string_view>

namespace trovik::cli {

// What a screen or collection renders above its content, exact and case-sensitive, in the order
// help and "valid: ..." messages list them.
inline constexpr std::array<std::string_view, 5> kHeaderLayouts = {
    "none", "image", "image_and_title", "short", "tall"};

}  // namespace trovik::cli
