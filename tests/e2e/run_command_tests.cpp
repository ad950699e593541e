// `squish run` as a program: where a session keeps its stored settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/sqlite_stored_settings.h"
#include "tests/e2e/squish_process.h"

namespace {

namespace fs = std::filesystem;

class RunCommand : public ::testing::Test {
 protected:
  RunCommand() : root_(fs::temp_directory_path() / ("squish-run-cmd-" + std::to_string(getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "tmp");
    // The player's own data folder already holds coins.
    Seed(root_ / "home" / "Squish", 7);
  }
  ~RunCommand() override { fs::remove_all(root_); }

  static void Seed(const fs::path& dataDir, int coins) {
    sq::SqliteStoredSettings::Open(sq::StoredSettingsFile(dataDir))->SetInt("coins", coins);
  }

  // Runs `squish run` on a script of `steps` with the player's data folder and the temporary
  // folder inside the fixture; returns the exit status.
  int Run(const std::string& steps, std::vector<std::string> options = {}) {
    const fs::path script = root_ / "s.json";
    std::ofstream(script) << R"({"scene": "scenes/sandbox.json", "steps": )" << steps << "}";
    std::vector<std::string> args{"run", script.string(), "--null-render"};
    args.insert(args.end(), options.begin(), options.end());
    return e2e::RunSquish(
        args, {"XDG_DATA_HOME=" + (root_ / "home").string(), "TMPDIR=" + (root_ / "tmp").string(),
               "SQUISH_ASSETS=" SQUISH_SOURCE_DIR "/assets", "SDL_AUDIODRIVER=dummy"});
  }

  fs::path root_;
};

TEST_F(RunCommand, ASessionStartsFromAnEmptyDataFolderOfItsOwnAndRemovesIt) {
  EXPECT_EQ(Run(R"([{"expect": {"stored": {"coins": null}}}])"), 0)
      << "the player's coins are not seen";
  EXPECT_EQ(Run(R"([{"expect": {"stored": {"coins": 7}}}])"), 1) << "the expectation can fail";
  EXPECT_TRUE(fs::is_empty(root_ / "tmp")) << "the fresh folders are gone";
}

TEST_F(RunCommand, ADataDirKeepsItsStoredSettingsFromRunToRun) {
  const fs::path dir = root_ / "session-data";
  Seed(dir, 3);
  const std::vector<std::string> options{"--data-dir", dir.string()};
  EXPECT_EQ(Run(R"([{"expect": {"stored": {"coins": 3}}}])", options), 0);
  EXPECT_EQ(Run(R"([{"expect": {"stored": {"coins": 3}}}])", options), 0) << "kept after a run";
  EXPECT_TRUE(fs::exists(sq::StoredSettingsFile(dir)));
}

}  // namespace
