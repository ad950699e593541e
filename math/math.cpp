/*
 * Builds and converts rotations and 4x4 transforms without shared state. Angles, axes or
 * directions become unit quaternions, Mat4::Rotate expands a quaternion into a matrix, and
 * FromRotationMatrix goes the other way for LookRotation. The factories that take directions
 * normalize them first and read an exactly zero result as "no usable direction". Rotating a
 * vector, Rotate, Slerp and the comparisons use quaternions as given, so those must already have
 * unit length.
 */
#include <cmath>

#include "math/mat4.h"
#include "math/quat.h"

namespace sq {

// The quaternion holds half the angle: 90 degrees about +y gives (0, 0.7071, 0, 0.7071).
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  const Vec3 n = axis.Normalized();
  // Comparing with exact zero works because Normalized() returns the zero vector itself for a too
  // short axis.
  if (n.SqrMagnitude() == 0.0f) return Identity();
  const float half = degrees * kDeg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float x, float y, float z) {
  const float hx = x * kDeg2Rad * 0.5f, hy = y * kDeg2Rad * 0.5f, hz = z * kDeg2Rad * 0.5f;
  const Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
  const Quat qy{0, std::sin(hy), 0, std::cos(hy)};
  const Quat qz{0, 0, std::sin(hz), std::cos(hz)};
  // The right-hand factor acts first, so this is z, then x, then y. EulerAngles() reads matrix
  // entries that match only this order.
  return qy * qx * qz;
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  const Vec3 f = from.Normalized();
  const Vec3 t = to.Normalized();
  if (f.SqrMagnitude() == 0.0f || t.SqrMagnitude() == 0.0f) return Identity();
  const float d = Dot(f, t);
  // Directions less than about 0.08 degrees apart count as equal.
  if (d >= 1.0f - 1e-6f) return Identity();
  // For opposite directions s below would approach zero and the cross product would give no axis,
  // so any perpendicular axis serves for the half turn. Crossing with Right fails when f lies
  // along x; Up is then perpendicular to it.
  if (d <= -1.0f + 1e-6f) {
    Vec3 axis = Cross(f, Vec3::Right());
    if (axis.SqrMagnitude() < 1e-6f) axis = Cross(f, Vec3::Up());
    return AngleAxis(180.0f, axis);
  }
  // With d = cos(angle), s is 2 * cos(angle / 2) and c has length sin(angle), so c / s has length
  // sin(angle / 2) and no trigonometric call is needed. From +x to +y: d = 0, s = 1.414, c = (0,
  // 0, 1), giving (0, 0, 0.7071, 0.7071).
  const Vec3 c = Cross(f, t);
  const float s = std::sqrt((1.0f + d) * 2.0f);
  return Quat{c.x / s, c.y / s, c.z / s, s * 0.5f}.Normalized();
}

namespace {

// Expects a pure rotation, without scale, in the upper 3x3 part. Each branch takes a component
// known to be large from the diagonal, makes s four times it, and divides by s to get the others;
// a fixed choice of w would divide by zero at half turns. A half turn about x has diagonal (1, -1,
// -1) and trace -1, so the second branch gets s = 4 and x = 1.
Quat FromRotationMatrix(const Mat4& r) {
  const float m00 = r.m[0][0], m11 = r.m[1][1], m22 = r.m[2][2];
  const float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(r.m[2][1] - r.m[1][2]) / s, (r.m[0][2] - r.m[2][0]) / s, (r.m[1][0] - r.m[0][1]) / s,
         0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (r.m[0][1] + r.m[1][0]) / s, (r.m[0][2] + r.m[2][0]) / s,
         (r.m[2][1] - r.m[1][2]) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(r.m[0][1] + r.m[1][0]) / s, 0.25f * s, (r.m[1][2] + r.m[2][1]) / s,
         (r.m[0][2] - r.m[2][0]) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(r.m[0][2] + r.m[2][0]) / s, (r.m[1][2] + r.m[2][1]) / s, 0.25f * s,
         (r.m[1][0] - r.m[0][1]) / s};
  }
  return q.Normalized();
}

}  // namespace

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  const Vec3 z = forward.Normalized();
  if (z.SqrMagnitude() == 0.0f) return Identity();
  Vec3 x = Cross(up, z).Normalized();
  // An up hint that is zero or parallel to forward leaves no side axis, so Right stands in for it,
  // and Up when forward itself lies along x. One of the two is bound to work.
  if (x.SqrMagnitude() == 0.0f) x = Cross(Vec3::Right(), z).Normalized();
  if (x.SqrMagnitude() == 0.0f) x = Cross(Vec3::Up(), z).Normalized();
  // The operand order keeps x, y, z a proper rotation basis; swapping it would give a mirror,
  // which no quaternion can represent. The axes go into the columns because column i is where the
  // rotation sends axis i.
  const Vec3 y = Cross(z, x);
  Mat4 r = Mat4::Identity();
  for (int i = 0; i < 3; ++i) {
    r.m[i][0] = x[i];
    r.m[i][1] = y[i];
    r.m[i][2] = z[i];
  }
  return FromRotationMatrix(r);
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  float d = Dot(a, b);
  // b and -b are the same rotation; flipping the sign when the dot product is negative takes the
  // shorter way round.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal inputs would divide by a sine close to zero, so they are blended linearly and
  // brought back to unit length.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .Normalized();
  }
  const float theta = std::acos(d);
  // The weights run from (1, 0) at t = 0 to (0, 1) at t = 1. With d = 0 and t = 0.5 both are
  // 0.7071, which keeps unit length.
  const float sa = std::sin((1.0f - t) * theta) / std::sin(theta);
  const float sb = std::sin(t * theta) / std::sin(theta);
  return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}

