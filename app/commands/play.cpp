// squish play [--variant soft|gadget] [--data-dir DIR] [--size WxH] [--scene PATH] [--fps]
//             [--frame-stats]
// The game in a window, in real time.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/commands.h"
#include "app/packages.h"
#include "engine/app/app.h"
#include "engine/assets/scenes.h"
#include "effects/fps_display.h"
#include "engine/log/log.h"
#include "engine/scene/frame_stats.h"
#include "shell/variant.h"

namespace {

struct PlayArgs {
  std::string variant = "soft";
  std::string dataDir;
  std::string assets;
  std::string size = "540x960";
  std::string scene;
  bool fps = false;
  bool frameStats = false;
};

// Shows the scene's frame-rate overlay, adding one when the scene has none.
void ShowFrameRate(sq::Scene& scene) {
  // An overlay the scene already has is reused, so a second one is made only when the search comes
  // back null.
  FPSDisplay* fps = scene.FindComponent<FPSDisplay>(true);
  if (!fps) fps = &scene.CreateObject("FPS").AddComponent<FPSDisplay>();
  fps->shown = true;
}

// Returns the process's exit status: 2 for a bad size, scene or variant, 1 when no App could be
// created, otherwise whatever the App's own run returns.
int Play(const PlayArgs& args) {
  int width = 0, height = 0;
  // Both numbers must be read and lie within 64 to 8192: "540x960" passes, "540" yields one number
  // instead of two, and "32x960" is too narrow.
  if (std::sscanf(args.size.c_str(), "%dx%d", &width, &height) != 2 || width < 64 ||
      height < 64 || width > 8192 || height > 8192) {
    std::fprintf(stderr, "squish play: --size %s: expected WIDTHxHEIGHT, e.g. 540x960\n",
                 args.size.c_str());
    return 2;
  }
  std::string error;
  auto app = sq::App::Create(
      {.width = width, .height = height, .dataDir = args.dataDir, .assetsRoot = args.assets}, &error);
  if (!app) {
    std::fprintf(stderr,
                 "squish play: %s; to play without a display run a scripted session headless: "
                 "squish run assets/sessions/press_and_hold.json --headless\n",
                 error.c_str());
    return 1;
  }
  // Has to come before any scene is loaded, because it hands the App the installation that wires
  // each scene as it loads.
  InstallPackages(*app);
  if (!app->Scenes().CheckScenes()) return 2;
  // The main scene's installer builds the chosen game when the boot scene loads it.
  if (args.scene.empty() && !SelectVariant(app->Assets(), args.variant)) return 2;
  sq::Scene* scene = args.scene.empty() ? app->Scenes().LoadScene(0)
                                        : app->Scenes().LoadScene(args.scene);
  if (!scene) return 2;
  if (args.fps) ShowFrameRate(*scene);
  sq::Log::Info("Playing {0} ({1} variant); close the window to quit", scene->Name(), args.variant);
  // Declared after the App, so it is destroyed first, while the world it was given still exists.
  std::optional<sq::FrameStats> stats;
  if (args.frameStats) stats.emplace(app->GetWorld());
  const int status = app->Run();
  if (stats) stats->Report(stdout);
  return status;
}

}  // namespace

void RegisterPlayCommand(CLI::App& app) {
  // Parsing happens after this function has returned, and the options write into these fields by
  // reference. The callback's copy of the pointer keeps them alive until then.
  auto args = std::make_shared<PlayArgs>();
  CLI::App* cmd = app.add_subcommand("play", "Play the game in a window");
  cmd->add_option("--variant", args->variant, "Which game: soft toys or gadget toys")
      ->check(CLI::IsMember({"soft", "gadget"}));
  cmd->add_option("--data-dir", args->dataDir, "Where stored settings and recordings are kept");
  cmd->add_option("--assets", args->assets, "The assets tree (default: the game's)");
  cmd->add_option("--size", args->size, "Window size in points, WIDTHxHEIGHT");
  cmd->add_option("--scene", args->scene, "Scene to start in (default: build index 0)");
  cmd->add_flag("--fps", args->fps, "Show the frame rate (F3 shows and hides it)");
  cmd->add_flag("--frame-stats", args->frameStats,
                "At the end, print the frame time split and the median and 95th percentile");
  cmd->callback([args] {
    // Play returns before the exit call because std::exit does not unwind the stack: called inside
    // Play, it would skip the destructors of the App and the statistics.
    const int status = Play(*args);
    std::exit(status);
  });
}
