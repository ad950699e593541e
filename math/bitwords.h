#pragma once
// Sets of small indices kept as bits of 64-bit words: index v is bit v % 64 of word v / 64.

#include <bit>
#include <cstdint>

namespace sq {

// Bit v as 0 or 1, for tests of several bits at once without a branch each.
inline std::uint64_t BitOf(const std::uint64_t* words, std::uint32_t v) {
  return words[v >> 6] >> (v & 63) & 1;
}
inline bool HasBit(const std::uint64_t* words, std::uint32_t v) {
  return BitOf(words, v) != 0;
}
inline void SetBit(std::uint64_t* words, std::uint32_t v) {
  words[v >> 6] |= std::uint64_t{1} << (v & 63);
}
// f(index) for each bit set in `bits`, the word at `word`, lowest first.
template <typename F>
void ForEachBit(std::uint64_t bits, std::uint32_t word, F&& f) {
  for (; bits != 0; bits &= bits - 1)
    f(64 * word + static_cast<std::uint32_t>(std::countr_zero(bits)));
}

}  // namespace sq