// Expands q * v * q.Inverse() into two cross products, which holds only for a unit quaternion.
Vec3 Quat::operator*(Vec3 v) const {
  const Vec3 u{x, y, z};
  const Vec3 t = Cross(u, v) * 2.0f;
  return v + t * w + Cross(u, t);
}

Quat Quat::Normalized() const {
  const float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n <= 1e-12f) return Identity();
  return {x / n, y / n, z / n, w / n};
}

Vec3 Quat::EulerAngles() const {
  // The matrix entries are formed in double: near x = +-90 degrees asin is steep, and float
  // rounding of R[1][2] alone would cost hundredths of a degree.
  // Dividing by the squared norm reads a quaternion that float rounding left slightly off unit
  // length as the rotation it stands for.
  const double qx = x, qy = y, qz = z, qw = w;
  const double n2 = qx * qx + qy * qy + qz * qz + qw * qw;
  // An all-zero quaternion gets k = 0, which turns the entries below into those of the identity
  // matrix.
  const double k = n2 > 0 ? 2.0 / n2 : 0.0;
  const double r12 = k * (qy * qz - qw * qx);
  // r12 is -sin(x). Rounding can carry it just past 1, where asin would return NaN, hence the
  // clamp.
  const double ex = std::asin(std::clamp(-r12, -1.0, 1.0));
  double ey, ez;
  // Both atan2 calls have arguments scaled by cos(x), which vanishes at +-90 degrees. Within about
  // 0.03 degrees of that, only a combination of y and z can be recovered: Euler(90, 0, 30) reads
  // back as (90, 330, 0).
  if (std::abs(r12) < 0.9999999) {
    ey = std::atan2(k * (qx * qz + qw * qy), 1 - k * (qx * qx + qy * qy));
    ez = std::atan2(k * (qx * qy + qw * qz), 1 - k * (qx * qx + qz * qz));
  } else {  // gimbal lock: z folds into y
    ey = std::atan2(-k * (qx * qz - qw * qy), 1 - k * (qy * qy + qz * qz));
    ez = 0.0;
  }
  constexpr double kToDeg = 180.0 / std::numbers::pi;
  // Wrapping comes after the narrowing to float, so rounding in that step cannot leave a result of
  // 360.
  return {WrapDegrees360(static_cast<float>(ex * kToDeg)),
          WrapDegrees360(static_cast<float>(ey * kToDeg)),
          WrapDegrees360(static_cast<float>(ez * kToDeg))};
}

Mat4 Quat::ToMatrix() const { return Mat4::Rotate(*this); }

bool Quat::operator==(Quat o) const { return std::abs(Dot(*this, o)) > 1.0f - 1e-6f; }

