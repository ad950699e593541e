/*
 * Finds or makes the object behind a type and passes it to whoever needs it. A request goes
 * through ResolveRaw, which tries the extras of the current creation, then the bindings here and
 * up the parents, then the root World's services; Produce makes a single instance once and
 * remembers it. Installation only collects bindings, and the eager ones are made when the
 * outermost install ends. Templates are injected by walking the new tree and resolving each
 * component's needs in the same way.
 */
#include "packages/di/container.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace sq::di {

namespace detail {

std::string TypeName(std::type_index type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable != nullptr ? readable : type.name();
  // The demangled text is allocated with malloc and must be freed here; free accepts the null left
  // by a failure.
  std::free(readable);
  return name;
}

}  // namespace detail

namespace {

std::string ConsumerName(const std::optional<std::type_index>& consumer) {
  return consumer ? detail::TypeName(*consumer) : std::string("a direct request");
}

}  // namespace

Container::Container(Scene* scene) : scene_(scene) {}

Container::Container(World& world) : scene_(nullptr), world_(&world) {}

Container::Container(Container& parent, Scene* scene) : scene_(scene), parent_(&parent) {}

Container::~Container() {
  // Only touches the World when something listens: a container may outlive its scene's World.
  for (AppListener* listener : listeners_) listenedTo_->RemoveAppListener(*listener);
  while (!owned_.empty()) owned_.pop_back();  // reverse order of creation
}

World* Container::GetWorld() const {
  if (world_) return world_;
  if (scene_) return &scene_->GetWorld();
  return parent_ ? parent_->GetWorld() : nullptr;
}

void Container::Listen(AppListener& listener) {
  // Once one listener is registered, later ones join the same World even if the scene has changed,
  // so the destructor can remove them all from listenedTo_.
  World* world = listenedTo_ ? listenedTo_ : GetWorld();
  if (!world) return;
  world->AddAppListener(listener);
  listenedTo_ = world;
  listeners_.push_back(&listener);
}

void* Container::Fallback(std::type_index type) const {
  if (!world_) return nullptr;
  if (type == std::type_index(typeid(World))) return world_;
  return world_->ServiceOf(type);
}

detail::Binding& Container::AddBinding(std::type_index type) {
  // Held by pointer, so the returned reference stays valid when bindings_ grows.
  bindings_.push_back(std::make_unique<detail::Binding>(type));
  return *bindings_.back();
}

void Container::Retire(std::type_index type) {
  // The stable form keeps the remaining bindings in order, which decides both the last one that
  // wins and the order of eager creation. Retired ones are kept because a builder or a running
  // creation may still refer to them.
  auto it = std::stable_partition(bindings_.begin(), bindings_.end(),
                                  [&](const auto& b) { return b->type != type; });
  std::move(it, bindings_.end(), std::back_inserter(retired_));
  bindings_.erase(it, bindings_.end());
}

const detail::Binding* Container::Find(std::type_index type, const Consumer& consumer,
                                       bool log) const {
  const detail::Binding* restricted = nullptr;
  const detail::Binding* open = nullptr;
  int restrictedCount = 0, openCount = 0;
  for (const auto& b : bindings_) {
    if (b->type != type) continue;
    if (!b->onlyFor) {
      open = b.get();
      ++openCount;
    } else if (consumer && *b->onlyFor == *consumer) {
      restricted = b.get();
      ++restrictedCount;
    }
  }
  // Only the group that wins is counted: one restricted and two open bindings give 1 for the
  // restricted consumer, and 2 with an error for others.
  const int count = restricted ? restrictedCount : openCount;
  if (count > 1 && log) {
    Log::Error("{0} is bound {1} times for {2}; the last binding is used (Rebind replaces one)",
               detail::TypeName(type), count, ConsumerName(consumer));
  }
  return restricted ? restricted : open;
}

void* Container::ResolveRaw(std::type_index type, const Consumer& consumer, Need need, bool& ok) {
  if (consumer) {
    // Innermost creation first, so nested creations of the same class get their own extras.
    for (auto frame = extras_.rbegin(); frame != extras_.rend(); ++frame) {
      if (frame->consumer != *consumer) continue;
      for (const auto& [t, object] : frame->objects)
        if (t == type) return object;
    }
  }
  const bool forParameter = need == Need::Required || need == Need::Nullable;
  // The nearest container with a binding makes the object, from its own bindings.
  Container* owner = this;
  // Find is const so that HasBinding can use it, but Produce has to record the instance in the
  // binding.
  auto* b = const_cast<detail::Binding*>(Find(type, consumer, true));
  while (b == nullptr && owner->parent_ != nullptr) {
    owner = owner->parent_;
    b = const_cast<detail::Binding*>(owner->Find(type, consumer, true));
  }
  if (b == nullptr) {
    // The loop has ended at the root, the one container that can have a World to fall back on.
    if (void* service = owner->Fallback(type)) return service;
    if (need != Need::Try) {
      Log::Error("No binding of {0} (needed by {1})", detail::TypeName(type),
                 ConsumerName(consumer));
    }
    // A missing binding refuses the consumer even for a pointer parameter; null is accepted only
    // from a binding to nothing.
    if (forParameter) ok = false;
    return nullptr;
  }
  if (b->kind == detail::Binding::Kind::Nothing) {
    if (need == Need::Required) {
      Log::Error("{0} is bound to nothing, but {1} requires it", detail::TypeName(type),
                 ConsumerName(consumer));
      ok = false;
    }
    return nullptr;
  }
  // Made by the owner, so a parent's shared object takes its dependencies from the parent and is
  // not tied to a shorter-lived child.
  void* object = owner->Produce(*b, consumer);
  if (object == nullptr && forParameter) ok = false;
  return object;
}

