#pragma once
// The touch textures: the squeeze mark, the soft print a finger leaves on a toy, and the
// classic jelly's pressure texture, whose red channel is the depth a press pushes the surface to
// (0.5 the rest depth).

#include <cstdint>
#include <vector>

namespace sq::tools {

inline constexpr int kMarkSize = 256;  // pixels a side

// kMarkSize × kMarkSize RGBA pixels, rows from the top. Colour is white everywhere; alpha holds
// a soft round blot (about 0.8 at the centre) with a faint ring towards its rim, a slight
// irregularity of the outline, and 0 over the outer edge, so clamped sampling shows no border.
std::vector<std::uint8_t> MakeSqueezeMark();

inline constexpr int kPressSize = 64;  // pixels a side

// kPressSize × kPressSize RGBA pixels, rows from the top, symmetric about the centre. Red holds
// the dent: about 0.95 in the middle (pushed in), easing to 0.5 towards the rim of the inscribed
// circle, with a low lip just inside it (a little below 0.5, so the jelly bulges around the
// finger) and exactly 0.5 outside. Green and blue repeat red (a grey picture); alpha is opaque.
std::vector<std::uint8_t> MakeJellyPress();

}  // namespace sq::tools
