#pragma once
// Field codecs: how a C++ field type is read from a JSON value.
//
// Built in: bool; integers (whole JSON numbers in the type's range); float and double; strings;
// Vec2, Vec3, Vec4 ([x, y, ...]); Color4 ([r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa");
// Quat ([x, y, z] Euler degrees, or [x, y, z, w]); registered enums (by value name); lists
// (std::vector of any of these, JSON arrays); registered record types (JSON objects of their
// fields); Ref<T> to a component or Ref<SceneObject> inside the same template (a path string,
// "." for the template's root); AssetRef<T> to another asset (a path string under the assets
// root); designer-wired events (engine/assets/wired_event.h). null reads as "none" for
// references.
//
// A project type gets its own codec by specialising FieldCodec:
//
//   template <> struct sq::FieldCodec<Squeezer::SerializableFloat> {
//     static std::string TypeName() { return "a number"; }
//     static void Read(const nlohmann::json& j, Squeezer::SerializableFloat& out,
//                      sq::FieldReader& r) {
//       float v = 0;
//       sq::FieldCodec<float>::Read(j, v, r);
//       out.SetDefaultValue(v);
//     }
//   };

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/field_reader.h"
#include "engine/assets/type_info.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

// The primary template reads registered record types; other types need a specialisation.
template <typename T, typename Enable = void>
struct FieldCodec {
  static std::string TypeName() {
    const TypeInfo* t = TypeRegistry::Global().Find(std::type_index(typeid(T)));
    return t ? "a " + t->Name() + " (an object)" : ReadableTypeName(typeid(T));
  }
  static void Read(const nlohmann::json& j, T& out, FieldReader& r);
};

namespace detail {
// Reads the members of `j` into `object` (a registered record, settings or component type;
// nullptr for Check mode) by the fields of `type`; unknown members fail.
void ReadFields(const TypeInfo& type, void* object, const nlohmann::json& j, FieldReader& r);
double ReadNumber(const nlohmann::json& j, FieldReader& r);
void ReadFloats(const nlohmann::json& j, float* out, std::size_t count, std::string_view what,
                FieldReader& r);
std::string ReadPath(const nlohmann::json& j, FieldReader& r);  // "" for null
long long ReadEnum(const nlohmann::json& j, std::type_index type, FieldReader& r);
std::string EnumTypeName(std::type_index type);
}  // namespace detail

template <typename T, typename Enable>
void FieldCodec<T, Enable>::Read(const nlohmann::json& j, T& out, FieldReader& r) {
  const TypeInfo* t = TypeRegistry::Global().Find(std::type_index(typeid(T)));
  if (!t) r.Fail("the type " + ReadableTypeName(typeid(T)) + " has no registered fields");
  detail::ReadFields(*t, r.Checking() ? nullptr : &out, j, r);
}

template <>
struct FieldCodec<bool> {
  static std::string TypeName() { return "a bool"; }
  static void Read(const nlohmann::json& j, bool& out, FieldReader& r) {
    if (!j.is_boolean()) r.FailType(j, "a bool");
    out = j.get<bool>();
  }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::string TypeName() { return "an integer"; }
  static void Read(const nlohmann::json& j, T& out, FieldReader& r) {
    if (!j.is_number()) r.FailType(j, "an integer");
    const double v = j.get<double>();
    if (std::floor(v) != v) r.Fail("expected an integer, got " + j.dump());
    if (v < static_cast<double>(std::numeric_limits<T>::min()) ||
        v > static_cast<double>(std::numeric_limits<T>::max()))
      r.Fail(j.dump() + " is out of range");
    out = j.is_number_float()      ? static_cast<T>(v)
          : j.is_number_unsigned() ? static_cast<T>(j.get<unsigned long long>())
                                   : static_cast<T>(j.get<long long>());
  }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::string TypeName() { return "a number"; }
  static void Read(const nlohmann::json& j, T& out, FieldReader& r) {
    const double v = detail::ReadNumber(j, r);
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<T>::max())))
      r.Fail(j.dump() + " is out of range");
    out = static_cast<T>(v);
  }
};

template <>
struct FieldCodec<std::string> {
  static std::string TypeName() { return "a string"; }
  static void Read(const nlohmann::json& j, std::string& out, FieldReader& r) {
    if (!j.is_string()) r.FailType(j, "a string");
    out = j.get<std::string>();
  }
};

template <>
struct FieldCodec<Vec2> {
  static std::string TypeName() { return "a Vec2 ([x, y])"; }
  static void Read(const nlohmann::json& j, Vec2& out, FieldReader& r) {
    float v[2];
    detail::ReadFloats(j, v, 2, "an array of 2 numbers", r);
    out = {v[0], v[1]};
  }
};

