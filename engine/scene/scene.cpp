/*
 * Runs the scene graph: it resolves transforms through their parents, drives component hooks, and
 * steps frames. Attach registers a component with its Scene, whose lists RunStarts and RunUpdates
 * then walk. Changes of activity go through PropagateActivation to RunCreateAndEnable or
 * RunDisable, except while batchDepth_ is above 0, when Template::Instantiate creates the queued
 * components after the build. Destroy only queues; RunDestroys later hands what is due to
 * DestroyNow or DestroyComponentNow, and both use Retire to take components out of the shared
 * lists. World::Step fixes the order of these steps, and ReplaceScene may swap the Scene between
 * or during them.
 */
#include "engine/scene/scene.h"

#include "engine/log/log.h"

namespace sq {
namespace {

// Divides per axis; an axis with scale 0 gives 0 instead of infinity or NaN, so a flattened axis
// can't be recovered by the inverse transforms.
Vec3 InverseScale(Vec3 v, Vec3 s) {
  return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

// The object and its descendants, parents before children.
std::vector<SceneObject*> Subtree(SceneObject& root) {
  // The list is also the work queue: children are appended while it is walked, so it is read by
  // index, as push_back may move its storage.
  std::vector<SceneObject*> tree{&root};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (SceneObject* child : tree[i]->Children()) tree.push_back(child);
  return tree;
}

// Nulls the slot instead of erasing it, so that the entries after it keep their index for a loop
// that is walking the list.
void Unlink(std::vector<Component*>& list, const Component* c) {
  for (Component*& p : list)
    if (p == c) p = nullptr;
}

}  // namespace

// ---- Transform ----

Transform* Transform::Parent() const {
  SceneObject* p = owner_.Parent();
  return p ? &p->GetTransform() : nullptr;
}

Vec3 Transform::Position() const { return Parent() ? Parent()->TransformPoint(localPosition_) : localPosition_; }

Quat Transform::Rotation() const {
  // The parent's rotation stands on the left, so the local rotation applies first.
  return Parent() ? Parent()->Rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::LossyScale() const {
  return Parent() ? sq::Scale(Parent()->LossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vec3 world) {
  // Stores the value that TransformPoint of the parent maps back to `world`. With a parent at x =
  // 1 and scale 2, unrotated, world x = 7 is stored as 3.
  localPosition_ = Parent() ? Parent()->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quat world) {
  // Normalized because the product of two quaternions picks up rounding error, which would build
  // up over repeated calls.
  localRotation_ = Parent() ? (Parent()->Rotation().Inverse() * world).Normalized() : world;
}

Mat4 Transform::LocalToWorldMatrix() const {
  return Parent() ? Parent()->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

Mat4 Transform::WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

Vec3 Transform::TransformPoint(Vec3 p) const {
  // Scale, then rotation, then position, one level at a time up to the root. InverseTransformPoint
  // undoes these in the opposite order, starting at the root.
  const Vec3 inParent = localPosition_ + localRotation_ * sq::Scale(localScale_, p);
  return Parent() ? Parent()->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 p) const {
  const Vec3 inParent = Parent() ? Parent()->InverseTransformPoint(p) : p;
  return InverseScale(localRotation_.Inverse() * (inParent - localPosition_), localScale_);
}

Vec3 Transform::TransformVector(Vec3 v) const {
  const Vec3 inParent = localRotation_ * sq::Scale(localScale_, v);
  return Parent() ? Parent()->TransformVector(inParent) : inParent;
}

Vec3 Transform::InverseTransformVector(Vec3 v) const {
  const Vec3 inParent = Parent() ? Parent()->InverseTransformVector(v) : v;
  return InverseScale(localRotation_.Inverse() * inParent, localScale_);
}

// ---- Component ----

Transform& Component::GetTransform() const { return object_->GetTransform(); }
Scene& Component::GetScene() const { return object_->GetScene(); }
World& Component::GetWorld() const { return object_->GetWorld(); }

bool Component::IsActiveAndEnabled() const {
  // created_ keeps this false during a template build, so such a component gets no frame or
  // application hooks before its OnCreate.
  return !destroyed_ && enabled_ && created_ && object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || destroyed_) return;
  enabled_ = enabled;
  if (enabled) {
    // Before OnCreate only the flag changes; RunCreateAndEnable reads it later. live_ prevents a
    // second OnEnable without an OnDisable between them.
    if (created_ && !live_ && object_->ActiveInHierarchy()) RunEnable();
  } else if (live_) {
    // Routines keep running when only the component is disabled; deactivating its object or
    // destroying it passes true.
    RunDisable(false);
  }
}

void Component::RunCreateAndEnable() {
  if (destroyed_) return;
  if (!created_) {
    // Set before the call, so that an OnCreate that toggles its object's activity and so comes
    // back here doesn't run a second time.
    created_ = true;
    OnCreate();
  }
  // Tested afresh because OnCreate may have disabled the component, deactivated its object, or
  // already caused OnEnable through SetEnabled.
  if (enabled_ && !live_ && !destroyed_ && object_->ActiveInHierarchy()) RunEnable();
}

void Component::RunEnable() {
  live_ = true;
  OnEnable();
}

void Component::RunDisable(bool stopRoutines) {
  // Cleared before the hook, so an OnDisable that deactivates its own object doesn't get called
  // again.
  live_ = false;
  OnDisable();
  if (stopRoutines) GetWorld().Routines().StopAll(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // enabled_ is not tested: a disabled component on an active object may start routines.
  if (destroyed_ || !object_->ActiveInHierarchy()) {
    Log::Error("Routine couldn't be started because the object '{0}' is inactive",
               object_->Name());
    return {};
  }
  return GetWorld().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { GetWorld().Routines().Stop(handle); }
void Component::StopAllRoutines() { GetWorld().Routines().StopAll(this); }

void Component::InvokeRepeating(std::string name, std::function<void()> call, float delay,
                                float period) {
  // Unlike StartRoutine, this needs no active object. RunDisable doesn't call CancelInvoke; Retire
  // does.
  GetWorld().Routines().Invoke(this, std::move(name), std::move(call), delay, period);
}

void Component::Invoke(std::string name, std::function<void()> call, float delay) {
  GetWorld().Routines().Invoke(this, std::move(name), std::move(call), delay, 0);
}

void Component::CancelInvoke() { GetWorld().Routines().CancelInvoke(this); }
void Component::CancelInvoke(const std::string& name) {
  GetWorld().Routines().CancelInvoke(this, name);
}
bool Component::IsInvoking(const std::string& name) const {
  return object_->GetWorld().Routines().IsInvoking(this, name);
}

// ---- SceneObject ----

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene),
      name_(std::move(name)),
      transform_(*this),
      life_(std::make_shared<const int>(0)) {}

SceneObject::~SceneObject() = default;

World& SceneObject::GetWorld() const { return scene_->GetWorld(); }

bool SceneObject::ActiveInHierarchy() const {
  // A destroyed ancestor counts as inactive, but one that is only waiting for its destruction
  // still counts as active.
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_ || o->destroyed_) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Compared before and after because the own flag may make no difference: under an inactive
  // parent it changes and no hook runs.
  const bool was = ActiveInHierarchy();
  activeSelf_ = active;
  const bool now = ActiveInHierarchy();
  if (was != now) PropagateActivation(now);
}

void SceneObject::PropagateActivation(bool becameActive) {
  if (scene_->batchDepth_ > 0) return;  // the end of the build creates and enables
  // Read by index with a fresh size each time, since a hook may add components to this object and
  // so move the vector.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (becameActive) c.RunCreateAndEnable();
    else if (c.live_) c.RunDisable(true);
  }
  // A copy, because hooks may add, remove or reorder children. A child whose own flag is off is
  // skipped with its subtree, as its state in the hierarchy hasn't changed.
  const std::vector<SceneObject*> children = children_;
  for (SceneObject* child : children)
    if (child->activeSelf_ && !child->destroyed_) child->PropagateActivation(becameActive);
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  // Must precede the rest: OnCreate and OnEnable may run below and reach the object, scene and
  // world through it.
  ref.object_ = this;
  components_.push_back(std::move(c));
  // Registered even on an inactive object, so frame order follows the order of adding, not of
  // activation.
  scene_->Register(ref);
  if (scene_->batchDepth_ > 0) scene_->batchQueue_.push_back(&ref);
  else if (ActiveInHierarchy()) ref.RunCreateAndEnable();
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (SceneObject* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

std::vector<SceneObject*>& SceneObject::SiblingList() {
  return parent_ ? parent_->children_ : scene_->roots_;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Walks up from the new parent. Meeting this object would mean a cycle, in which the walks to
  // the root would never end.
  for (SceneObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      Log::Error("Can't make '{0}' a child of its own descendant '{1}'", name_, parent->name_);
      return;
    }
  }
  // Read before relinking, since world values depend on the old parent chain.
  const Vec3 position = transform_.Position();
  const Quat rotation = transform_.Rotation();
  const Vec3 scale = transform_.LossyScale();
  const bool was = ActiveInHierarchy();
  // SiblingList follows parent_, so the erase must come before the assignment and the push_back
  // after it.
  std::erase(SiblingList(), this);
  parent_ = parent;
  SiblingList().push_back(this);
  if (worldPositionStays) {
    transform_.SetPosition(position);
    transform_.SetRotation(rotation);
    const Vec3 parentScale = parent ? parent->transform_.LossyScale() : Vec3::One();
    // World scale 6 under a parent of scale 2 gives local scale 3; a parent axis of 0 gives 0.
    transform_.SetLocalScale(InverseScale(scale, parentScale));
  }
  const bool now = ActiveInHierarchy();
  if (was != now) PropagateActivation(now);
}

int SceneObject::SiblingIndex() const {
  const auto& list = const_cast<SceneObject*>(this)->SiblingList();
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void SceneObject::SetSiblingIndex(int index) {
  auto& list = SiblingList();
  // Removed first, so the index counts among the other siblings. Moving A in A, B, C, D to 2 gives
  // B, C, A, D; an index of 99 is clamped to 3, the end.
  std::erase(list, this);
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void SceneObject::SetAsLastSibling() {
  auto& list = SiblingList();
  std::erase(list, this);
  list.push_back(this);
}

// ---- Template ----

SceneObject& Template::Instantiate(Scene& scene, SceneObject* parent,
                                   const InstantiateHook& hook) const {
  // A copy made inside another build (by that build's injection hook) is complete when this
  // returns: only the components queued since this build began are created here; the outer
  // build's wait for its own end.
  const std::size_t first = scene.batchQueue_.size();
  ++scene.batchDepth_;
  SceneObject& root = scene.CreateObject(name_, parent);
  Build(root);
  if (hook) hook(root);
  --scene.batchDepth_;
  const auto from = scene.batchQueue_.begin() + static_cast<std::ptrdiff_t>(first);
  // Copied out and erased before any hook runs, because an OnCreate may instantiate another
  // template and use batchQueue_ itself.
  const std::vector<Component*> queue(from, scene.batchQueue_.end());
  scene.batchQueue_.erase(from, scene.batchQueue_.end());
  for (Component* c : queue) {
    // Queue entries belong to objects of this build that are still alive.
    if (c->destroyed_ || c->object_->destroyed_) continue;
    if (c->object_->ActiveInHierarchy()) c->RunCreateAndEnable();
  }
  return root;
}

// ---- Scene ----

Scene::Scene(World& world, std::string name) : world_(world), name_(std::move(name)) {}

Scene::~Scene() {
  while (!roots_.empty()) DestroyNow(*roots_.back());
  while (!kept_.empty()) kept_.pop_back();
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
  // Held by pointer, so references to objects stay valid when objects_ grows.
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  } else {
    roots_.push_back(&o);
  }
  return o;
}

void Scene::Register(Component& c) {
  components_.push_back(&c);
  unstarted_.push_back(&c);
}

void Scene::Destroy(SceneObject& object, float delaySeconds) {
  if (object.destroyed_) return;
  // A delayed destroy leaves the flag unset. Repeated calls queue several entries; once the first
  // is carried out, the token has expired and the others are dropped.
  if (delaySeconds <= 0) object.destroyPending_ = true;
  pendingDestroys_.push_back(
      {&object, nullptr, object.Life(), world_.Time().Time() + std::max(delaySeconds, 0.0f)});
}

void Scene::Destroy(Component& component) {
  if (component.destroyed_) return;
  pendingDestroys_.push_back({nullptr, &component, component.Life(), world_.Time().Time()});
}

void Scene::DestroyImmediate(SceneObject& object) { DestroyNow(object); }

SceneObject* Scene::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->name_ == name) return o.get();
  return nullptr;
}

void Scene::ForEachActiveComponent(const std::function<void(Component&)>& fn) const {
  // The count is taken first, so components added by fn are not visited in this pass.
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->IsActiveAndEnabled()) fn(*c);
  }
}

void Scene::RunStarts() {
  // Swapped out, so components added by an OnStart gather in the empty list and start in the next
  // frame.
  const std::vector<Component*> pending = std::exchange(unstarted_, {});
  std::vector<Component*> later;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    Component* c = pending[i];
    if (!c) continue;
    if (c->IsActiveAndEnabled()) {
      c->started_ = true;
      c->OnStart();
    } else {
      // Inactive or disabled ones keep waiting, and go back in front of newcomers to preserve the
      // order.
      later.push_back(c);
    }
  }
  // Components added during these OnStart calls are already in unstarted_.
  unstarted_.insert(unstarted_.begin(), later.begin(), later.end());
}

