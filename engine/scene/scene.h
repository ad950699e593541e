#pragma once
// The scene graph: World, Scene, SceneObject, Transform, Component, Template.
//
// A World holds the current Scene, the frame clock, the routine runner and the platform
// services; World::Step runs one frame in this order:
//   clock tick -> Input hooks -> Pointer hooks -> OnStart of new components -> OnUpdate ->
//   routines resumed -> LateUpdate hooks (tweens) -> deferred destroys -> Render hooks ->
//   Present hooks.
// Everything here runs on the main thread. docs/frame-order.md tells what runs at each step.
//
// Component lifecycle (each hook at most once per change):
// - OnCreate when the component is added to an object that is active in the hierarchy, else at
//   the object's first activation; inside Template::Instantiate, after the whole tree is built
//   and the instantiation hook (injection) has run.
//   OnCreate runs whether or not the component is enabled.
// - OnEnable right after OnCreate and whenever the component becomes active and enabled again.
// - OnStart before its first OnUpdate, at the start point of the first frame in which it is
//   active and enabled (a component added during OnUpdate starts in the next frame).
// - Destroyed objects stay usable until the end of the frame; then their components get
//   OnDisable and OnDestroy (children's along with their parent's) and Refs read empty.
// - OnUpdate every frame while active and enabled.
// - OnDisable when it stops being active and enabled (SetActive(false) on it or an ancestor,
//   SetEnabled(false), destruction); its routines stop then.
// - OnDestroy when it is destroyed, after OnDisable.
// - OnPause / OnResume when the application goes to the background and comes back (minimised
//   and restored on desktop), OnQuit once when the run ends (window closed, Quit asked,
//   SIGTERM or SIGINT; after the frame in progress completes): for active and enabled
//   components of the current scene, in creation order, before the World's AppListeners.
//
// Scenes loaded through the SceneManager (engine/assets/scenes.h) may name an installer; then
// the scene's objects receive their injection after they are built and before their OnCreate,
// and copies made by the installer are complete (created and enabled) when they are made.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/time/clock.h"
#include "engine/time/routine.h"
#include "math/math.h"

namespace sq {

class Component;
class Overlay;
class Scene;
class SceneObject;
class World;

// Position, rotation and scale of a scene object relative to its parent.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  void SetLocalRotation(Quat q) { localRotation_ = q; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  // Euler angles in degrees, each read back in [0, 360).
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 degrees) { localRotation_ = Quat::Euler(degrees); }

  Vec3 Position() const;
  Quat Rotation() const;
  // World scale as the product of the local scales (exact without rotated non-uniform scale).
  Vec3 LossyScale() const;
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }

  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }

  Mat4 LocalMatrix() const { return Mat4::TRS(localPosition_, localRotation_, localScale_); }
  Mat4 LocalToWorldMatrix() const;
  Mat4 WorldToLocalMatrix() const;

  // Local point -> world point (position, rotation and scale applied), and back.
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  // Local vector -> world vector (rotation and scale, not position), and back.
  Vec3 TransformVector(Vec3 v) const;
  Vec3 InverseTransformVector(Vec3 v) const;
  // Local direction -> world direction (rotation only), and back.
  Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return Rotation().Inverse() * d; }

  Transform* Parent() const;
  SceneObject& Object() const { return owner_; }

 private:
  SceneObject& owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_ = Vec3::One();
};

// Base of every component. Override the hooks; see the lifecycle at the top of this file.
class Component {
 public:
  Component() : life_(std::make_shared<const int>(0)) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& Object() const { return *object_; }
  Transform& GetTransform() const;
  Scene& GetScene() const;
  World& GetWorld() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object that is active in the hierarchy, and not destroyed.
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return destroyed_; }

  template <typename T>
  T* GetComponent() const;

  // Routines owned by this component; they end with the component or when its object is
  // deactivated (disabling the component alone leaves them running). Starting one needs an
  // object that is active in the hierarchy; otherwise an error is logged and nothing runs.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  // Calls `call` after `delay` seconds, then every `period` seconds when period > 0; ends with
  // the component's destruction or CancelInvoke.
  void InvokeRepeating(std::string name, std::function<void()> call, float delay, float period);
  void Invoke(std::string name, std::function<void()> call, float delay);
  void CancelInvoke();
  void CancelInvoke(const std::string& name);
  bool IsInvoking(const std::string& name) const;

  const LifeToken& Life() const { return life_; }

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnPause() {}
  virtual void OnResume() {}
  virtual void OnQuit() {}

 public:
  // Immediate-mode overlay pass, called by the renderer for active and enabled components.
  virtual void OnOverlay(Overlay&) {}

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Template;
  friend class World;
  void RunCreateAndEnable();
  void RunEnable();
  void RunDisable(bool stopRoutines);

  SceneObject* object_ = nullptr;
  LifeToken life_;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // OnEnable ran without a matching OnDisable
  bool started_ = false;
  bool destroyed_ = false;
};

