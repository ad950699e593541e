#pragma once
// PoolManager: pools of template instances, reused in turn instead of made and destroyed.
//
// One shared instance (Instance()). CreatePool makes `size` inactive instances of a template at
// the top level of the given scene, keyed by the template's key; Reuse takes the least recently
// placed instance of a pool, activates it and puts it at a world position and rotation, so a
// template's third placement with a pool of two moves its first instance again. Instances that
// were destroyed (a scene change) drop out of their pool; a pool with none left places nothing.
// Main thread only.

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

class PoolManager {
 public:
  static PoolManager& Instance();

  // The template's key: a number above 0 given to each template the first time it is seen and
  // kept while the template lives.
  int KeyOf(const std::shared_ptr<const Template>& templ);

  // Makes (or makes again, replacing the old instances' places in the pool) a pool of `size`
  // instances of `templ` in `scene`. Returns the pool's key.
  int CreatePool(const std::shared_ptr<const Template>& templ, int size, Scene& scene);
  // The least recently placed live instance of pool `key`, active and placed; null without one.
  SceneObject* Reuse(int key, Vec3 position, Quat rotation);

  // Live instances of pool `key` in placing order (least recently placed first).
  std::vector<SceneObject*> Instances(int key);
  // Forgets every pool and key (instances already made stay in their scene).
  void Clear();

 private:
  struct Known {
    std::weak_ptr<const Template> templ;
    int key;
  };
  std::vector<Known> keys_;
  int lastKey_ = 0;
  std::unordered_map<int, std::deque<Ref<SceneObject>>> pools_;
};

}  // namespace sq
