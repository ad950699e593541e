#pragma once
// The dent of the classic jelly toy: a pressure texture whose red channel is the depth a press
// pushes the surface to, 0.5 meaning the rest depth.

#include <cstdint>
#include <vector>

namespace sq::tools {

inline constexpr int kPressSize = 64;  // pixels a side

// kPressSize × kPressSize RGBA pixels, rows from the top, symmetric about the centre. Red holds
// the dent: about 0.95 in the middle (pushed in), easing to 0.5 towards the rim of the inscribed
// circle, with a low lip just inside it (a little below 0.5, so the jelly bulges around the
// finger) and exactly 0.5 outside. Green and blue repeat red (a grey picture); alpha is opaque.
std::vector<std::uint8_t> MakeJellyPress();

}  // namespace sq::tools
