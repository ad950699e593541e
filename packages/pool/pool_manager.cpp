/*
 * Hands out instances of a template in rotation. KeyOf turns a template into a number, CreatePool
 * fills a queue under that number, and Reuse moves the front of the queue to the back and places
 * it. The queues hold references that read null once an object is destroyed, so Reuse drops those
 * before it picks.
 */
#include "packages/pool/pool_manager.h"

#include <algorithm>

#include "engine/log/log.h"

namespace sq {

PoolManager& PoolManager::Instance() {
  static PoolManager manager;
  return manager;
}

int PoolManager::KeyOf(const std::shared_ptr<const Template>& templ) {
  if (!templ) return 0;
  // Keys of expired templates are not given out again, because lastKey_ only grows.
  std::erase_if(keys_, [](const Known& k) { return k.templ.expired(); });
  for (const Known& k : keys_)
    if (k.templ.lock() == templ) return k.key;
  keys_.push_back({templ, ++lastKey_});
  return lastKey_;
}

int PoolManager::CreatePool(const std::shared_ptr<const Template>& templ, int size, Scene& scene) {
  const int key = KeyOf(templ);
  if (!key) {
    Log::Error("PoolManager: a pool needs a template");
    return 0;
  }
  auto& pool = pools_[key];
  // Only the queue is emptied; the old instances stay in their scene.
  pool.clear();
  for (int i = 0; i < size; ++i) {
    SceneObject& made = templ->Instantiate(scene);
    made.SetActive(false);
    pool.emplace_back(&made);
  }
  return key;
}

SceneObject* PoolManager::Reuse(int key, Vec3 position, Quat rotation) {
  auto it = pools_.find(key);
  if (it == pools_.end()) return nullptr;
  auto& pool = it->second;
  std::erase_if(pool, [](const Ref<SceneObject>& r) { return !r.Get(); });
  if (pool.empty()) return nullptr;
  // The front is live after the erase above. With A and B queued, placing A leaves B, A.
  Ref<SceneObject> next = pool.front();
  pool.pop_front();
  pool.push_back(next);
  SceneObject& object = *next.Get();
  object.SetActive(true);
  object.GetTransform().SetPosition(position);
  object.GetTransform().SetRotation(rotation);
  return &object;
}

std::vector<SceneObject*> PoolManager::Instances(int key) {
  std::vector<SceneObject*> out;
  auto it = pools_.find(key);
  if (it == pools_.end()) return out;
  for (const Ref<SceneObject>& r : it->second)
    if (SceneObject* o = r.Get()) out.push_back(o);
  return out;
}

void PoolManager::Clear() {
  // lastKey_ is kept, so a key handed out before this finds no pool afterwards.
  keys_.clear();
  pools_.clear();
}

}  // namespace sq
