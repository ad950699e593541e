/*
 * Tests the generator with fixed seeds, so a run gives the same verdict every time despite its
 * statistical bounds. Exact properties, such as replay and range ends, are checked draw by draw,
 * while uniformity is judged from counts over many draws. Changing the generator, or how many raw
 * numbers a method takes, shifts the sequences and puts the tolerances to new samples.
 */
#include "engine/random/random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace sq {
namespace {

TEST(Random, SameSeedSameSequenceAndSeedRestarts) {
  Random a(42), b(42), c(43);
  std::vector<std::uint32_t> first;
  bool differs = false;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t x = a.NextU32();
    first.push_back(x);
    EXPECT_EQ(x, b.NextU32());
    // Two seeds may agree on a single output by chance, so the difference is gathered over all 64
    // draws.
    differs |= x != c.NextU32();
  }
  EXPECT_TRUE(differs);
  // By now the generator has moved on 64 steps, so the replay matches only if Seed replaces the
  // whole state.
  a.Seed(42);
  for (std::uint32_t x : first) EXPECT_EQ(x, a.NextU32());
}

TEST(Random, ValueStaysInUnitIntervalAndIsUniform) {
  Random r(7);
  constexpr int kDraws = 100000;
  std::array<int, 10> buckets{};
  for (int i = 0; i < kDraws; ++i) {
    const float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    // Value can return exactly 1, which would give index 10; min folds it into the last bucket. A
    // value of 0.37 goes to bucket 3.
    ++buckets[std::min(9, static_cast<int>(v * 10))];
  }
  // Each bucket expects 10000 hits, give or take 1000, about ten standard deviations.
  for (int count : buckets) EXPECT_NEAR(count, kDraws / 10, kDraws / 100);
}

struct IntRangeCase {
  int min, max;
  int expectLo, expectHi;  // every result lies in [expectLo, expectHi]
};

class RandomIntRange : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(RandomIntRange, StaysInsideAndReachesBothEnds) {
  const IntRangeCase c = GetParam();
  Random r(11);
  bool sawLo = false, sawHi = false;
  for (int i = 0; i < 5000; ++i) {
    const int v = r.Range(c.min, c.max);
    ASSERT_GE(v, c.expectLo);
    ASSERT_LE(v, c.expectHi);
    sawLo |= v == c.expectLo;
    sawHi |= v == c.expectHi;
  }
  // The subtraction is widened because the full int range overflows an int. Both ends are demanded
  // of narrow ranges only, since 5000 draws cannot be expected to hit two given values among
  // billions.
  if (static_cast<long long>(c.expectHi) - c.expectLo < 100) {
    EXPECT_TRUE(sawLo);
    EXPECT_TRUE(sawHi);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomIntRange,
                         ::testing::Values(IntRangeCase{0, 1, 0, 0},  // one element: always the min
                                           IntRangeCase{0, 4, 0, 3},  // the max is excluded
                                           IntRangeCase{-3, 3, -3, 2},  // negative ranges
                                           IntRangeCase{5, 5, 5, 5},    // empty range gives the min
                                           IntRangeCase{5, 3, 5,
                                                        5},  // reversed range gives the min
                                           IntRangeCase{INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1}));

TEST(Random, IntRangeIsUnbiased) {
  // Chi-square over six values; 99.9% critical value for 5 degrees of freedom is 20.5.
  Random r(3);
  constexpr int kDraws = 60000;
  std::array<int, 6> counts{};
  for (int i = 0; i < kDraws; ++i) ++counts[r.Range(0, 6)];
  double chi2 = 0;
  // Each value expects 10000 draws; a count of 10100 adds 100 * 100 / 10000 = 1 to the sum.
  for (int n : counts) chi2 += (n - kDraws / 6.0) * (n - kDraws / 6.0) / (kDraws / 6.0);
  EXPECT_LT(chi2, 20.5);
}

TEST(Random, FloatRangeAcceptsEitherOrder) {
  Random r(5);
  for (int i = 0; i < 1000; ++i) {
    const float a = r.Range(-2.0f, 3.0f);
    const float b = r.Range(3.0f, -2.0f);
    EXPECT_GE(a, -2.0f);
    EXPECT_LE(a, 3.0f);
    EXPECT_GE(b, -2.0f);
    EXPECT_LE(b, 3.0f);
  }
  EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, OnUnitSphereHasUnitLengthAndCoversEveryOctant) {
  Random r(9);
  constexpr int kDraws = 80000;
  std::array<int, 8> octants{};
  Vec3 sum;
  for (int i = 0; i < kDraws; ++i) {
    const Vec3 u = r.OnUnitSphere();
    ASSERT_NEAR(u.Magnitude(), 1.0f, 1e-5f);
    // The three signs form a bit index: x and z positive with y negative gives 1 + 4 = 5.
    ++octants[(u.x > 0 ? 1 : 0) + (u.y > 0 ? 2 : 0) + (u.z > 0 ? 4 : 0)];
    sum += u;
  }
  for (int n : octants) EXPECT_NEAR(n, kDraws / 8, kDraws / 80);
  EXPECT_LT((sum / kDraws).Magnitude(), 0.02f);
}

TEST(Random, InsideUnitSphereFillsTheBallEvenly) {
  // A uniform ball holds 1/8 of its points within half the radius.
  Random r(13);
  constexpr int kDraws = 40000;
  int inner = 0;
  for (int i = 0; i < kDraws; ++i) {
    const Vec3 p = r.InsideUnitSphere();
    ASSERT_LE(p.SqrMagnitude(), 1.0f);
    // 0.25 is half the radius squared. About 5000 of the 40000 points belong here; picking the
    // radius uniformly would instead put about 20000 here.
    inner += p.SqrMagnitude() <= 0.25f ? 1 : 0;
  }
  EXPECT_NEAR(inner, kDraws / 8, kDraws / 100);
}

TEST(Random, DefaultIsOneSeedableGenerator) {
  Random& d = Random::Default();
  EXPECT_EQ(&d, &Random::Default());
  d.Seed(99);
  const float first = d.Value();
  Random::Default().Seed(99);
  EXPECT_EQ(first, Random::Default().Value());
}

}  // namespace
}  // namespace sq
