#pragma once
// The type registry: every component, settings and record type that asset files may name is
// registered once, by type name, with its serialised fields and its callable methods.
// Registration is written with the builders of engine/assets/registry.h, in the registration
// functions that the program's type list calls at start-up (docs/types.md).

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace sq {

class Component;
class FieldReader;
class SceneObject;
class SettingsAsset;
class TypeRegistry;

// The argument a designer-wired call passes to a method.
enum class ArgKind { None, Bool, Int, Float, String };
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;
std::string_view ArgKindName(ArgKind kind);  // "no argument", "a bool", "an int", ...

enum class TypeKind { Component, Settings, Record };

struct FieldInfo {
  std::string name;
  std::string typeName;  // for messages and docs: "a number", "a list of Vec3"...
  // Reads the JSON value into the field of `object` (a pointer to the registered type), or, with
  // a null object, into a scratch value (Check mode).
  std::function<void(void* object, const nlohmann::json& value, FieldReader& r)> read;
};

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // `object` points to the registered type; `arg` holds the kind above.
  std::function<void(void* object, const MethodArg& arg)> call;
};

class TypeInfo {
 public:
  // Both in type_info.cpp, where Component is complete.
  TypeInfo(const TypeRegistry& registry, std::string name, TypeKind kind, std::type_index type);
  ~TypeInfo();

  const std::string& Name() const { return name_; }
  TypeKind Kind() const { return kind_; }
  std::type_index Type() const { return type_; }
  bool IsAbstract() const { return !addComponent_ && !createSettings_; }

  // Own fields and methods first, then those of the registered bases.
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  const std::vector<FieldInfo>& Fields() const;
  const std::vector<MethodInfo>& Methods() const;

  // Components: adds a new instance with its constructor's defaults to `object`.
  Component& AddTo(SceneObject& object) const { return addComponent_(object); }
  // Components: a detached instance that stands for the type in checks (dynamic_cast).
  Component* Prototype() const;
  // The registered type's pointer from a component of it.
  void* FromComponent(Component& c) const { return fromComponent_(c); }
  // Settings: a new shared instance with its constructor's defaults.
  std::shared_ptr<void> CreateSettings() const { return createSettings_(); }
  // Settings deriving from SettingsAsset: the same object as a SettingsAsset, else nullptr.
  std::shared_ptr<SettingsAsset> AsSettingsAsset(const std::shared_ptr<void>& object) const {
    return asSettingsAsset_ ? asSettingsAsset_(object) : nullptr;
  }
  // Whether this type is `base` or registered as deriving from it.
  bool IsA(const TypeInfo& base) const;

  // Filled by the builders.
  struct Base {
    std::type_index type;
    std::function<void*(void*)> upcast;
  };
  std::vector<FieldInfo> ownFields;
  std::vector<MethodInfo> ownMethods;
  std::vector<Base> bases;
  std::function<Component&(SceneObject&)> addComponent_;
  std::function<std::unique_ptr<Component>()> makePrototype_;
  std::function<void*(Component&)> fromComponent_;
  std::function<std::shared_ptr<void>()> createSettings_;
  std::function<std::shared_ptr<SettingsAsset>(const std::shared_ptr<void>&)> asSettingsAsset_;

 private:
  void Flatten() const;

  const TypeRegistry* registry_;  // where the bases are looked up
  std::string name_;
  TypeKind kind_;
  std::type_index type_;
  mutable bool flat_ = false;
  mutable std::vector<FieldInfo> fields_;
  mutable std::vector<MethodInfo> methods_;
  mutable std::unique_ptr<Component> prototype_;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, long long>> values;
};

// All registered types. The program fills the Global registry once at start-up, before any
// asset is read, by calling its type list; lookups happen afterwards, on the main thread.
class TypeRegistry {
 public:
  TypeRegistry() = default;
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  // The registry that asset files are read with.
  static TypeRegistry& Global();

  // Returns the new entry, or nullptr (with an error logged) when the name or the C++ type is
  // already registered.
  TypeInfo* Add(std::string name, TypeKind kind, std::type_index type);
  EnumInfo* AddEnum(std::string name, std::type_index type);

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  // The registered type of a component's dynamic type, or nullptr.
  const TypeInfo* Of(const Component& c) const;
  const EnumInfo* FindEnum(std::type_index type) const;
  std::vector<const TypeInfo*> All() const;

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::vector<std::unique_ptr<EnumInfo>> enums_;
  std::unordered_map<std::type_index, EnumInfo*> enumsByType_;
};

// A readable C++ type name for messages about unregistered types.
std::string ReadableTypeName(std::type_index type);

}  // namespace sq
