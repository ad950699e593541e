#pragma once
// Registering component, settings, record and enum types for asset files. Each module writes
// them in its own registration function, which the program's one type list calls at start-up
// (docs/types.md):
//
//   // squeezer_opt.h: class SqueezerOpt : public sq::Component { ...
//   //   friend struct SqueezerOptFields;  (for access to private fields)
//   void SqueezerOptFields::Register(sq::TypeRegistry& registry) {
//     sq::ComponentType<SqueezerOpt>(registry, "SqueezerOpt")
//         .Field("pressureRadius", &SqueezerOpt::pressureRadius)
//         .Field("settings", &SqueezerOpt::settings)   // an AssetRef<SqueezerSettings>
//         .Method("ResetShape", &SqueezerOpt::ResetShape);
//     sq::EnumType<LampMode>(registry, "LampMode", {{"Off", LampMode::Off},
//                                                   {"On", LampMode::On}});
//   }
//
// Names are unique across all kinds; a second registration of a name or a C++ type logs an
// error and is ignored. Fields and methods of a registered base come along with
// .Base<BaseType>(); the base may be registered before or after its derived types.

#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "engine/assets/fields.h"
#include "engine/assets/settings_asset.h"
#include "engine/assets/type_info.h"
#include "engine/assets/wired_event.h"
#include "engine/scene/scene.h"

namespace sq {

template <typename T, typename Self>
class TypeBuilder {
 public:
  // A serialised field, read with FieldCodec<F> (a field of T or of one of its bases).
  template <typename F, typename C>
  requires std::is_base_of_v<C, T> Self& Field(std::string name, F C::*member) {
    if (!info_) return static_cast<Self&>(*this);
    info_->ownFields.push_back({std::move(name), FieldCodec<F>::TypeName(),
                                [member](void* object, const nlohmann::json& j, FieldReader& r) {
                                  if (object) {
                                    FieldCodec<F>::Read(
                                        j, static_cast<C&>(*static_cast<T*>(object)).*member, r);
                                  } else {
                                    F scratch{};
                                    FieldCodec<F>::Read(j, scratch, r);
                                  }
                                }});
    return static_cast<Self&>(*this);
  }

  // A field read by a custom function; `read` gets a null target in Check mode.
  template <typename F, typename C>
  requires std::is_base_of_v<C, T> Self& Field(
      std::string name, std::string typeName,
      std::function<void(const nlohmann::json&, F* target, FieldReader&)> read, F C::*member) {
    if (!info_) return static_cast<Self&>(*this);
    info_->ownFields.push_back(
        {std::move(name), std::move(typeName),
         [member, read = std::move(read)](void* object, const nlohmann::json& j, FieldReader& r) {
           read(j, object ? &(static_cast<C&>(*static_cast<T*>(object)).*member) : nullptr, r);
         }});
    return static_cast<Self&>(*this);
  }

  // A field read by a function of the whole object, for values that go through a setter;
  // `read` gets a null target in Check mode.
  Self& Property(std::string name, std::string typeName,
                 std::function<void(const nlohmann::json&, T* target, FieldReader&)> read) {
    if (!info_) return static_cast<Self&>(*this);
    info_->ownFields.push_back(
        {std::move(name), std::move(typeName),
         [read = std::move(read)](void* object, const nlohmann::json& j, FieldReader& r) {
           read(j, static_cast<T*>(object), r);
         }});
    return static_cast<Self&>(*this);
  }

  // A field written through a setter of the object: .Property("radius", &Sphere::SetRadius).
  template <typename C, typename A>
    requires std::is_base_of_v<C, T>
  Self& Property(std::string name, void (C::*set)(A)) {
    using V = std::decay_t<A>;
    return Property(std::move(name), FieldCodec<V>::TypeName(),
                    [set](const nlohmann::json& j, T* target, FieldReader& r) {
                      V value{};
                      FieldCodec<V>::Read(j, value, r);
                      if (target) (target->*set)(std::move(value));
                    });
  }

