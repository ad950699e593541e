// PoolManager: instances made up front, reused least recently placed first.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/scene.h"
#include "packages/pool/pool_manager.h"

namespace {

TEST(Pool, ReusesTheLeastRecentlyPlacedInstanceAndSkipsDestroyedOnes) {
  sq::World world;
  // A manager of its own, not Instance(), so no pool carries over from elsewhere.
  sq::PoolManager pools;
  auto tile = std::make_shared<sq::CodeTemplate>("Tile", [](sq::SceneObject&) {});
  auto other = std::make_shared<sq::CodeTemplate>("Other", [](sq::SceneObject&) {});
  const int key = pools.CreatePool(tile, 2, world.CurrentScene());
  EXPECT_GT(key, 0);
  EXPECT_EQ(pools.KeyOf(tile), key);
  EXPECT_NE(pools.KeyOf(other), key);
  const auto made = pools.Instances(key);
  ASSERT_EQ(made.size(), 2u);
  for (sq::SceneObject* o : made) EXPECT_FALSE(o->ActiveSelf()) << "waiting in the pool";

  // The queue turns from first, second to second, first and back again, so the third call reaches
  // first.
  sq::SceneObject* first = pools.Reuse(key, {0, 0, 0}, {});
  sq::SceneObject* second = pools.Reuse(key, {0, 0, 50}, {});
  sq::SceneObject* third = pools.Reuse(key, {0, 0, 100}, {});
  EXPECT_EQ(first, made[0]);
  EXPECT_EQ(second, made[1]);
  EXPECT_EQ(third, first) << "the third placement moves the first instance";
  EXPECT_TRUE(third->ActiveSelf());
  EXPECT_EQ(third->GetTransform().Position(), (sq::Vec3{0, 0, 100}));
  // KeyOf gives a key without making a pool, so this one has nothing to place.
  EXPECT_EQ(pools.Reuse(pools.KeyOf(other), {}, {}), nullptr) << "no pool for that key";

  // After three placements second is the least recently placed, so it would have been next had it
  // lived.
  world.CurrentScene().DestroyImmediate(*second);
  EXPECT_EQ(pools.Reuse(key, {0, 0, 150}, {}), first) << "the destroyed one drops out";
  world.CurrentScene().DestroyImmediate(*first);
  // The pool still exists but holds no live instance.
  EXPECT_EQ(pools.Reuse(key, {}, {}), nullptr);
}

}  // namespace
