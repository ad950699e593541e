#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "math/lanes.h"
#include "math/math.h"

namespace sq {
namespace {

TEST(Vec3, EqualityIsBySquaredDistance) {
  EXPECT_TRUE((Vec3{1, 2, 3} == Vec3{1, 2, 3.000009f}));   // 8.1e-11 < 1e-10
  EXPECT_FALSE((Vec3{1, 2, 3} == Vec3{1, 2, 3.00002f}));   // 4e-10
}

TEST(Vec3, NormalizeOfTinyVectorIsZero) {
  struct Case { Vec3 v; Vec3 expected; };
  const Case cases[] = {
      {{3, 0, 4}, {0.6f, 0, 0.8f}},
      {{1e-5f, 0, 0}, {0, 0, 0}},   // exactly the threshold
      {{0, 0, 0}, {0, 0, 0}},
      {{2e-5f, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.Normalized(), c.expected) << c.v;
}

TEST(Scalar, Clamp01AndLerp) {
  EXPECT_EQ(Clamp01(-1), 0);
  EXPECT_EQ(Clamp01(2), 1);
  EXPECT_EQ(Lerp(2, 4, 0.5f), 3);
  EXPECT_EQ(Lerp(2, 4, 7), 4);
  EXPECT_EQ(Lerp(2, 4, -7), 2);
}

TEST(Quat, EulerAppliesZThenXThenY) {
  // Rotating +x by z=90 gives +y; then x=90 takes +y to +z; then y=90 takes +z to +x.
  const Quat q = Quat::Euler(90, 90, 90);
  EXPECT_EQ((q * Vec3{1, 0, 0}), (Vec3{1, 0, 0}));
  EXPECT_EQ((Quat::Euler(0, 0, 90) * Vec3{1, 0, 0}), (Vec3{0, 1, 0}));
  EXPECT_EQ((Quat::Euler(90, 0, 0) * Vec3{0, 1, 0}), (Vec3{0, 0, 1}));
  EXPECT_EQ((Quat::Euler(0, 90, 0) * Vec3{0, 0, 1}), (Vec3{1, 0, 0}));
}

struct EulerCase {
  Vec3 in;
  Vec3 readBack;
};

class EulerReadBack : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerReadBack, ReadsBackInZeroTo360) {
  const EulerCase c = GetParam();
  const Vec3 e = Quat::Euler(c.in).EulerAngles();
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(e[i], 0.0f);
    EXPECT_LT(e[i], 360.0f);
  }
  EXPECT_NEAR(e.x, c.readBack.x, 2e-3f) << c.in;
  EXPECT_NEAR(e.y, c.readBack.y, 2e-3f) << c.in;
  EXPECT_NEAR(e.z, c.readBack.z, 2e-3f) << c.in;
  // Whatever the angles, they name the same rotation.
  EXPECT_LT(Angle(Quat::Euler(e), Quat::Euler(c.in)), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EulerReadBack,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                      EulerCase{{-10, 0, 0}, {350, 0, 0}}, EulerCase{{0, -45, 0}, {0, 315, 0}},
                      EulerCase{{0, 0, -1}, {0, 0, 359}}, EulerCase{{0, 370, 0}, {0, 10, 0}},
                      EulerCase{{0, 725, -370}, {0, 5, 350}},
                      // x beyond 90 reads back as 180 - x with y and z turned half round
                      EulerCase{{100, 0, 0}, {80, 180, 180}},
                      EulerCase{{89.5f, 10, 20}, {89.5f, 10, 20}},
                      EulerCase{{-89.5f, 10, 20}, {270.5f, 10, 20}},
                      // at the singularity z folds into y
                      EulerCase{{90, 30, 0}, {90, 30, 0}}, EulerCase{{90, 0, 30}, {90, 330, 0}},
                      EulerCase{{-90, 0, 30}, {270, 30, 0}}));

TEST(Quat, FromToRotation) {
  struct Case { Vec3 from, to; };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 2}, {0, 3, 3}}, {{1, 2, 3}, {-3, 1, 0.5f}},
      {{1, 0, 0}, {-1, 0, 0}},  // opposite: any half turn
      {{0, 1, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    const Quat q = Quat::FromToRotation(c.from, c.to);
    EXPECT_EQ(q * c.from.Normalized(), c.to.Normalized()) << c.from << " -> " << c.to;
  }
  // Shortest: the axis is perpendicular to both directions.
  const Quat q = Quat::FromToRotation({1, 0, 0}, {0, 1, 0});
  EXPECT_NEAR(q.x, 0, 1e-6f);
  EXPECT_NEAR(q.y, 0, 1e-6f);
  // A direction of length 1e-5 or less gives the identity.
  EXPECT_EQ(Quat::FromToRotation({1e-5f, 0, 0}, {0, 1, 0}), Quat::Identity());
  EXPECT_EQ(Quat::FromToRotation({1, 0, 0}, {0, 0, 0}), Quat::Identity());
}

TEST(Quat, LookRotationPointsForward) {
  const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {0, 1, 0}};
  for (Vec3 d : dirs) EXPECT_EQ(Quat::LookRotation(d) * Vec3::Forward(), d.Normalized()) << d;
}

