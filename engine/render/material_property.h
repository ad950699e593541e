#pragma once
// The value of one named material property.

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "math/math.h"

namespace sq {

class Texture;

using MaterialValue = std::variant<float, Vec4, Color4, Mat4, std::shared_ptr<const Texture>>;

// Properties by exact name ("_Color", "_MainTex"...), ordered by name.
using MaterialProperties = std::map<std::string, MaterialValue, std::less<>>;

}  // namespace sq
