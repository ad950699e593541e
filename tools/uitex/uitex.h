#pragma once
// The play screen's pictures: the light button's two states and the background gradient.

#include <cstdint>
#include <vector>

namespace sq::tools {

inline constexpr int kLightIconSize = 128;  // pixels a side

// kLightIconSize × kLightIconSize RGBA pixels, rows from the top: a round badge with a light
// bulb, anti-aliased, transparent outside the badge. On: a warm yellow bulb with a soft halo on
// a deep blue badge; off: a pale grey bulb on a white badge.
std::vector<std::uint8_t> MakeLightOn();
std::vector<std::uint8_t> MakeLightOff();

inline constexpr int kBackdropSize = 64;  // pixels a side

// kBackdropSize × kBackdropSize opaque RGBA pixels, rows from the top: a soft vertical gradient
// from lilac at the top to peach at the bottom, the same in every column.
std::vector<std::uint8_t> MakeBackdrop();

}  // namespace sq::tools