TEST(Mat4, TrsInverseAndTranspose) {
  const Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 3, 4});
  const Vec3 p{0.5f, -1, 2};
  EXPECT_EQ(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p);
  EXPECT_EQ(m.MultiplyPoint(p), (Vec3{1, 2, 3} + Quat::Euler(10, 20, 30) * Vec3{1, -3, 8}));
  EXPECT_EQ(m.MultiplyVector(p), (Quat::Euler(10, 20, 30) * Vec3{1, -3, 8}));
  // A pure rotation's inverse is its transpose.
  const Mat4 r = Mat4::Rotate(Quat::Euler(40, 50, 60));
  const Mat4 a = r.Transposed() * r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a(i, j), i == j ? 1 : 0, 1e-6f);
  EXPECT_EQ(Mat4::Zero().Inverse(), Mat4::Zero());
}

TEST(Mat4, PerspectiveLooksAlongPlusZ) {
  const Mat4 p = Mat4::Perspective(60, 1, 0.1f, 100);
  EXPECT_NEAR(p.MultiplyPointProjective({0, 0, 0.1f}).z, -1, 1e-5f);
  EXPECT_NEAR(p.MultiplyPointProjective({0, 0, 100}).z, 1, 1e-5f);
  const float edge = std::tan(30 * kDeg2Rad) * 10;
  EXPECT_NEAR(p.MultiplyPointProjective({0, edge, 10}).y, 1, 1e-5f);
}


// Each lane must give what the same float operation gives alone, to the bit: NaN, infinities,
// signed zeros and the clamp's bounds included.
TEST(Lanes, EveryLaneGivesTheBitsOfTheOperationOnOneFloat) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.3f, -2.5f, 1e-30f, 3e38f, inf, -inf, nan};
  const auto same = [](float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
  };
  for (const float a : values)
    for (const float b : values) {
      // The pair in lane 2, other values around it.
      const Lanes x = Lanes::Of(7.0f, -7.0f, a, 0.5f), y = Lanes::Of(2.0f, 3.0f, b, -0.5f);
      const int lane = 2, bit = 1 << lane;
      SCOPED_TRACE(testing::Message() << a << " and " << b);
      EXPECT_TRUE(same((x + y)[lane], a + b));
      EXPECT_TRUE(same((x - y)[lane], a - b));
      EXPECT_TRUE(same((x * y)[lane], a * b));
      EXPECT_TRUE(same((x / y)[lane], a / b));
      EXPECT_TRUE(same((-x)[lane], -a));
      EXPECT_TRUE(same(Sqrt(x)[lane], std::sqrt(a)));
      EXPECT_TRUE(same(Abs(x)[lane], std::fabs(a)));
      EXPECT_TRUE(same(Clamp(x, -1.0f, 1.0f)[lane], std::clamp(a, -1.0f, 1.0f)));
      EXPECT_EQ(((x < y).Bits() & bit) != 0, a < b);
      EXPECT_EQ(((x > y).Bits() & bit) != 0, a > b);
      EXPECT_EQ((NotGreater(x, y).Bits() & bit) != 0, !(a > b));
      EXPECT_EQ(((x < y) | (x > y)).Bits() & bit, (a < b || a > b) ? bit : 0);
      EXPECT_EQ(((x < y) & (x > y)).Bits(), 0);
      EXPECT_TRUE(same(Select(x < y, x, y)[lane], a < b ? a : b));
    }
  // The other lanes keep their own values.
  const Lanes x = Lanes::Of(7.0f, -7.0f, nan, 0.5f);
  EXPECT_EQ((x + Lanes::All(1.0f))[0], 8.0f);
  EXPECT_EQ((x + Lanes::All(1.0f))[1], -6.0f);
  EXPECT_EQ((x + Lanes::All(1.0f))[3], 1.5f);
}

// Rows read from any address, overlapping ones too, land lane by lane.
TEST(Lanes, TransposeTurnsFourRowsIntoFourLanes) {
  float data[20];
  for (int i = 0; i < 20; ++i) data[i] = static_cast<float>(i);
  const float* rows[4] = {data + 1, data + 3, data + 10, data + 16};  // odd, overlapping
  Lanes out[4];
  Transpose(rows[0], rows[1], rows[2], rows[3], out);
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l) EXPECT_EQ(out[k][l], rows[l][k]) << k << ", " << l;
}

}  // namespace
}  // namespace sq
