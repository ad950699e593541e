// The game in a web page: the same start as `squish play`, with the page's size and its URL's
// ?variant=soft|gadget (soft by default). Frames are run by the browser, one per animation
// frame. For the page (and its tests) these functions report on the running game: squish_state,
// squish_frame_report, squish_shown and squish_find (docs/web.md).

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/game_types.h"
#include "app/packages.h"
#include "engine/app/app.h"
#include "engine/app/session_runner.h"
#include "engine/assets/scenes.h"
#include "engine/assets/type_info.h"
#include "engine/log/log.h"
#include "engine/scene/frame_stats.h"
#include "shell/variant.h"

namespace {

// clang-format off
// The variant the page's URL asks for: "gadget" or, for anything else, "soft".
EM_JS(int, squish_page_wants_gadget, (), {
  return new URLSearchParams(window.location.search).get("variant") === "gadget" ? 1 : 0;
});
EM_JS(int, squish_page_width, (), { return window.innerWidth; });
EM_JS(int, squish_page_height, (), { return window.innerHeight; });
// clang-format on

struct Running {
  sq::App* app = nullptr;
  std::string variant;
  std::optional<sq::FrameStats> stats;
};
Running gRunning;

// Text the page reads and frees (`free`).
char* NewText(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

// {"frames": N, "scene": "...", "variant": "soft"}: how far the game is.
extern "C" EMSCRIPTEN_KEEPALIVE char* squish_state() {
  if (!gRunning.app) return NewText("{\"frames\": 0, \"scene\": null, \"variant\": null}");
  return NewText("{\"frames\": " + std::to_string(gRunning.stats->Frames()) +
                 ", \"scene\": " + JsonText(gRunning.app->GetWorld().CurrentScene().Name()) +
                 ", \"variant\": " + JsonText(gRunning.variant) + "}");
}

// The frame times so far, in the form of `squish play --frame-stats`.
extern "C" EMSCRIPTEN_KEEPALIVE char* squish_frame_report() {
  if (!gRunning.stats) return NewText("");
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  if (!out) return NewText("");
  gRunning.stats->Report(out);
  std::fclose(out);
  return text;
}

// "X Y": where a tap on the first shown object named `name` (or with a component of that type)
// would land, in the game's screen pixels from the top-left; "" when none is shown.
extern "C" EMSCRIPTEN_KEEPALIVE char* squish_find(const char* name) {
  const std::optional<sq::Vec2> p = gRunning.app ? sq::TapPoint(*gRunning.app, name) : std::nullopt;
  return NewText(p ? std::to_string(p->x) + " " + std::to_string(p->y) : "");
}

// 1 when some object named `name` (or with a component of that type) is shown, else 0.
extern "C" EMSCRIPTEN_KEEPALIVE int squish_shown(const char* name) {
  return gRunning.app && sq::IsShown(*gRunning.app, name) ? 1 : 0;
}

int main() {
  RegisterGameTypes(sq::TypeRegistry::Global());
  const std::string variant = squish_page_wants_gadget() ? "gadget" : "soft";
  std::string error;
  auto app = sq::App::Create({.width = squish_page_width(),
                              .height = squish_page_height(),
                              .dataDir = "/data",
                              .assetsRoot = "/assets"},
                             &error);
  if (!app) {
    sq::Log::Error("The game cannot start in this browser: {0}", error);
    return 1;
  }
  InstallPackages(*app);
  if (!app->Scenes().CheckScenes() || !SelectVariant(app->Assets(), variant)) return 2;
  sq::Scene* scene = app->Scenes().LoadScene(0);
  if (!scene) return 2;
  sq::Log::Info("Playing {0} ({1} variant) in the page", scene->Name(), variant);
  gRunning.app = app.get();
  gRunning.variant = variant;
  gRunning.stats.emplace(app->GetWorld());
  // The page's life is the game's: the App is never closed.
  return app.release()->Run();
}
