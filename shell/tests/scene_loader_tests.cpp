#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/scenes.h"
#include "engine/log/log.h"
#include "engine/scene/ref.h"
#include "shell/scene_loader.h"

namespace {

namespace fs = std::filesystem;

// A scene list of two: the boot scene (the test builds its objects in code) and the main scene.
class SceneLoaderTest : public ::testing::Test {
 protected:
  SceneLoaderTest()
      : root_(fs::temp_directory_path() / ("squish-shell-" + std::to_string(getpid()))) {
    fs::create_directories(root_ / "scenes");
    std::ofstream(root_ / "scenes/scenes.json")
        << R"({"scenes": ["scenes/boot.json", "scenes/main.json"]})";
    std::ofstream(root_ / "scenes/boot.json") << R"({"name": "Boot", "objects": []})";
    std::ofstream(root_ / "scenes/main.json")
        << R"({"name": "Main", "objects": [{"name": "Toy"}, {"name": "UI"}]})";
  }
  ~SceneLoaderTest() override { fs::remove_all(root_); }

  fs::path root_;
};

// Frames of 1/8 s of real time; the frame numbers count from 1, the frame of OnStart.
TEST_F(SceneLoaderTest, WaitsInGameTimeLoadsThenWaitsInRealTimeAndDestroysOnlyItsObject) {
  struct Case {
    const char* what;
    float delay, minWaitTime, timeScale;
    int sceneId;
    int loadedAt, destroyedAt;  // frames; -1 never (within 40 frames)
  };
  // A background load is read in the frame after it started and arrives in the one after that.
  const Case cases[] = {
      // 0.5 s of game time at half speed is 8 frames: loading starts in frame 9 and arrives in
      // frame 11, during the real-time wait of 8 frames, which ends in frame 17.
      {"load done during the wait", 0.5f, 1.0f, 0.5f, 1, 11, 17},
      {"no delay, no wait: gone in the frame the load arrives", 0, 0, 1, 1, 3, 3},
      {"a load slower than the wait: gone on the first check after it", 0, 0.125f, 1, 1, 3, 3},
      {"a wait longer than the delay's", 0, 1.0f, 1, 1, 3, 9},
      {"a load that never completes keeps the object", 0, 0, 1, 7, -1, -1},
  };
  for (const Case& c : cases) {
    sq::ScopedLogCapture log;
    sq::World world;
    sq::AssetDatabase db(root_);
    sq::SceneManager scenes(world, db);
    world.Time().SetTimeScale(c.timeScale);
    sq::Scene& bootScene = world.CurrentScene();
    sq::SceneObject& boot = bootScene.CreateObject("Boot");
    sq::Ref<sq::SceneObject> bootRef = boot;
    sq::Ref<sq::SceneObject> logo = bootScene.CreateObject("Logo", &boot);
    sq::Ref<sq::SceneObject> backdrop = bootScene.CreateObject("Backdrop");
    auto& loader = boot.AddComponent<SceneLoader>();
    loader.sceneId = c.sceneId;
    loader.delay = c.delay;
    loader.minWaitTime = c.minWaitTime;

    int loadedAt = -1, destroyedAt = -1;
    for (int frame = 1; frame <= 40; ++frame) {
      world.Step(0.125);
      if (loadedAt < 0 && world.CurrentScene().Name() == "Main") loadedAt = frame;
      if (destroyedAt < 0 && !bootRef) destroyedAt = frame;
    }
    EXPECT_EQ(loadedAt, c.loadedAt) << c.what;
    EXPECT_EQ(destroyedAt, c.destroyedAt) << c.what;
    if (c.destroyedAt > 0) {
      EXPECT_FALSE(logo) << c.what << ": the whole boot object goes";
      EXPECT_EQ(world.CurrentScene().Name(), "Main") << c.what;
      EXPECT_NE(world.CurrentScene().Find("Toy"), nullptr) << c.what << ": the main scene stays";
      EXPECT_NE(world.CurrentScene().Find("UI"), nullptr) << c.what;
    }
    if (c.loadedAt > 0) EXPECT_FALSE(backdrop) << c.what << ": the rest of the boot scene went";
    else EXPECT_TRUE(bootRef && logo) << c.what;
  }
}

}  // namespace
