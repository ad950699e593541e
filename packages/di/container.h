#pragma once
// A small dependency-injection container.
//
//   class ItemsManager {
//    public:
//     using Inject = sq::di::Args<ItemList&, sq::StoredSettings&>;  // constructor parameters
//     ItemsManager(ItemList& items, sq::StoredSettings& store);
//   };
//
//   container.Install([&](sq::di::Container& c) {
//     c.Bind<ItemList>().FromInstance(items);
//     c.Bind<ItemsManager>().AsSingle().NonLazy();
//     c.Bind<HomeView>().FromComponentInNewTemplate(homeTemplate, viewContainer).NonLazy();
//   });
//
// Bindings map a type to where its object comes from: an existing instance, one instance made
// on first request (from its constructor, a factory function or a fresh copy of a template),
// a component found in the scene or added to a new object, or nothing (consumers get null).
// A single instance is made once, however many consumers ask. NonLazy objects are made when the
// outermost Install returns.
//
// Constructor parameters are declared by a nested `Inject = Args<...>` list (a class without one
// is default-constructed). Each parameter is `T&` (required) or `T*` (may be bound to nothing),
// or `Container&`. An object whose required dependencies are missing is not created: an error
// naming the missing binding is logged and its consumers are refused in turn.
//
// Fields are injected when a class lists them in a nested `InjectFields = Fields<...>`:
//
//   class UIInstaller : public sq::di::Installer {
//     UISettings* settings = nullptr;
//    public:
//     using InjectFields = sq::di::Fields<&UIInstaller::settings>;
//     void InstallBindings(sq::di::Container& c) override;
//   };
//   c.Install<UIInstaller>(uiSettings);  // the parameter goes into the field of its type
//
// Each listed field is a `T*` (filled from the bindings, null when bound to nothing) or a
// `Container*`; they are filled right after the constructor (objects the container makes) or
// before Construct (components). A field without a binding refuses the object, as a parameter.
//
// Containers nest: a child (a scene's) sees its parent's bindings where it has none of its own,
// and a root made for a World hands out the World's services (World::Service) and the World
// itself for types nobody bound. Objects the container makes that are AppListeners hear the
// World's pause, resume and quit while the container holds them.
//
// Components created through the container (from templates or as new components) receive
// their injection when they derive from Injectable<Self>: the container calls their
// `Construct(...)` with arguments taken from the bindings, after the tree is built and before
// any OnCreate. Objects made by the container live as long as the container (destroyed in the
// reverse order of creation); components belong to their scene. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "packages/di/detail/type_name.h"
#include "packages/di/signal_bus.h"

namespace sq::di {

class Container;

// The constructor parameters of a class, declared as its nested `Inject` type.
template <typename... Params>
struct Args {};

// The injected fields of a class, declared as its nested `InjectFields` type.
template <auto... Members>
struct Fields {};

// Registers bindings. Installers run other installers with Container::Install.
class Installer {
 public:
  virtual ~Installer() = default;
  virtual void InstallBindings(Container& container) = 0;
};

class InjectableBase {
 public:
  virtual ~InjectableBase() = default;

