#pragma once
// The squeeze-mark texture: the soft print a finger leaves on a toy.

#include <cstdint>
#include <vector>

namespace sq::tools {

inline constexpr int kMarkSize = 256;  // pixels a side

// kMarkSize × kMarkSize RGBA pixels, rows from the top. Colour is white everywhere; alpha holds
// a soft round blot (about 0.8 at the centre) with a faint ring towards its rim, a slight
// irregularity of the outline, and 0 over the outer edge, so clamped sampling shows no border.
std::vector<std::uint8_t> MakeSqueezeMark();

}  // namespace sq::tools