void Scene::RunUpdates() {
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    // started_ keeps a component enabled during this pass from getting OnUpdate before its
    // OnStart.
    if (c && c->started_ && c->IsActiveAndEnabled()) c->OnUpdate();
  }
}

void Scene::RunDestroys() {
  const double now = world_.Time().Time();
  // OnDisable and OnDestroy may queue further destroys, which the next round takes. The limit of
  // 64 rounds ends a chain that keeps feeding itself; what is left waits for the next frame.
  for (int round = 0; round < 64 && !pendingDestroys_.empty(); ++round) {
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> keep;
    for (PendingDestroy& p : pendingDestroys_) {
      if (p.life.expired()) continue;
      (p.at <= now + 1e-9 ? due : keep).push_back(p);
    }
    // Stored before the destroys run, so that entries queued by their hooks are added to it and
    // not overwritten.
    pendingDestroys_ = std::move(keep);
    if (due.empty()) break;
    for (PendingDestroy& p : due) {
      if (p.life.expired()) continue;  // went with an earlier one
      if (p.object) DestroyNow(*p.object);
      else DestroyComponentNow(*p.component);
    }
  }
  std::erase(components_, nullptr);
}

void Scene::Retire(Component& c) {
  // A component that never had OnCreate gets no OnDestroy. The hook runs before destroyed_ is set,
  // so GetComponent still finds the component; routines and invokes it starts are stopped below.
  if (c.created_) c.OnDestroy();
  c.destroyed_ = true;
  world_.Routines().StopAll(&c);
  world_.Routines().CancelInvoke(&c);
  Unlink(components_, &c);
  Unlink(unstarted_, &c);
  Unlink(batchQueue_, &c);
}