 private:
  friend class Container;
  virtual bool InjectFrom(Container& container) = 0;
};

// Opt-in base of components that receive injection through their `Construct` method. A private
// Construct needs `friend class sq::di::Injectable<Self>;`.
template <typename Derived>
class Injectable : public InjectableBase {
 private:
  bool InjectFrom(Container& container) final;
};

namespace detail {

template <typename P>
struct Param;
template <typename U>
struct Param<U&> {
  using Target = std::remove_cv_t<U>;
  static constexpr bool kRequired = true;
  static U& Pass(Target* p) { return *p; }
};
template <typename U>
struct Param<U*> {
  using Target = std::remove_cv_t<U>;
  static constexpr bool kRequired = false;
  static U* Pass(Target* p) { return p; }
};

template <typename T>
concept HasInjectList = requires {
  typename T::Inject;
};
template <typename T>
concept HasInjectFields = requires {
  typename T::InjectFields;
};

// The pointee of a field `T* C::*`.
template <auto Member>
struct FieldOf;
template <typename C, typename U, U* C::*Member>
struct FieldOf<Member> {
  using Target = std::remove_cv_t<U>;
};

template <typename T, typename List>
struct ConstructibleFromList : std::false_type {};
template <typename T, typename... P>
struct ConstructibleFromList<T, Args<P...>> : std::is_constructible<T, P...> {};

template <typename T>
constexpr bool CanConstruct() {
  if constexpr (std::is_abstract_v<T> || std::is_base_of_v<Component, T>)
    return false;
  else if constexpr (HasInjectList<T>)
    return ConstructibleFromList<T, typename T::Inject>::value;
  else
    return std::is_default_constructible_v<T>;
}

struct Binding {
  enum class Kind { Unset, Instance, Single, Nothing };

  explicit Binding(std::type_index t) : type(t) {}

  std::type_index type;
  std::optional<std::type_index> onlyFor;  // seen only by this consumer when set
  Kind kind = Kind::Unset;
  std::function<void*(Container&, Binding&)> create;  // Single: returns the object as T*
  void* instance = nullptr;                           // as T*, once there
  bool created = false;
  bool creating = false;
  bool nonLazy = false;
  bool tracksLife = false;  // a scene object or component: null once destroyed
  std::weak_ptr<const int> life;
};

}  // namespace detail

template <typename T>
class BindingBuilder;

class Container {
 public:
  explicit Container(Scene* scene = nullptr);
  // A root for `world`: unbound types resolve to the World's services (and World itself).
  explicit Container(World& world);
  // A child that falls back on `parent` (which must outlive it), for objects of `scene`.
  Container(Container& parent, Scene* scene);
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // The scene that templates are instantiated into and searched (when no parent is given).
  Scene* GetScene() const { return scene_; }
  void SetScene(Scene* scene) { scene_ = scene; }
  Container* Parent() const { return parent_; }
  // The World whose lifecycle the container's AppListeners hear (the root's, or the scene's).
  World* GetWorld() const;

  // ---- Bindings ----

  // A new binding of T. A constructible class starts as AsSingle(); pick the source with the
  // builder. Two bindings of one type for the same consumers are an error (the later one wins).
  template <typename T>
  BindingBuilder<T> Bind();
  // Drops every earlier binding of T (objects already made stay alive), then binds anew.
  template <typename T>
  BindingBuilder<T> Rebind();
  template <typename T>
  void Unbind() {
    Retire(typeid(T));
  }
  // In this container or an ancestor.
  template <typename T>
  bool HasBinding() const {
    for (const Container* c = this; c; c = c->parent_)
      if (c->Find(typeid(T), std::nullopt, false)) return true;
    return false;
  }

  // ---- Installation ----

  // Runs the installer; when the outermost Install returns, the NonLazy objects are made in
  // binding order.
  void Install(Installer& installer);
  void Install(const std::function<void(Container&)>& installBindings);
  // Creates installer I and runs it. An I with InjectFields is default-constructed and `args`
  // (lvalues, its parameters) go into its fields of their types ahead of any binding; any
  // other I is constructed from `args`. An I whose fields can't be filled is not run.
  template <typename I, typename... A>
  void Install(A&&... args);
  // An installation held open over several steps (a scene's: its installer, the injection of
  // its objects, their OnCreate); the NonLazy objects are made when the outermost one ends.
  void BeginInstall() { ++installDepth_; }
  void EndInstall();
  bool Installing() const { return installDepth_ > 0; }

  // ---- Resolution ----