void* Container::Produce(detail::Binding& b, const Consumer& consumer) {
  using Kind = detail::Binding::Kind;
  auto alive = [&]() {
    // Checked only with tracksLife set, because the empty life of a plain object also reads as
    // expired.
    if (b.tracksLife && b.life.expired()) {
      Log::Error("The {0} bound in the container was destroyed (asked by {1})",
                 detail::TypeName(b.type), ConsumerName(consumer));
      return false;
    }
    return true;
  };
  switch (b.kind) {
    case Kind::Unset:
      Log::Error("The binding of {0} has no source", detail::TypeName(b.type));
      return nullptr;
    case Kind::Nothing:
      return nullptr;
    case Kind::Instance:
      return alive() ? b.instance : nullptr;
    case Kind::Single:
      break;
  }
  if (b.created) return alive() ? b.instance : nullptr;
  // If A needs B and B needs A, the second request for A ends here with null; B is then refused,
  // and A after it.
  if (b.creating) {
    Log::Error("Circular dependency: making {0} needs {0} itself (asked by {1})",
               detail::TypeName(b.type), ConsumerName(consumer));
    return nullptr;
  }
  b.creating = true;
  void* object = b.create(*this, b);
  b.creating = false;
  // A failed creation leaves created false, so the next request tries again.
  if (object != nullptr) {
    b.created = true;
    b.instance = object;
  }
  return object;
}

void Container::Install(Installer& installer) {
  BeginInstall();
  installer.InstallBindings(*this);
  EndInstall();
}

void Container::EndInstall() {
  if (installDepth_ <= 0) {
    Log::Error("EndInstall without a BeginInstall");
    return;
  }
  // Inner installs only lower the depth (2 to 1), so eager objects see the bindings of the whole
  // installation. The depth is already 0 when they are made.
  if (--installDepth_ == 0) CreateNonLazy();
}

void Container::Install(const std::function<void(Container&)>& installBindings) {
  struct Inline final : Installer {
    const std::function<void(Container&)>& fn;
    explicit Inline(const std::function<void(Container&)>& f) : fn(f) {}
    void InstallBindings(Container& c) override { fn(c); }
  } installer(installBindings);
  Install(static_cast<Installer&>(installer));
}

void Container::CreateNonLazy() {
  // Listed first because making an object may add bindings, which would invalidate an iterator
  // over bindings_.
  std::vector<detail::Binding*> eager;
  for (const auto& b : bindings_)
    if (b->nonLazy && b->kind == detail::Binding::Kind::Single) eager.push_back(b.get());
  // An entry may already have been made as a dependency of an earlier one, so its state is checked
  // again here.
  for (detail::Binding* b : eager)
    if (!b->created && !b->creating) Produce(*b, std::nullopt);
}

void Container::InstallSignalBus() {
  Bind<SignalBus>().AsSingle();
}

SignalBus* Container::Bus(const char* action) {
  // The quiet lookup leaves a single error in the log, the one that names the action.
  auto* bus = TryResolve<SignalBus>();
  if (bus == nullptr) Log::Error("Can't {0} a signal: the signal bus is not installed", action);
  return bus;
}

SceneObject* Container::InstantiateTemplate(const Template& tmpl, SceneObject* parent) {
  return InstantiateWithExtras(tmpl, parent, std::nullopt);
}

SceneObject* Container::InstantiateWithExtras(const Template& tmpl, SceneObject* parent,
                                              std::optional<ExtraFrame> extras) {
  Scene* scene = parent != nullptr ? &parent->GetScene() : scene_;
  if (scene == nullptr) {
    Log::Error("Couldn't instantiate template {0}: the container has no scene", tmpl.Name());
    return nullptr;
  }
  // Lives until the function returns, so the extras cover the injection below and are dropped on
  // every way out.
  std::optional<ScopedExtras> scope;
  if (extras) scope.emplace(*this, extras->consumer, std::move(extras->objects));
  return &tmpl.Instantiate(*scene, parent, [this](SceneObject& root) { InjectTree(root); });
}

void Container::CollectComponents(SceneObject& root, std::vector<Ref<Component>>& out) {
  for (const auto& c : root.Components()) out.emplace_back(c.get());
  for (SceneObject* child : root.Children()) CollectComponents(*child, out);
}

void Container::InjectTree(SceneObject& root) {
  // Taken first: a Construct may build more objects under the tree, which get their own
  // injection when they are made through the container.
  std::vector<Ref<Component>> components;
  CollectComponents(root, components);
  // A Construct may destroy components later in the list; their Ref is then null and they are
  // skipped.
  for (const Ref<Component>& c : components)
    if (c) Inject(*c);
}

bool Container::Inject(Component& component) {
  auto* injectable = dynamic_cast<InjectableBase*>(&component);
  // A component that takes no injection counts as a success.
  return injectable == nullptr || injectable->InjectFrom(*this);
}

}  // namespace sq::di