void Scene::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  if (c.live_) c.RunDisable(true);
  Retire(c);
  auto& list = c.object_->components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &c) {
      // Taken out of the list before it is freed, so its destructor doesn't run while the object
      // still lists it.
      std::unique_ptr<Component> dying = std::move(*it);
      list.erase(it);
      break;  // `dying` frees the component here, its life token with it
    }
  }
}

void Scene::DestroyNow(SceneObject& object) {
  if (object.destroyed_) return;
  // Hooks run in two passes, OnDisable over the whole tree and then OnDestroy, so an OnDestroy
  // finds the rest of the tree disabled but not yet freed.
  const std::vector<SceneObject*> tree = Subtree(object);
  for (SceneObject* o : tree)
    for (std::size_t i = 0; i < o->components_.size(); ++i)
      if (o->components_[i]->live_) o->components_[i]->RunDisable(true);
  for (SceneObject* o : tree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (!c.destroyed_) Retire(c);
    }
  }
  // Only the top object needs unlinking; the links below it go with the tree.
  std::erase(object.SiblingList(), &object);
  for (SceneObject* o : tree) {
    o->destroyed_ = true;
    // Dropping the tokens makes Refs read empty and queued destroys expire before the memory is
    // freed below.
    o->life_.reset();
    for (auto& c : o->components_) c->life_.reset();
  }
  std::erase_if(objects_, [](const auto& o) { return o->destroyed_; });
}