  // The object bound to T; null when bound to nothing, when it cannot be made, or when there is
  // no binding (then an error is logged).
  template <typename T>
  T* Resolve() {
    bool ok = true;
    return static_cast<T*>(ResolveRaw(typeid(T), std::nullopt, Need::Direct, ok));
  }
  // Like Resolve, but silent when T has no binding.
  template <typename T>
  T* TryResolve() {
    bool ok = true;
    return static_cast<T*>(ResolveRaw(typeid(T), std::nullopt, Need::Try, ok));
  }

  // A fresh T from its constructor (not bound, owned by the caller). `extra` objects are passed
  // to T's parameters of their types ahead of any binding. Null when T cannot be made.
  template <typename T, typename... Extra>
  std::unique_ptr<T> Instantiate(Extra&... extra);

  // ---- Templates and components ----

  // A fresh copy of `tmpl` under `parent` (or at the top of the container's scene); every
  // Injectable component of the copy gets its Construct call before any OnCreate.
  SceneObject* InstantiateTemplate(const Template& tmpl, SceneObject* parent = nullptr);
  // The same, returning the copy's first T (root first, then descendants, inactive included);
  // `extra` objects go to the Construct of T ahead of any binding (factories pass their
  // arguments this way). Logs an error and returns null when the copy has no T.
  template <typename T, typename... Extra>
  T* InstantiateTemplateForComponent(const Template& tmpl, SceneObject* parent, Extra&... extra);
  // Calls Construct on every Injectable component of `root` and its descendants.
  void InjectTree(SceneObject& root);
  // Calls Construct on one component if it is Injectable; false when its injection failed.
  bool Inject(Component& component);
  // The components of `root` and its descendants, inactive included, in injection order.
  static void CollectComponents(SceneObject& root, std::vector<Ref<Component>>& out);
  // Fills the InjectFields of `object`; false (an error logged) when one can't be filled.
  template <typename T>
  bool InjectFields(T& object);

  // ---- Signals ----

  // Binds one SignalBus for the whole container.
  void InstallSignalBus();
  // Declares S on the installed bus (logs an error when no bus is installed).
  template <typename S>
  void DeclareSignal() {
    if (SignalBus* bus = Bus("declare")) bus->Declare<S>();
  }

  // Resolves the parameters of `method` and calls it on `object`; false (and nothing called)
  // when a required dependency is missing. Used by Injectable.
  template <typename Obj, typename C, typename... P>
  bool CallInjectionMethod(Obj& object, void (C::*method)(P...));
  // Registers `listener` with the World for as long as the container lives.
  void Listen(AppListener& listener);

 private:
  template <typename T>
  friend class BindingBuilder;

  enum class Need { Required, Nullable, Direct, Try };
  using Consumer = std::optional<std::type_index>;

  // Objects passed to one creation, matched by type for the given consumer only.
  struct ExtraFrame {
    std::type_index consumer;
    std::vector<std::pair<std::type_index, void*>> objects;
  };
  class ScopedExtras {
   public:
    ScopedExtras(Container& c, std::type_index consumer,
                 std::vector<std::pair<std::type_index, void*>> objects)
        : c_(c) {
      c_.extras_.push_back({consumer, std::move(objects)});
    }
    ~ScopedExtras() { c_.extras_.pop_back(); }

   private:
    Container& c_;
  };

  template <typename U>
  static void* ErasePtr(U& object) {
    return const_cast<void*>(static_cast<const void*>(&object));
  }
  detail::Binding& AddBinding(std::type_index type);
  void Retire(std::type_index type);
  const detail::Binding* Find(std::type_index type, const Consumer& consumer, bool log) const;
  void* ResolveRaw(std::type_index type, const Consumer& consumer, Need need, bool& ok);
  void* Fallback(std::type_index type) const;
  void* Produce(detail::Binding& b, const Consumer& consumer);
  void CreateNonLazy();
  void Keep(std::shared_ptr<void> object) { owned_.push_back(std::move(object)); }
  SignalBus* Bus(const char* action);
  SceneObject* InstantiateWithExtras(const Template& tmpl, SceneObject* parent,
                                     std::optional<ExtraFrame> extras);

