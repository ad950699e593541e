#pragma once
// Four floats worked on together, for loops that do the same steps for four items at a time.
//
// Every operation is the single IEEE operation a float would get on its own (no fused or
// reordered arithmetic, comparisons with the same answers for NaN), so a lane ends with exactly
// the bits the same steps give one item at a time. SSE2 where the target has it, four plain
// floats elsewhere.

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sq {

#if defined(__SSE2__)

// Per lane true or false, from a comparison.
struct LaneMask {
  __m128 v;
  friend LaneMask operator|(LaneMask a, LaneMask b) { return {_mm_or_ps(a.v, b.v)}; }
  friend LaneMask operator&(LaneMask a, LaneMask b) { return {_mm_and_ps(a.v, b.v)}; }
  // Bit i set where lane i is true.
  int Bits() const { return _mm_movemask_ps(v); }
};

struct Lanes {
  __m128 v;
  static Lanes Of(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
  static Lanes All(float a) { return {_mm_set1_ps(a)}; }
  friend Lanes operator+(Lanes a, Lanes b) { return {_mm_add_ps(a.v, b.v)}; }
  friend Lanes operator-(Lanes a, Lanes b) { return {_mm_sub_ps(a.v, b.v)}; }
  friend Lanes operator*(Lanes a, Lanes b) { return {_mm_mul_ps(a.v, b.v)}; }
  friend Lanes operator/(Lanes a, Lanes b) { return {_mm_div_ps(a.v, b.v)}; }
  Lanes operator-() const { return {_mm_xor_ps(v, _mm_set1_ps(-0.0f))}; }
  friend Lanes Sqrt(Lanes a) { return {_mm_sqrt_ps(a.v)}; }
  friend Lanes Abs(Lanes a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }
  // std::clamp's answers, a NaN included: hi < x ? hi : x, then x < lo ? lo : x.
  friend Lanes Clamp(Lanes x, float lo, float hi) {
    return {_mm_max_ps(_mm_set1_ps(lo), _mm_min_ps(_mm_set1_ps(hi), x.v))};
  }
  friend LaneMask operator<(Lanes a, Lanes b) { return {_mm_cmplt_ps(a.v, b.v)}; }
  friend LaneMask operator>(Lanes a, Lanes b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
  // !(a > b), true for a NaN.
  friend LaneMask NotGreater(Lanes a, Lanes b) { return {_mm_cmpngt_ps(a.v, b.v)}; }
  // Per lane: a where the mask is true, else b.
  friend Lanes Select(LaneMask m, Lanes a, Lanes b) {
    return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))};
  }
  float operator[](int i) const {
    alignas(16) float f[4];
    Store(f);
    return f[i];
  }
  // The four lanes into out[0..4) (16-byte aligned).
  void Store(float* out) const { _mm_store_ps(out, v); }
  // The same at any address.
  void StoreUnaligned(float* out) const { _mm_storeu_ps(out, v); }
  // The four floats at p (any alignment).
  static Lanes LoadUnaligned(const float* p) { return {_mm_loadu_ps(p)}; }
  // Rows to columns: afterwards a holds the first lane of each of the four, b the second, and
  // so on.
  friend void Transpose(Lanes& a, Lanes& b, Lanes& c, Lanes& d) {
    _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v);
  }
};

#else

struct LaneMask {
  bool v[4];
  friend LaneMask operator|(LaneMask a, LaneMask b) {
    return {{a.v[0] || b.v[0], a.v[1] || b.v[1], a.v[2] || b.v[2], a.v[3] || b.v[3]}};
  }
  friend LaneMask operator&(LaneMask a, LaneMask b) {
    return {{a.v[0] && b.v[0], a.v[1] && b.v[1], a.v[2] && b.v[2], a.v[3] && b.v[3]}};
  }
  int Bits() const { return int{v[0]} | int{v[1]} << 1 | int{v[2]} << 2 | int{v[3]} << 3; }
};