void Scene::MoveTo(SceneObject& root, Scene& target) {
  const std::vector<SceneObject*> tree = Subtree(root);
  std::erase(roots_, &root);
  target.roots_.push_back(&root);
  for (SceneObject* o : tree) {
    o->scene_ = &target;
    for (auto& c : o->components_) {
      // Looked up before Unlink nulls the entry. A component that has started isn't queued again,
      // so OnStart doesn't repeat in the new scene.
      const bool unstarted = std::find(unstarted_.begin(), unstarted_.end(), c.get()) != unstarted_.end();
      Unlink(components_, c.get());
      Unlink(unstarted_, c.get());
      target.components_.push_back(c.get());
      if (unstarted) target.unstarted_.push_back(c.get());
    }
  }
  // Only ownership moves; addresses and life tokens stay the same, so Refs to kept objects remain
  // valid.
  for (auto& owned : objects_) {
    if (std::find(tree.begin(), tree.end(), owned.get()) != tree.end())
      target.objects_.push_back(std::move(owned));
  }
  std::erase(objects_, nullptr);
  std::erase(components_, nullptr);
}

// ---- World ----

World::World() : scene_(std::make_unique<Scene>(*this, "Scene")) {}

World::~World() {
  // Scenes go while the other members still exist: their teardown stops routines, and OnDestroy
  // hooks may look up services or remove frame hooks.
  retiredScenes_.clear();
  scene_.reset();
}