  template <typename P>
  typename detail::Param<P>::Target* ResolveParam(const Consumer& consumer, bool& ok) {
    using Target = typename detail::Param<P>::Target;
    if constexpr (std::is_same_v<Target, Container>) {
      return this;
    } else {
      return static_cast<Target*>(
          ResolveRaw(typeid(Target), consumer,
                     detail::Param<P>::kRequired ? Need::Required : Need::Nullable, ok));
    }
  }

  template <typename T, auto... M>
  bool FillFields(T& object, Fields<M...>) {
    const Consumer consumer = std::type_index(typeid(T));
    bool ok = true;
    auto fill = [&](auto member, auto* target) {
      using Target = std::remove_pointer_t<decltype(target)>;
      if constexpr (std::is_same_v<Target, Container>) {
        object.*member = this;
      } else {
        object.*member = static_cast<Target*>(
            ResolveRaw(typeid(Target), consumer, Need::Nullable, ok));
      }
    };
    (fill(M, static_cast<typename detail::FieldOf<M>::Target*>(nullptr)), ...);
    if (!ok)
      Log::Error("Couldn't fill the fields of {0}: a dependency is missing",
                 detail::TypeName(*consumer));
    return ok;
  }

  template <typename Impl, typename... P>
  std::unique_ptr<Impl> MakeWith(Args<P...>) {
    const Consumer consumer = std::type_index(typeid(Impl));
    bool ok = true;
    std::tuple<typename detail::Param<P>::Target*...> ptrs{ResolveParam<P>(consumer, ok)...};
    if (!ok) {
      Log::Error("Couldn't create {0}: a dependency is missing", detail::TypeName(typeid(Impl)));
      return nullptr;
    }
    return std::apply(
        [](auto*... p) { return std::make_unique<Impl>(detail::Param<P>::Pass(p)...); }, ptrs);
  }

  template <typename Impl>
  std::unique_ptr<Impl> Make() {
    static_assert(detail::CanConstruct<Impl>(),
                  "the container can't construct this type: give it a nested "
                  "`using Inject = sq::di::Args<...>` matching a constructor, or a default "
                  "constructor (components come from templates or new objects instead)");
    std::unique_ptr<Impl> made;
    if constexpr (detail::HasInjectList<Impl>)
      made = MakeWith<Impl>(typename Impl::Inject{});
    else
      made = std::make_unique<Impl>();
    if (made && !InjectFields(*made)) return nullptr;
    if constexpr (std::is_base_of_v<AppListener, Impl>) {
      if (made) Listen(*made);
    }
    return made;
  }

