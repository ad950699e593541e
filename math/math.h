#pragma once
// The shared math types and helpers: Vec2, Vec3, Vec4, Quat, Mat4, Color4, Clamp01, Lerp.

#include "math/color.h"
#include "math/mat4.h"
#include "math/quat.h"
#include "math/ray.h"
#include "math/scalar.h"
#include "math/vec.h"