struct Lanes {
  float v[4];
  template <typename F>
  static Lanes Each(F f) {
    return {{f(0), f(1), f(2), f(3)}};
  }
  template <typename F>
  static LaneMask Test(F f) {
    return {{f(0), f(1), f(2), f(3)}};
  }
  static Lanes Of(float a, float b, float c, float d) { return {{a, b, c, d}}; }
  static Lanes All(float a) { return {{a, a, a, a}}; }
  friend Lanes operator+(Lanes a, Lanes b) {
    return Each([&](int i) { return a.v[i] + b.v[i]; });
  }
  friend Lanes operator-(Lanes a, Lanes b) {
    return Each([&](int i) { return a.v[i] - b.v[i]; });
  }
  friend Lanes operator*(Lanes a, Lanes b) {
    return Each([&](int i) { return a.v[i] * b.v[i]; });
  }
  friend Lanes operator/(Lanes a, Lanes b) {
    return Each([&](int i) { return a.v[i] / b.v[i]; });
  }
  Lanes operator-() const {
    return Each([&](int i) { return -v[i]; });
  }
  friend Lanes Sqrt(Lanes a) {
    return Each([&](int i) { return std::sqrt(a.v[i]); });
  }
  friend Lanes Abs(Lanes a) {
    return Each([&](int i) { return std::fabs(a.v[i]); });
  }
  friend Lanes Clamp(Lanes x, float lo, float hi) {
    return Each([&](int i) { return std::clamp(x.v[i], lo, hi); });
  }
  friend LaneMask operator<(Lanes a, Lanes b) {
    return Test([&](int i) { return a.v[i] < b.v[i]; });
  }
  friend LaneMask operator>(Lanes a, Lanes b) {
    return Test([&](int i) { return a.v[i] > b.v[i]; });
  }
  friend LaneMask NotGreater(Lanes a, Lanes b) {
    return Test([&](int i) { return !(a.v[i] > b.v[i]); });
  }
  friend Lanes Select(LaneMask m, Lanes a, Lanes b) {
    return Each([&](int i) { return m.v[i] ? a.v[i] : b.v[i]; });
  }
  float operator[](int i) const { return v[i]; }
  void Store(float* out) const { std::copy(v, v + 4, out); }
  void StoreUnaligned(float* out) const { std::copy(v, v + 4, out); }
  static Lanes LoadUnaligned(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
  friend void Transpose(Lanes& a, Lanes& b, Lanes& c, Lanes& d) {
    Lanes* rows[4] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) std::swap(rows[i]->v[j], rows[j]->v[i]);
  }
};

#endif

// Four rows of four floats, each read from its own address (any alignment, the 16 bytes there
// holding four floats), as four lanes: lane l of out[k] is float k of row l.
inline void Transpose(const void* r0, const void* r1, const void* r2, const void* r3,
                      Lanes (&out)[4]) {
  out[0] = Lanes::LoadUnaligned(static_cast<const float*>(r0));
  out[1] = Lanes::LoadUnaligned(static_cast<const float*>(r1));
  out[2] = Lanes::LoadUnaligned(static_cast<const float*>(r2));
  out[3] = Lanes::LoadUnaligned(static_cast<const float*>(r3));
  Transpose(out[0], out[1], out[2], out[3]);
}

// Four points, one a lane.
struct Vec3Lanes {
  Lanes x, y, z;
  static Vec3Lanes All(float x, float y, float z) {
    return {Lanes::All(x), Lanes::All(y), Lanes::All(z)};
  }
  friend Vec3Lanes operator+(Vec3Lanes a, Vec3Lanes b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3Lanes operator-(Vec3Lanes a, Vec3Lanes b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  // Each point scaled by its lane of s, as a Vec3 times a float.
  friend Vec3Lanes operator*(Vec3Lanes a, Lanes s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3Lanes operator/(Vec3Lanes a, Lanes s) { return {a.x / s, a.y / s, a.z / s}; }
  friend Vec3Lanes Select(LaneMask m, Vec3Lanes a, Vec3Lanes b) {
    return {Select(m, a.x, b.x), Select(m, a.y, b.y), Select(m, a.z, b.z)};
  }
  Vec3Lanes operator-() const { return {-x, -y, -z}; }
  Lanes SqrMagnitude() const { return x * x + y * y + z * z; }
  Lanes Magnitude() const { return Sqrt(SqrMagnitude()); }
};

inline Lanes Dot(Vec3Lanes a, Vec3Lanes b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3Lanes Cross(Vec3Lanes a, Vec3Lanes b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace sq
