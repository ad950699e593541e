/*
 * Stores the registered types and answers lookups by name, C++ type or component instance. An
 * entry starts with only its own fields and methods; the first query for either merges in those of
 * its bases, found through the registry the entry points back to, and keeps the result.
 * Registration must be complete before that query, since later additions to the entry or its bases
 * are not merged.
 */
#include "engine/assets/type_info.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/log/log.h"
#include "engine/scene/scene.h"

namespace sq {

std::string_view ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Bool:
      return "a bool";
    case ArgKind::Int:
      return "an int";
    case ArgKind::Float:
      return "a float";
    case ArgKind::String:
      return "a string";
  }
  return "?";
}

std::string ReadableTypeName(std::type_index type) {
  int status = 0;
  // With no buffer passed in, the demangled name is malloc'ed, hence the free below. On failure
  // the pointer is null, which free accepts, and the raw name is returned.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

// ---- TypeInfo ----

TypeInfo::TypeInfo(const TypeRegistry& registry, std::string name, TypeKind kind,
                   std::type_index type)
    : registry_(&registry), name_(std::move(name)), kind_(kind), type_(type) {}

TypeInfo::~TypeInfo() = default;

void TypeInfo::Flatten() const {
  if (flat_) return;
  flat_ = true;  // set first: a base cycle (impossible in C++) would otherwise recurse
  fields_ = ownFields;
  methods_ = ownMethods;
  for (const Base& base : bases) {
    const TypeInfo* b = registry_->Find(base.type);
    if (!b) {
      Log::Error("The base {0} of the registered type {1} is not registered",
                 ReadableTypeName(base.type), name_);
      continue;
    }
    auto upcast = base.upcast;
    for (const FieldInfo& f : b->Fields()) {
      // This searches the list built so far, because flat_ is already set. It also settles clashes
      // between bases: if two have a field of the same name, the first base's copy stays.
      if (FindField(f.name) != nullptr) continue;  // the derived type's own field wins
      FieldInfo copy = f;
      // The base's reader expects a base pointer, so the copy converts first. Wrappers nest: with
      // C deriving from B and B from A, a field of A read on a C goes C to B, then B to A. Null
      // stays null for Check mode.
      copy.read = [upcast, read = f.read](void* object, const nlohmann::json& j, FieldReader& r) {
        read(object ? upcast(object) : nullptr, j, r);
      };
      fields_.push_back(std::move(copy));
    }
    for (const MethodInfo& m : b->Methods()) {
      if (FindMethod(m.name) != nullptr) continue;
      MethodInfo copy = m;
      copy.call = [upcast, call = m.call](void* object, const MethodArg& arg) {
        call(upcast(object), arg);
      };
      methods_.push_back(std::move(copy));
    }
  }
}

const std::vector<FieldInfo>& TypeInfo::Fields() const {
  Flatten();
  return fields_;
}

const std::vector<MethodInfo>& TypeInfo::Methods() const {
  Flatten();
  return methods_;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  Flatten();
  for (const FieldInfo& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
  Flatten();
  for (const MethodInfo& m : methods_)
    if (m.name == name) return &m;
  return nullptr;
}

Component* TypeInfo::Prototype() const {
  // Made on the first call and owned by this entry; null for a type with no makePrototype_.
  if (!prototype_ && makePrototype_) prototype_ = makePrototype_();
  return prototype_.get();
}

// Compares entries by address; an unregistered base ends its branch of the search.
bool TypeInfo::IsA(const TypeInfo& base) const {
  if (this == &base) return true;
  for (const Base& b : bases)
    if (const TypeInfo* t = registry_->Find(b.type); t && t->IsA(base)) return true;
  return false;
}

// ---- TypeRegistry ----

TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo* TypeRegistry::Add(std::string name, TypeKind kind, std::type_index type) {
  if (byName_.contains(name) || byType_.contains(type)) {
    Log::Error("The type {0} ({1}) is registered twice; the second registration is ignored", name,
               ReadableTypeName(type));
    return nullptr;
  }
  // Heap-allocated entries keep their addresses as types_ grows, so the maps can hold raw
  // pointers. The name is copied here because it is moved into the map key below.
  types_.push_back(std::make_unique<TypeInfo>(*this, name, kind, type));
  TypeInfo* info = types_.back().get();
  byName_[std::move(name)] = info;
  byType_.emplace(type, info);
  return info;
}

EnumInfo* TypeRegistry::AddEnum(std::string name, std::type_index type) {
  if (enumsByType_.contains(type)) {
    Log::Error("The enum {0} is registered twice; the second registration is ignored", name);
    return nullptr;
  }
  enums_.push_back(std::make_unique<EnumInfo>(EnumInfo{std::move(name), {}}));
  enumsByType_.emplace(type, enums_.back().get());
  return enums_.back().get();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Of(const Component& c) const {
  // typeid on a reference gives the dynamic type, so an unregistered subclass of a registered type
  // yields nullptr.
  return Find(std::type_index(typeid(c)));
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
  auto it = enumsByType_.find(type);
  return it == enumsByType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

}  // namespace sq
