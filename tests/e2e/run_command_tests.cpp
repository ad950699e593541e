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

// Starts `squish` with `args` in an environment of its own (`env` over this one, less the
// display, sound and runtime variables), and returns the exit status and what it printed.
struct Printed {
  int status = -1;
  std::vector<std::string> lines;  // standard output and error, in the order written
};
Printed Squish(const std::vector<std::string>& args, std::vector<std::string> env, const fs::path& dir) {
  const fs::path out = dir / "printed.txt";
  env.push_back("SQUISH_ASSETS=" SQUISH_SOURCE_DIR "/assets");
  env.push_back("XDG_DATA_HOME=" + (dir / "home").string());
  Printed printed;
  printed.status = e2e::RunSquish(
      args, env, {.drop = {"DISPLAY=", "WAYLAND_", "XDG_RUNTIME_DIR=", "SDL_", "AUDIODEV="}, .output = out});
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) printed.lines.push_back(line);
  return printed;
}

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

// Starting where there is no display or no sound card: the game says so in one line of its own,
// and nothing the platform's libraries would print gets through.
TEST_F(RunCommand, StartingWithoutADisplayOrASoundCardSaysSoInOneLine) {
  const fs::path script = root_ / "one_frame.json";
  std::ofstream(script) << R"({"scene": "scenes/sandbox.json", "steps": [{"frames": 1}]})";
  struct Case {
    const char* what;
    std::vector<std::string> env;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"no display", {}, 1,
       "squish run: there is no display to open a window on; to run without a display add --headless: squish run " +
           script.string() + " --headless"},
      // The offscreen video driver stands in for a display; ALSA is asked for a device it does not have.
      {"no sound card", {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=alsa", "AUDIODEV=squish_no_such_device"}, 0,
       "[error] No audio output device could be opened ("},
  };
  for (const Case& c : cases) {
    const Printed p = Squish({"run", script.string(), "--screenshots", (root_ / "shots").string()}, c.env, root_);
    EXPECT_EQ(p.status, c.status) << c.what;
    ASSERT_EQ(p.lines.size(), 1u) << c.what << ": " << (p.lines.empty() ? "" : p.lines.back());
    EXPECT_TRUE(p.lines[0].starts_with(c.line)) << c.what << ": " << p.lines[0];
  }
}

}  // namespace
