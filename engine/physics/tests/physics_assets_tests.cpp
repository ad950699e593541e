/*
 * Runs the path from JSON templates on disk to logged pointer events. Two templates are written to
 * a temporary directory, loaded through the asset database and instantiated into a scene, where
 * collider fields and a direct raycast are checked. Touches fed to the input then reach the box
 * through the dispatcher, one world step per change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/asset_database.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/pointer.h"

namespace sq {
namespace {

// Colliders come out of a template with their fields, and the logger reports what the pointer
// dispatch gives it.
TEST(PhysicsAssets, CollidersFromTemplatesAndLoggedPointerEvents) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const auto root = std::filesystem::temp_directory_path() /
                    ("squish-physics-assets-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  std::ofstream(root / "box.json") << R"({"object": {"name": "Box", "components": [
      {"type": "BoxCollider", "fields": {"size": [2, 2, 2], "center": [0, 0, 5]}},
      {"type": "PointerEventLogger"}]}})";
  std::ofstream(root / "ball.json") << R"({"object": {"name": "Ball", "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.25}}]}})";
  AssetDatabase db(root);
  World world;
  Input input;
  input.Install(world);
  PointerDispatcher pointers;
  pointers.Install(world);
  // Pointer coordinates serve directly as world x and y, so a touch at (0.5, 0.5) casts the same
  // ray as the direct raycast below.
  pointers.SetRayProvider([](Vec2 p) { return std::optional<Ray>(Ray({p.x, p.y, 0}, {0, 0, 1})); });
  auto box = db.Load<Template>("box.json");
  auto ball = db.Load<Template>("ball.json");
  ASSERT_TRUE(box) << box.error;
  ASSERT_TRUE(ball) << ball.error;
  SceneObject& b = box->Instantiate(world.CurrentScene());
  SceneObject& s = ball->Instantiate(world.CurrentScene());
  EXPECT_EQ(b.GetComponent<BoxCollider>()->Size(), (Vec3{2, 2, 2}));
  EXPECT_EQ(s.GetComponent<SphereCollider>()->Radius(), 0.25f);
  const auto hit = Physics::Raycast(world.CurrentScene(), Ray({0.5f, 0.5f, 0}, {0, 0, 1}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, b.GetComponent<BoxCollider>());
  // The box is centred at z = 5 with half depth 1, so its front face is 4 from the origin plane.
  EXPECT_NEAR(hit->distance, 4, 1e-5f);

  ScopedLogCapture capture;
  input.TouchDown(0, {0.5f, 0.5f});
  world.Step(1.0 / 60);
  input.TouchUp(0, {0.5f, 0.5f});
  world.Step(1.0 / 60);
  std::vector<std::string> lines;
  for (const LogLine& l : capture.Lines()) lines.push_back(l.message);
  EXPECT_EQ(lines, (std::vector<std::string>{"Box: pointer press", "Box: pointer release",
                                             "Box: pointer click"}));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace sq