  Scene* scene_;
  Container* parent_ = nullptr;
  World* world_ = nullptr;  // a root's, for its fallback
  std::vector<AppListener*> listeners_;
  World* listenedTo_ = nullptr;  // where listeners_ are registered
  std::vector<std::unique_ptr<detail::Binding>> bindings_;  // binding order
  std::vector<std::unique_ptr<detail::Binding>> retired_;   // replaced; kept for safety
  std::vector<std::shared_ptr<void>> owned_;                // creation order
  std::vector<ExtraFrame> extras_;
  int installDepth_ = 0;
};

// Chooses where the object of one binding comes from. Each source replaces the previous one.
template <typename T>
class BindingBuilder {
 public:
  // An existing object, not owned.
  BindingBuilder& FromInstance(T& object) {
    Reset(detail::Binding::Kind::Instance);
    b_.instance = static_cast<void*>(&object);
    if constexpr (std::is_base_of_v<Component, T>) Track(object);
    return *this;
  }
  // An existing object handed over to the container.
  BindingBuilder& FromInstance(std::unique_ptr<T> object) {
    T& ref = *object;
    c_.Keep(std::shared_ptr<T>(std::move(object)));
    return FromInstance(ref);
  }
  // One Impl (T or a class derived from it) made on first request from its constructor.
  template <typename Impl = T>
  BindingBuilder& AsSingle() {
    static_assert(std::is_base_of_v<T, Impl> || std::is_same_v<T, Impl>);
    return Single([](Container& c, detail::Binding&) -> void* {
      std::unique_ptr<Impl> made = c.Make<Impl>();
      if (!made) return nullptr;
      T* object = made.get();
      c.Keep(std::shared_ptr<Impl>(std::move(made)));
      return static_cast<void*>(object);
    });
  }
  // One object made on first request by `make` (null means it could not be made).
  BindingBuilder& FromMethod(std::function<std::unique_ptr<T>(Container&)> make) {
    return Single([make = std::move(make)](Container& c, detail::Binding&) -> void* {
      std::unique_ptr<T> made = make(c);
      if (!made) return nullptr;
      T* object = made.get();
      c.Keep(std::shared_ptr<T>(std::move(made)));
      return static_cast<void*>(object);
    });
  }
  // Consumers get null; `T*` parameters accept it, `T&` parameters refuse it.
  BindingBuilder& ToNothing() {
    Reset(detail::Binding::Kind::Nothing);
    return *this;
  }
  // The T on a fresh copy of `tmpl` (made on first request, injected), under `parent` when
  // given. The template must outlive the container.
  BindingBuilder& FromComponentInNewTemplate(const Template& tmpl, SceneObject* parent = nullptr) {
    static_assert(std::is_base_of_v<Component, T>);
    return Single([tmpl = &tmpl, parent = Ref<SceneObject>(parent), hadParent = parent != nullptr](
                      Container& c, detail::Binding& b) -> void* {
      if (hadParent && !parent) {
        Log::Error("Couldn't create {0}: the parent given for template {1} was destroyed",
                   detail::TypeName(typeid(T)), tmpl->Name());
        return nullptr;
      }
      T* component = c.InstantiateTemplateForComponent<T>(*tmpl, parent.Get());
      if (component) Track(b, *component);
      return static_cast<void*>(component);
    });
  }
  // The first T in the container's scene, inactive objects included.
  BindingBuilder& FromComponentInHierarchy() {
    static_assert(std::is_base_of_v<Component, T>);
    return Single([](Container& c, detail::Binding& b) -> void* {
      T* found = c.scene_ ? c.scene_->template FindComponent<T>(true) : nullptr;
      if (!found) {
        Log::Error("Couldn't find a {0} in the scene", detail::TypeName(typeid(T)));
        return nullptr;
      }
      Track(b, *found);
      return static_cast<void*>(found);
    });
  }
  // A new Impl component on a new top-level object named `name`, injected before OnCreate.
  template <typename Impl = T>
  BindingBuilder& FromNewComponentOnNewObject(std::string name) {
    static_assert(std::is_base_of_v<Component, Impl> && std::is_base_of_v<T, Impl>);
    return Single([name = std::move(name)](Container& c, detail::Binding& b) -> void* {
      if (!c.scene_) {
        Log::Error("Couldn't create {0}: the container has no scene", detail::TypeName(typeid(T)));
        return nullptr;
      }
      SceneObject& object = c.scene_->CreateObject(name);
      object.SetActive(false);  // holds OnCreate back until the injection is done
      Impl& component = object.AddComponent<Impl>();
      c.Inject(component);
      object.SetActive(true);
      Track(b, component);
      return static_cast<void*>(static_cast<T*>(&component));
    });
  }

  // Only objects of class Consumer see this binding; it wins over unrestricted ones for them.
  template <typename Consumer>
  BindingBuilder& WhenInjectedInto() {
    b_.onlyFor = std::type_index(typeid(Consumer));
    return *this;
  }
  // Made when installation ends even if nobody asks (at once when bound after installation).
  BindingBuilder& NonLazy() {
    b_.nonLazy = true;
    if (!c_.Installing() && !b_.created) c_.Produce(b_, std::nullopt);
    return *this;
  }

