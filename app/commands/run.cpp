// squish run SCRIPT [--headless] [--screenshots DIR] [--data-dir DIR] [--assets DIR] [--frame-stats]
// Plays a scripted session (docs/sessions.md). Exit status: 0 every step ran, 1 a step failed,
// 2 the script or its scene is malformed.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/commands/commands.h"
#include "app/packages.h"
#include "engine/app/app.h"
#include "engine/app/session.h"
#include "engine/app/session_runner.h"
#include "engine/assets/scenes.h"
#include "engine/scene/frame_stats.h"
#include "shell/variant.h"

namespace {

struct RunArgs {
  std::string script;
  bool headless = false;
  bool nullRender = false;
  std::string screenshots;
  std::string dataDir;
  std::string assets;
  bool frameStats = false;
};

// A new private folder under the system's temporary folder, removed with everything in it when
// this goes; empty when none could be made.
class TemporaryFolder {
 public:
  // mkdtemp overwrites the six X characters in place with a unique suffix and creates the folder,
  // which is why it gets the string's own writable buffer. The path is stored only on success, so
  // an empty path is the sign of failure.
  TemporaryFolder() {
    std::error_code ec;
    std::string name = (std::filesystem::temp_directory_path(ec) / "squish-run-XXXXXX").string();
    if (!ec && mkdtemp(name.data())) path_ = name;
  }
  // Uses the error-code overload, so a file that cannot be removed does not throw out of a
  // destructor.
  ~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // Each object owns its folder alone; a copy would delete it while the other still uses it.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Checks run from cheapest to dearest: the script is parsed before a folder or an App exists.
// Besides a failed step, status 1 also covers a temporary folder or an App that could not be made.
int RunSession(const RunArgs& args) {
  const sq::SessionParse parsed = sq::LoadSessionScript(args.script);
  if (!parsed) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  // Refers into the parse result, which stays in scope until the session has ended.
  const sq::SessionScript& script = *parsed.script;
  // Sessions are demos and tests: they never touch the player's data folder. Without
  // --data-dir each run starts from an empty one of its own; it outlives the App.
  std::optional<TemporaryFolder> fresh;
  if (args.dataDir.empty()) {
    // Built in place, since the class can be neither copied nor moved.
    fresh.emplace();
    if (fresh->Path().empty()) {
      std::fprintf(stderr, "squish run: could not make a temporary data folder\n");
      return 1;
    }
  }
  std::string error;
  // For assets/sessions/press_and_hold.json the window title becomes "Squish - press_and_hold".
  // Sound is switched off by either flag, headless or null render. The App is declared after the
  // temporary folder, so it is destroyed first and the folder is removed only once nothing in the
  // App can be using it.
  auto app = sq::App::Create({.title = "Squish - " + std::filesystem::path(args.script).stem().string(),
                              .width = script.width,
                              .height = script.height,
                              .headless = args.headless,
                              .nullRender = args.nullRender,
                              .nullAudio = args.headless || args.nullRender,
                              .dataDir = fresh ? fresh->Path() : std::filesystem::path(args.dataDir),
                              .assetsRoot = args.assets},
                             &error);
  if (!app) {
    if (args.headless || args.nullRender)
      std::fprintf(stderr, "squish run: %s\n", error.c_str());
    else
      std::fprintf(
          stderr,
          "squish run: %s; to run without a display add --headless: squish run %s --headless\n",
          error.c_str(), args.script.c_str());
    return 1;
  }
  InstallPackages(*app);
  // Without --screenshots, the script press_and_hold.json gets the relative folder
  // out/press_and_hold, under the current directory.
  const std::filesystem::path dir =
      args.screenshots.empty()
          ? std::filesystem::path("out") / std::filesystem::path(args.script).stem()
          : std::filesystem::path(args.screenshots);
  sq::SessionRunner runner(*app, dir);
  if (!app->Scenes().CheckScenes()) {
    std::fprintf(stderr, "squish run: the game's scenes could not be loaded (see the log)\n");
    return 2;
  }
  // A script that names no variant skips the selection. One that does must have it applied before
  // the scene loads, as the main scene's installer builds the chosen game during loading.
  if (!script.variant.empty() && !SelectVariant(app->Assets(), script.variant)) {
    std::fprintf(stderr, "squish run: %s: the %s game could not be set up (see the log)\n",
                 args.script.c_str(), script.variant.c_str());
    return 2;
  }
  if (!sq::LoadSessionScene(*app, script)) {
    const std::string scene =
        script.scene.empty() ? "the boot scene (build index 0)" : "the scene '" + script.scene + "'";
    std::fprintf(stderr, "squish run: %s: %s could not be loaded (see the log)\n",
                 args.script.c_str(), scene.c_str());
    return 2;
  }
  // Created after the scene has loaded and just before the run, so loading time stays out of the
  // figures.
  std::optional<sq::FrameStats> stats;
  if (args.frameStats) stats.emplace(app->GetWorld());
  const sq::SessionResult& result = runner.Run(script);
  // Reported before the result is checked, so a session that fails part-way still prints its frame
  // times.
  if (stats) stats->Report(stdout);
  if (!result.ok) {
    std::fprintf(stderr, "squish run: %s: %s\n", args.script.c_str(), result.error.c_str());
    return 1;
  }
  // The paths go to standard output one per line, and only after a fully successful run; errors go
  // to standard error, which keeps this list usable by scripts.
  for (const auto& shot : result.screenshots) std::printf("%s\n", shot.string().c_str());
  return 0;
}

}  // namespace

void RegisterRunCommand(CLI::App& app) {
  auto args = std::make_shared<RunArgs>();
  CLI::App* cmd = app.add_subcommand("run", "Play a scripted session (docs/sessions.md)");
  cmd->add_option("script", args->script, "Session script (JSON)")->required();
  cmd->add_flag("--headless", args->headless, "Render offscreen; no display needed");
  cmd->add_flag("--null-render", args->nullRender, "No OpenGL at all (no screenshots)");
  cmd->add_option("--screenshots", args->screenshots, "Folder for the screenshots");
  cmd->add_option("--data-dir", args->dataDir, "Data folder (stored settings, recordings); default: a new empty one for this run");
  cmd->add_option("--assets", args->assets, "The assets tree (default: the game's)");
  cmd->add_flag("--frame-stats", args->frameStats,
                "At the end, print the frame time split and the median and 95th percentile");
  cmd->callback([args] {
    // The session must return before the exit call. std::exit skips the destructors of local
    // objects, so exiting from within RunSession would leave the temporary data folder on disk.
    const int status = RunSession(*args);
    std::fflush(stdout);
    std::exit(status);
  });
}