class SceneObject {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Own flag, and whether this object and all its ancestors are active.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  Scene& GetScene() const { return *scene_; }
  World& GetWorld() const;

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }

  // The first component of type T on this object, in component order.
  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  // This object, then its ancestors from the nearest; only active objects unless asked.
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (includeInactive || o->ActiveInHierarchy())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // This object, then its descendants depth first in sibling order.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (SceneObject* child : children_)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  SceneObject* Parent() const { return parent_; }
  const std::vector<SceneObject*>& Children() const { return children_; }
  SceneObject* FindChild(std::string_view name) const;
  // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }

  // Set at the end of the frame that destroyed it; Refs read empty from then on.
  bool IsDestroyed() const { return destroyed_; }
  bool IsDestroyPending() const { return destroyPending_; }
  const LifeToken& Life() const { return life_; }

 private:
  friend class Scene;
  friend class Component;
  friend class Template;
  void Attach(std::unique_ptr<Component> c);
  void PropagateActivation(bool becameActive);
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (SceneObject* child : children_) child->CollectInChildren<T>(out, includeInactive);
  }
  std::vector<SceneObject*>& SiblingList();

  Scene* scene_;
  std::string name_;
  Transform transform_;
  LifeToken life_;
  std::vector<std::unique_ptr<Component>> components_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool destroyed_ = false;
};

// A blueprint of an object tree. Instantiate builds a fresh copy; subclasses build it in code
// (CodeTemplate) or from a JSON asset.
class Template {
 public:
  // Runs on the fresh tree after it is built and before any OnCreate (used for injection).
  using InstantiateHook = std::function<void(SceneObject& root)>;

  virtual ~Template() = default;
  const std::string& Name() const { return name_; }

  // Builds the tree under `parent` (or at the top level), runs `hook`, then creates and enables
  // the components. The root keeps the local position, rotation and scale the template gives
  // it, relative to `parent`.
  SceneObject& Instantiate(Scene& scene, SceneObject* parent = nullptr,
                           const InstantiateHook& hook = {}) const;

 protected:
  explicit Template(std::string name) : name_(std::move(name)) {}
  // Fills `root` (already named after the template, at the top of the tree).
  virtual void Build(SceneObject& root) const = 0;

 private:
  std::string name_;
};

class CodeTemplate final : public Template {
 public:
  using Builder = std::function<void(SceneObject& root)>;
  CodeTemplate(std::string name, Builder builder)
      : Template(std::move(name)), builder_(std::move(builder)) {}

 protected:
  void Build(SceneObject& root) const override { builder_(root); }

 private:
  Builder builder_;
};

// Where a World hook runs in the frame.
enum class FramePhase { Input, Pointer, LateUpdate, Render, Present };

// Hears where World::Step is in each frame (frame statistics). Main thread only.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // Before the clock tick.
  virtual void FrameBegins() {}
  // After the Pointer hooks, after the deferred destroys (so `Pointer` closes the input part and
  // `LateUpdate` the updates), after the Render hooks and after the Present hooks.
  virtual void PhaseEnds(FramePhase /*phase*/) {}
};

class Scene {
 public:
  explicit Scene(World& world, std::string name = "Scene");
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  World& GetWorld() const { return world_; }

  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // Destroys at the end of the frame (after `delaySeconds` of game time when > 0).
  void Destroy(SceneObject& object, float delaySeconds = 0);
  void Destroy(Component& component);
  // Destroys now, with OnDisable and OnDestroy; for scene teardown and tools.
  void DestroyImmediate(SceneObject& object);

