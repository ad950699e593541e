#pragma once
// Random numbers: uniform floats, integer ranges and directions.
//
//   int index = sq::Random::Default().Range(0, static_cast<int>(tiles.size()));
//   sq::Vec3 u = sq::Random::Default().OnUnitSphere();
//
// The generator is our own (xoshiro128** seeded through splitmix64) and so are the
// distributions, so one seed gives the same sequence on every platform and standard library.
// An instance is not thread-safe; the process-wide Default() generator belongs to the main
// thread. Jobs that need random numbers keep their own instance.

#include <cstdint>

#include "math/vec.h"

namespace sq {

class Random {
 public:
  // Seeded from the operating system's entropy source.
  Random();
  explicit Random(std::uint64_t seed);

  // Restarts the sequence: the same seed always gives the same numbers.
  void Seed(std::uint64_t seed);

  // The next raw 32 random bits.
  std::uint32_t NextU32();

  // Uniform in [0, 1], both ends included.
  float Value();

  // Uniform integer in [minInclusive, maxExclusive), the form used to pick an index.
  // Returns minInclusive when the range is empty (maxExclusive <= minInclusive).
  int Range(int minInclusive, int maxExclusive);

  // Uniform in [min, max]; the arguments may come in either order.
  float Range(float min, float max);

  // A direction uniformly distributed over the unit sphere (length 1 within rounding).
  Vec3 OnUnitSphere();

  // A point uniformly distributed inside the ball of radius 1.
  Vec3 InsideUnitSphere();

  // The process-wide generator, seeded from the operating system at first use; tests seed it
  // for repeatable runs. Main thread only.
  static Random& Default();

 private:
  std::uint32_t s_[4];
};

}  // namespace sq
