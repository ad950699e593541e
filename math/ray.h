#pragma once
// Ray: an origin and a unit direction.

#include "math/vec.h"

namespace sq {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length

  Ray() = default;
  Ray(Vec3 o, Vec3 d) : origin(o), direction(d.Normalized()) {}
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace sq