  // Top-level objects in sibling order.
  const std::vector<SceneObject*>& Roots() const { return roots_; }
  // First object of that name in creation order, active or not.
  SceneObject* Find(std::string_view name) const;
  // Every live component of type T in creation order, active ones only unless asked.
  template <typename T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
      if (o->destroyed_ || (!includeInactive && !o->ActiveInHierarchy())) continue;
      for (T* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
  }
  template <typename T>
  T* FindComponent(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (o->destroyed_ || (!includeInactive && !o->ActiveInHierarchy())) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  std::size_t ObjectCount() const { return objects_.size(); }

  // Calls fn for every active and enabled component, in creation order.
  void ForEachActiveComponent(const std::function<void(Component&)>& fn) const;

  // Keeps `object` alive as long as the scene: released after the scene's objects were
  // destroyed, in reverse order (the container that made the scene's services).
  void Keep(std::shared_ptr<void> object) { kept_.push_back(std::move(object)); }

  // Frame steps, called by World::Step in the frame order.
  void RunStarts();
  void RunUpdates();
  void RunDestroys();

 private:
  friend class SceneObject;
  friend class Component;
  friend class Template;
  friend class World;

  struct PendingDestroy {
    SceneObject* object;
    Component* component;
    std::weak_ptr<const int> life;
    double at;
  };
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& c);
  // OnDestroy, then the component is marked destroyed and leaves every list and runner.
  void Retire(Component& c);
  void Register(Component& c);
  // Moves a top-level object and its subtree into `target` (objects kept across a change).
  void MoveTo(SceneObject& root, Scene& target);

  World& world_;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  std::vector<Component*> components_;  // creation order; null once destroyed
  std::vector<Component*> unstarted_;   // waiting for OnStart; null once destroyed
  std::vector<PendingDestroy> pendingDestroys_;
  int batchDepth_ = 0;                  // > 0 while a template is being built
  std::vector<Component*> batchQueue_;  // components waiting for OnCreate after the build
  std::vector<std::shared_ptr<void>> kept_;
};

// A service that hears the application's lifecycle (World::AddAppListener). Main thread only.
class AppListener {
 public:
  virtual ~AppListener() = default;
  virtual void OnPause() {}
  virtual void OnResume() {}
  virtual void OnQuit() {}
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Scene& CurrentScene() { return *scene_; }
  FrameClock& Time() { return clock_; }
  const FrameClock& Time() const { return clock_; }
  RoutineRunner& Routines() { return routines_; }

  // Runs one frame that lasted `realSeconds` (see the frame order at the top of this file).
  void Step(double realSeconds);
  bool InFrame() const { return inFrame_; }

  // Registers fn at a point of the frame; hooks of one phase run in registration order.
  std::uint64_t AddFrameHook(FramePhase phase, std::function<void()> fn);
  void RemoveFrameHook(std::uint64_t id);
  // Not owned; nullptr detaches it.
  void SetFrameObserver(FrameObserver* observer) { observer_ = observer; }

  // Replaces the current scene with a new, empty one named `name`: every object not kept is
  // destroyed (OnDisable, OnDestroy); kept objects move over unchanged. Returns the new scene.
  Scene& ReplaceScene(std::string name);
  // Keeps a top-level object (and its subtree) across scene changes.
  void KeepAcrossSceneChange(SceneObject& object);
  bool IsKept(const SceneObject& object) const;

  // Platform services by type (render device, input, audio, assets...), not owned.
  template <typename T>
  void SetService(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <typename T>
  T* Service() const {
    return static_cast<T*>(ServiceOf(std::type_index(typeid(T))));
  }
  // The service set for `type` (as a T* of that type), or null.
  void* ServiceOf(std::type_index type) const {
    auto it = services_.find(type);
    return it == services_.end() ? nullptr : it->second;
  }

  // Raised after a scene change, with the new scene.
  std::vector<std::function<void(Scene&)>> onSceneChanged;

  // Application lifecycle (see the top of this file): components first, then listeners in
  // registration order. Setting the state it already has does nothing; Quit runs once, and a
  // paused world is not resumed by it.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  void Quit();
  bool HasQuit() const { return quit_; }
  // Not owned; a listener removes itself before it dies (it may do so while being called).
  void AddAppListener(AppListener& listener);
  void RemoveAppListener(AppListener& listener);

 private:
  void RunHooks(FramePhase phase);
  void Notify(void (Component::*hook)(), void (AppListener::*call)());

  FrameClock clock_;
  RoutineRunner routines_{clock_};
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<Scene>> retiredScenes_;
  std::vector<std::pair<const SceneObject*, std::weak_ptr<const int>>> kept_;
  struct Hook {
    std::uint64_t id;
    FramePhase phase;
    std::function<void()> fn;
  };
  std::vector<Hook> hooks_;
  std::uint64_t lastHookId_ = 0;
  FrameObserver* observer_ = nullptr;
  std::unordered_map<std::type_index, void*> services_;
  std::vector<AppListener*> appListeners_;  // null once removed during a call
  int notifying_ = 0;
  bool inFrame_ = false;
  bool paused_ = false;
  bool quit_ = false;
};

template <typename T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace sq