 private:
  friend class Container;
  BindingBuilder(Container& c, detail::Binding& b) : c_(c), b_(b) {}

  void Reset(detail::Binding::Kind kind) {
    b_.kind = kind;
    b_.create = nullptr;
    b_.instance = nullptr;
    b_.created = false;
    b_.tracksLife = false;
    b_.life.reset();
  }
  BindingBuilder& Single(std::function<void*(Container&, detail::Binding&)> create) {
    Reset(detail::Binding::Kind::Single);
    b_.create = std::move(create);
    return *this;
  }
  void Track(const Component& component) { Track(b_, component); }
  static void Track(detail::Binding& b, const Component& component) {
    b.tracksLife = true;
    b.life = component.Life();
  }

  Container& c_;
  detail::Binding& b_;
};

// ---- Template definitions ----

template <typename T>
BindingBuilder<T> Container::Bind() {
  BindingBuilder<T> builder(*this, AddBinding(typeid(T)));
  if constexpr (detail::CanConstruct<T>()) builder.AsSingle();
  return builder;
}

template <typename T>
BindingBuilder<T> Container::Rebind() {
  Retire(typeid(T));
  return Bind<T>();
}

template <typename I, typename... A>
void Container::Install(A&&... args) {
  if constexpr (detail::HasInjectFields<I>) {
    I installer;
    bool filled = false;
    {
      ScopedExtras scope(*this, typeid(I),
                         {{std::type_index(typeid(std::remove_cvref_t<A>)), ErasePtr(args)}...});
      filled = InjectFields(installer);
    }
    if (filled) Install(static_cast<Installer&>(installer));
  } else {
    I installer(std::forward<A>(args)...);
    Install(static_cast<Installer&>(installer));
  }
}

template <typename T>
bool Container::InjectFields(T& object) {
  if constexpr (detail::HasInjectFields<T>)
    return FillFields(object, typename T::InjectFields{});
  else
    return true;
}

template <typename T, typename... Extra>
std::unique_ptr<T> Container::Instantiate(Extra&... extra) {
  ScopedExtras scope(*this, typeid(T), {{std::type_index(typeid(Extra)), ErasePtr(extra)}...});
  return Make<T>();
}

template <typename T, typename... Extra>
T* Container::InstantiateTemplateForComponent(const Template& tmpl, SceneObject* parent,
                                              Extra&... extra) {
  std::optional<ExtraFrame> frame;
  if constexpr (sizeof...(Extra) > 0) {
    frame = ExtraFrame{typeid(T), {{std::type_index(typeid(Extra)), ErasePtr(extra)}...}};
  }
  SceneObject* root = InstantiateWithExtras(tmpl, parent, std::move(frame));
  if (!root) return nullptr;
  T* component = root->GetComponentInChildren<T>(true);
  if (!component) {
    Log::Error("Template {0} has no {1} component", tmpl.Name(), detail::TypeName(typeid(T)));
  }
  return component;
}

template <typename Obj, typename C, typename... P>
bool Container::CallInjectionMethod(Obj& object, void (C::*method)(P...)) {
  const Consumer consumer = std::type_index(typeid(object));
  bool ok = true;
  std::tuple<typename detail::Param<P>::Target*...> ptrs{ResolveParam<P>(consumer, ok)...};
  if (!ok) {
    Log::Error("Couldn't inject {0}: a dependency is missing", detail::TypeName(*consumer));
    return false;
  }
  std::apply([&](auto*... p) { (object.*method)(detail::Param<P>::Pass(p)...); }, ptrs);
  return true;
}

template <typename Derived>
bool Injectable<Derived>::InjectFrom(Container& container) {
  Derived& self = static_cast<Derived&>(*this);
  return container.InjectFields(self) && container.CallInjectionMethod(self, &Derived::Construct);
}

}  // namespace sq::di