template <>
struct FieldCodec<Vec3> {
  static std::string TypeName() { return "a Vec3 ([x, y, z])"; }
  static void Read(const nlohmann::json& j, Vec3& out, FieldReader& r) {
    float v[3];
    detail::ReadFloats(j, v, 3, "an array of 3 numbers", r);
    out = {v[0], v[1], v[2]};
  }
};

template <>
struct FieldCodec<Vec4> {
  static std::string TypeName() { return "a Vec4 ([x, y, z, w])"; }
  static void Read(const nlohmann::json& j, Vec4& out, FieldReader& r) {
    float v[4];
    detail::ReadFloats(j, v, 4, "an array of 4 numbers", r);
    out = {v[0], v[1], v[2], v[3]};
  }
};

template <>
struct FieldCodec<Color4> {
  static std::string TypeName() { return "a colour ([r, g, b, a] or \"#rrggbbaa\")"; }
  static void Read(const nlohmann::json& j, Color4& out, FieldReader& r);
};

template <>
struct FieldCodec<Quat> {
  static std::string TypeName() { return "a rotation ([x, y, z] degrees or [x, y, z, w])"; }
  static void Read(const nlohmann::json& j, Quat& out, FieldReader& r);
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string TypeName() { return "a " + detail::EnumTypeName(typeid(E)) + " name"; }
  static void Read(const nlohmann::json& j, E& out, FieldReader& r) {
    out = static_cast<E>(detail::ReadEnum(j, typeid(E), r));
  }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static std::string TypeName() { return "a list of " + FieldCodec<T>::TypeName(); }
  static void Read(const nlohmann::json& j, std::vector<T>& out, FieldReader& r) {
    if (!j.is_array()) r.FailType(j, "an array");
    std::vector<T> items(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      auto scope = r.Enter(i);
      FieldCodec<T>::Read(j[i], items[i], r);
    }
    out = std::move(items);
  }
};

// A component inside the same template: the first component of type T (or derived from it) on
// the object at the path.
template <typename T>
requires std::derived_from<T, Component>
struct FieldCodec<Ref<T>> {
  static std::string TypeName() { return "a path to an object with a " + NameOfT(); }
  static std::string NameOfT() {
    const TypeInfo* t = TypeRegistry::Global().Find(std::type_index(typeid(T)));
    return t ? t->Name() : ReadableTypeName(typeid(T));
  }
  static void Read(const nlohmann::json& j, Ref<T>& out, FieldReader& r) {
    const std::string path = detail::ReadPath(j, r);
    if (path.empty()) {
      out.Reset();
      return;
    }
    for (Component* c : r.ComponentsAt(path)) {
      if (auto* t = dynamic_cast<T*>(c)) {
        out = r.Checking() ? Ref<T>() : Ref<T>(t);
        return;
      }
    }
    r.Fail("the object '" + path + "' has no " + NameOfT());
  }
};

template <>
struct FieldCodec<Ref<SceneObject>> {
  static std::string TypeName() { return "a path to an object"; }
  static void Read(const nlohmann::json& j, Ref<SceneObject>& out, FieldReader& r) {
    const std::string path = detail::ReadPath(j, r);
    if (path.empty())
      out.Reset();
    else
      out = Ref<SceneObject>(r.ObjectAt(path));
  }
};

template <typename T>
struct FieldCodec<AssetRef<T>> {
  static std::string TypeName() { return "an asset path"; }
  static void Read(const nlohmann::json& j, AssetRef<T>& out, FieldReader& r) {
    const std::string path = detail::ReadPath(j, r);
    if (path.empty()) {
      out.Reset();
      return;
    }
    std::shared_ptr<T> asset = r.Asset<T>(path);
    out = AssetRef<T>(path, std::move(asset));
  }
};

// The reader of a field that holds an asset by its shared object (an asset path, or empty or
// null for none), for TypeBuilder::Field with a type name of its own:
//   .Field<std::shared_ptr<Material>>("mat", "a material's asset path",
//                                     SharedAssetReader<Material>(), &Thing::mat)
// Held is what the field stores (std::shared_ptr<const T> for one that never changes it).
template <typename T, typename Held = std::shared_ptr<T>>
std::function<void(const nlohmann::json&, Held*, FieldReader&)> SharedAssetReader() {
  return [](const nlohmann::json& j, Held* target, FieldReader& r) {
    AssetRef<T> ref;
    FieldCodec<AssetRef<T>>::Read(j, ref, r);
    if (target) *target = ref.Shared();
  };
}

}  // namespace sq
