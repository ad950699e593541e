/*
 * Checks which links reach the launcher, that a program which cannot start is reported, and how
 * the data folder, permissions and quit flag behave. Links go through a recording spawner, so the
 * test sees the exact argument list and no browser starts. Refusals and failures are read back
 * from the captured log as well as from return values.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/app/app_services.h"
#include "engine/log/log.h"

namespace sq {
namespace {

TEST(AppServices, OpensOnlyHttpLinksAsOneArgument) {
  AppServices services(std::filesystem::temp_directory_path() / ("squish-app-tests-" + std::to_string(::getpid())));
  std::vector<std::vector<std::string>> spawned;
  // Returning true stands for a successful launch, so whatever OpenUrl then returns for an
  // accepted link reflects its own check of the address.
  services.SetSpawner([&](const std::vector<std::string>& argv) {
    spawned.push_back(argv);
    return true;
  });
  ScopedLogCapture capture;
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.org/privacy?a=1&b=$(reboot);`id`", true},  // one argv entry, no shell
      {"http://example.org", true},
      {"file:///etc/passwd", false},
      {"--help", false},
      {"https://example.org/\nsecond", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(services.OpenUrl(c.url), c.opened) << c.url;
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open",
                                                  "https://example.org/privacy?a=1&b=$(reboot);`id`"}));
  // Seven cases give two launches and five refusals, so the log total equals the number of refused
  // links.
  EXPECT_EQ(capture.Lines().size(), 5u);
}

TEST(AppServices, SpawnReportsAMissingProgram) {
  ScopedLogCapture capture;
  EXPECT_FALSE(SpawnDetached({"squish-no-such-program-xyz"}));
  EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(AppServices, DataFolderIsCreatedAndPermissionsGranted) {
  const auto dir = std::filesystem::temp_directory_path() / ("squish-app-tests-" + std::to_string(::getpid())) / "data";
  // Clears what an earlier run with the same process id may have left, so the constructor has to
  // create the folder itself.
  std::filesystem::remove_all(dir);
  AppServices services(dir);
  EXPECT_TRUE(std::filesystem::is_directory(services.PersistentDataPath()));
  EXPECT_FALSE(services.HasPermission("android.permission.CAMERA"));
  ScopedLogCapture log;
  bool granted = false;
  services.RequestPermission("android.permission.CAMERA", [&](bool g) { granted = g; });
  EXPECT_TRUE(granted);
  EXPECT_TRUE(services.HasPermission("android.permission.CAMERA"));
  EXPECT_FALSE(services.HasPermission("android.permission.RECORD_AUDIO"));
  // A repeated request with an empty callback must be harmless, and the log still holds one line.
  services.RequestPermission("android.permission.CAMERA", {});
  EXPECT_EQ(log.Lines(), (std::vector<LogLine>{
                             {LogLevel::Info, "Permission android.permission.CAMERA granted"}}));
  services.Quit();
  EXPECT_TRUE(services.QuitRequested());
}

}  // namespace
}  // namespace sq