float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float Angle(Quat a, Quat b) {
  // Capping at 1 keeps acos in its domain. Near 1 acos is so steep that a single float step
  // already means about 0.04 degrees, so anything within the tolerance of operator== reports
  // exactly 0.
  const float d = std::min(std::abs(Dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Mat4 Mat4::FromRows(Vec4 r0, Vec4 r1, Vec4 r2, Vec4 r3) {
  Mat4 r;
  r.m[0] = {r0.x, r0.y, r0.z, r0.w};
  r.m[1] = {r1.x, r1.y, r1.z, r1.w};
  r.m[2] = {r2.x, r2.y, r2.z, r2.w};
  r.m[3] = {r3.x, r3.y, r3.z, r3.w};
  return r;
}

Mat4 Mat4::Translate(Vec3 t) {
  Mat4 r = Identity();
  r.m[0][3] = t.x;
  r.m[1][3] = t.y;
  r.m[2][3] = t.z;
  return r;
}

Mat4 Mat4::Scale(Vec3 s) {
  Mat4 r;
  r.m[0][0] = s.x;
  r.m[1][1] = s.y;
  r.m[2][2] = s.z;
  r.m[3][3] = 1;
  return r;
}

// Column i is axis i rotated by q. There is no division by the norm here, so a quaternion off unit
// length yields a matrix that is not a pure rotation.
Mat4 Mat4::Rotate(Quat q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Mat4 r = Identity();
  r.m[0][0] = 1 - 2 * (y * y + z * z);
  r.m[0][1] = 2 * (x * y - w * z);
  r.m[0][2] = 2 * (x * z + w * y);
  r.m[1][0] = 2 * (x * y + w * z);
  r.m[1][1] = 1 - 2 * (x * x + z * z);
  r.m[1][2] = 2 * (y * z - w * x);
  r.m[2][0] = 2 * (x * z - w * y);
  r.m[2][1] = 2 * (y * z + w * x);
  r.m[2][2] = 1 - 2 * (x * x + y * y);
  return r;
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = Rotate(q);
  // Scaling the columns equals multiplying by Scale(s) on the right, so scale acts before
  // rotation, without two full matrix products.
  for (int i = 0; i < 3; ++i) {
    r.m[i][0] *= s.x;
    r.m[i][1] *= s.y;
    r.m[i][2] *= s.z;
  }
  r.m[0][3] = t.x;
  r.m[1][3] = t.y;
  r.m[2][3] = t.z;
  return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
  const float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
  Mat4 r;
  r.m[0][0] = f / aspect;
  r.m[1][1] = f;
  // Row 3 copies view z into w, and these two terms map near to -1 and far to 1 after the divide.
  // With near 1 and far 3 they are 2 and -3: z = 1 gives -1 / 1 and z = 3 gives 3 / 3. The planes
  // must differ.
  r.m[2][2] = (farPlane + nearPlane) / (farPlane - nearPlane);
  r.m[2][3] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
  r.m[3][2] = 1.0f;
  return r;
}

Mat4 Mat4::Orthographic(float halfHeight, float aspect, float nearPlane, float farPlane) {
  Mat4 r;
  r.m[0][0] = 1.0f / (halfHeight * aspect);
  r.m[1][1] = 1.0f / halfHeight;
  // Depth is linear here because w stays 1: near 1 and far 3 give 1 and -2, so z = 1 maps to -1
  // and z = 3 to 1.
  r.m[2][2] = 2.0f / (farPlane - nearPlane);
  r.m[2][3] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  r.m[3][3] = 1.0f;
  return r;
}

// The product applies o first, then this matrix.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] +
                  m[i][3] * o.m[3][j];
  return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
          m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w};
}

Vec3 Mat4::MultiplyPointProjective(Vec3 p) const {
  const Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
  // A point with w = 0 has no finite image; it comes back as the zero vector instead of
  // infinities.
  const float inv = r.w != 0.0f ? 1.0f / r.w : 0.0f;
  return {r.x * inv, r.y * inv, r.z * inv};
}

Mat4 Mat4::Transposed() const {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
  return r;
}

// Divides the adjugate by the determinant. Both arrays are flat and row by row, so a[4 * r + c] is
// m[r][c]; inv is filled with the cofactors already transposed, which is why det pairs the first
// row of a with inv[0], inv[4], inv[8] and inv[12].
Mat4 Mat4::Inverse() const {
  const float* a = &m[0][0];
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
           a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
           a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
           a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
           a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
            a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
           a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
           a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
            a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
            a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
           a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
           a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
            a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
            a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // The test is exact on purpose of scale: a uniform scale of 0.001 has a determinant near 1e-9
  // and is still invertible, so a tolerance here would reject it.
  if (det == 0.0f) return r;
  const float k = 1.0f / det;
  for (int i = 0; i < 16; ++i) (&r.m[0][0])[i] = inv[i] * k;
  return r;
}

std::ostream& operator<<(std::ostream& os, const Mat4& m) {
  os << "Mat4[";
  for (int i = 0; i < 4; ++i) os << (i ? "; " : "") << m.Row(i);
  return os << "]";
}

}  // namespace sq