void World::Step(double realSeconds) {
  inFrame_ = true;
  // Read once, so an observer set or detached during the frame takes effect in the next one.
  FrameObserver* observer = observer_;
  const auto ends = [observer](FramePhase phase) {
    if (observer) observer->PhaseEnds(phase);
  };
  if (observer) observer->FrameBegins();
  clock_.Tick(realSeconds);
  RunHooks(FramePhase::Input);
  RunHooks(FramePhase::Pointer);
  ends(FramePhase::Pointer);
  scene_->RunStarts();
  scene_->RunUpdates();
  routines_.ResumeDue();
  RunHooks(FramePhase::LateUpdate);
  scene_->RunDestroys();
  ends(FramePhase::LateUpdate);
  RunHooks(FramePhase::Render);
  ends(FramePhase::Render);
  RunHooks(FramePhase::Present);
  ends(FramePhase::Present);
  // Cleared before the retired scenes are destroyed, so a ReplaceScene from their teardown hooks
  // doesn't push into the vector being emptied.
  inFrame_ = false;
  retiredScenes_.clear();
}

std::uint64_t World::AddFrameHook(FramePhase phase, std::function<void()> fn) {
  hooks_.push_back({++lastHookId_, phase, std::move(fn)});
  return lastHookId_;
}

void World::RemoveFrameHook(std::uint64_t id) {
  // Only emptied here, since RunHooks may be walking the list; it erases empty hooks at the end of
  // its pass.
  for (Hook& h : hooks_)
    if (h.id == id) h.fn = nullptr;
}