  // A method designers can wire to events: no argument, or one bool, int, float or string.
  template <typename R, typename C, typename... A>
  requires std::is_base_of_v<C, T> Self& Method(std::string name, R (C::*method)(A...)) {
    return AddMethod<A...>(std::move(name), [method](T& t, auto&&... a) { (t.*method)(a...); });
  }
  template <typename R, typename C, typename... A>
  requires std::is_base_of_v<C, T> Self& Method(std::string name, R (C::*method)(A...) const) {
    return AddMethod<A...>(std::move(name), [method](T& t, auto&&... a) { (t.*method)(a...); });
  }

  // Takes over the fields and methods registered for B (looked up at first use).
  template <typename B>
  requires std::is_base_of_v<B, T> Self& Base() {
    if (info_) {
      info_->bases.push_back({std::type_index(typeid(B)), [](void* p) -> void* {
                                return static_cast<B*>(static_cast<T*>(p));
                              }});
    }
    return static_cast<Self&>(*this);
  }

  const TypeInfo* Info() const { return info_; }

 protected:
  TypeBuilder(TypeRegistry& registry, std::string name, TypeKind kind)
      : info_(registry.Add(std::move(name), kind, typeid(T))) {}
  TypeInfo* info_;

 private:
  template <typename... A, typename Fn>
  Self& AddMethod(std::string name, Fn fn) {
    static_assert(sizeof...(A) <= 1, "wired methods take at most one argument");
    if (!info_) return static_cast<Self&>(*this);
    MethodInfo m;
    m.name = std::move(name);
    if constexpr (sizeof...(A) == 0) {
      m.call = [fn](void* object, const MethodArg&) { fn(*static_cast<T*>(object)); };
    } else {
      using Arg = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
      m.arg = detail::ArgKindOf<Arg>();
      m.call = [fn](void* object, const MethodArg& arg) {
        fn(*static_cast<T*>(object), std::get<Arg>(arg));
      };
    }
    info_->ownMethods.push_back(std::move(m));
    return static_cast<Self&>(*this);
  }
};

// A component type that templates may name. Non-abstract types need a default constructor.
template <typename T>
class ComponentType : public TypeBuilder<T, ComponentType<T>> {
  static_assert(std::is_base_of_v<Component, T>);

 public:
  ComponentType(TypeRegistry& registry, std::string name)
      : TypeBuilder<T, ComponentType<T>>(registry, std::move(name), TypeKind::Component) {
    TypeInfo* info = this->info_;
    if (!info) return;
    info->fromComponent_ = [](Component& c) -> void* { return static_cast<T*>(&c); };
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      info->addComponent_ = [](SceneObject& o) -> Component& { return o.AddComponent<T>(); };
      info->makePrototype_ = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
  }
};

// A settings asset class, named by the `class` member of its JSON file. Non-abstract types need
// a default constructor.
template <typename T>
class SettingsType : public TypeBuilder<T, SettingsType<T>> {
 public:
  SettingsType(TypeRegistry& registry, std::string name)
      : TypeBuilder<T, SettingsType<T>>(registry, std::move(name), TypeKind::Settings) {
    TypeInfo* info = this->info_;
    if (!info) return;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info->createSettings_ = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    if constexpr (std::is_base_of_v<SettingsAsset, T>)
      info->asSettingsAsset_ = [](const std::shared_ptr<void>& p) {
        return std::shared_ptr<SettingsAsset>(std::static_pointer_cast<T>(p));
      };
  }
};

// A plain record stored inside other assets (a JSON object of its fields).
template <typename T>
class RecordType : public TypeBuilder<T, RecordType<T>> {
 public:
  RecordType(TypeRegistry& registry, std::string name)
      : TypeBuilder<T, RecordType<T>>(registry, std::move(name), TypeKind::Record) {}
};

// An enum read from the names of its values.
template <typename E>
requires std::is_enum_v<E>
class EnumType {
 public:
  EnumType(TypeRegistry& registry, std::string name,
           std::initializer_list<std::pair<const char*, E>> values) {
    EnumInfo* info = registry.AddEnum(std::move(name), typeid(E));
    if (!info) return;
    for (const auto& [n, v] : values) info->values.emplace_back(n, static_cast<long long>(v));
  }
};

}  // namespace sq