void World::RunHooks(FramePhase phase) {
  // Hooks added during the pass wait for the next run of their phase.
  const std::size_t count = hooks_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
    auto fn = hooks_[i].fn;  // the hook may add hooks, which moves the vector
    fn();
  }
  std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

void World::SetPaused(bool paused) {
  if (paused == paused_ || quit_) return;
  paused_ = paused;
  if (paused) Notify(&Component::OnPause, &AppListener::OnPause);
  else Notify(&Component::OnResume, &AppListener::OnResume);
}

void World::Quit() {
  if (quit_) return;
  // Set before notifying, so a Quit or SetPaused called from an OnQuit does nothing.
  quit_ = true;
  Notify(&Component::OnQuit, &AppListener::OnQuit);
}

void World::AddAppListener(AppListener& listener) {
  if (std::find(appListeners_.begin(), appListeners_.end(), &listener) == appListeners_.end())
    appListeners_.push_back(&listener);
}

void World::RemoveAppListener(AppListener& listener) {
  std::replace(appListeners_.begin(), appListeners_.end(), &listener,
               static_cast<AppListener*>(nullptr));
  // During a notification the null stays, to keep the indexes in Notify valid; the outermost
  // Notify erases it.
  if (notifying_ == 0) std::erase(appListeners_, nullptr);
}

void World::Notify(void (Component::*hook)(), void (AppListener::*call)()) {
  scene_->ForEachActiveComponent([hook](Component& c) { (c.*hook)(); });
  // Listeners added during the calls hear the next change; removed ones are skipped.
  ++notifying_;
  const std::size_t count = appListeners_.size();
  for (std::size_t i = 0; i < count; ++i)
    if (AppListener* l = appListeners_[i]) (l->*call)();
  if (--notifying_ == 0) std::erase(appListeners_, nullptr);
}

void World::KeepAcrossSceneChange(SceneObject& object) {
  if (object.Parent()) {
    Log::Warning("Only top-level objects can be kept across a scene change; '{0}' has a parent",
                 object.Name());
    return;
  }
  if (!IsKept(object)) kept_.emplace_back(&object, object.Life());
}

bool World::IsKept(const SceneObject& object) const {
  // The token is checked along with the address, because a new object may reuse the memory of a
  // destroyed one.
  for (const auto& [o, life] : kept_)
    if (o == &object && !life.expired()) return true;
  return false;
}

Scene& World::ReplaceScene(std::string name) {
  auto next = std::make_unique<Scene>(*this, std::move(name));
  std::erase_if(kept_, [](const auto& k) { return k.second.expired(); });
  // A copy, as MoveTo takes objects out of the list being walked.
  const std::vector<SceneObject*> roots = scene_->Roots();
  for (SceneObject* root : roots)
    if (IsKept(*root)) scene_->MoveTo(*root, *next);
  // The new scene is current before the old one is destroyed. Outside a frame the old teardown
  // hooks run before onSceneChanged; within one they wait for the end of Step, and the remaining
  // steps use the new scene.
  std::unique_ptr<Scene> old = std::exchange(scene_, std::move(next));
  if (inFrame_) retiredScenes_.push_back(std::move(old));  // its loops may still be running
  else old.reset();
  for (auto& fn : onSceneChanged) fn(*scene_);
  return *scene_;
}

}  // namespace sq
