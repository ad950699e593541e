#include "engine/app/app.h"

#include "engine/app/frame_pacer.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string_view>

#include "engine/assets/asset_database.h"
#include "engine/assets/scenes.h"
#include "engine/audio/audio.h"
#include "engine/audio/null/null_audio_device.h"
#include "engine/input/input.h"
#include "engine/input/sdl_event_pump.h"
#include "engine/log/log.h"
#include "engine/physics/pointer.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/null/null_device.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/storage/stored_settings.h"
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

#include "engine/storage/local_storage_stored_settings.h"
#else
#include "engine/storage/sqlite_stored_settings.h"
#endif
#include "engine/ui/ui_system.h"

namespace sq {

namespace {

// Set by SIGTERM and SIGINT while App::Run is running; read between frames.
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
  gStopSignal.store(signal);
}

// Routes SIGTERM and SIGINT to gStopSignal for its lifetime, then puts the old handlers back.
class StopSignals {
 public:
  StopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &oldTerm_);
    sigaction(SIGINT, &action, &oldInt_);
  }
  ~StopSignals() {
    sigaction(SIGTERM, &oldTerm_, nullptr);
    sigaction(SIGINT, &oldInt_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction oldTerm_ {};
  struct sigaction oldInt_ {};
};

#if defined(__EMSCRIPTEN__)
// The page keeps its settings in the browser's local storage; its files are in memory.
std::filesystem::path DefaultDataFolder() { return "/data"; }
std::unique_ptr<StoredSettings> OpenStoredSettings(const std::filesystem::path&) {
  return LocalStorageStoredSettings::Open();
}
#else
std::filesystem::path DefaultDataFolder() { return DefaultDataDir(); }
std::unique_ptr<StoredSettings> OpenStoredSettings(const std::filesystem::path& dataDir) {
  return SqliteStoredSettings::Open(StoredSettingsFile(dataDir));
}
#endif

}  // namespace

App::App(const AppDesc& desc) : desc_(desc), world_(std::make_unique<World>()) {}

std::unique_ptr<App> App::Create(const AppDesc& desc, std::string* error) {
  std::unique_ptr<App> app(new App(desc));
  auto fail = [&](std::string message) -> std::unique_ptr<App> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  World& world = *app->world_;
  if (!desc.nullRender) {
    app->window_ = Window::Open({.title = desc.title,
                                 .width = desc.width,
                                 .height = desc.height,
                                 .headless = desc.headless});
    if (!app->window_) {
      return fail(desc.headless ? "could not start an offscreen OpenGL context"
                                : "could not open a window with OpenGL 3.3 (no display?)");
    }
    // With no display SDL falls back to its offscreen driver: a window nobody could see.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
    if (invisible && !desc.headless && !app->window_->Headless())
      return fail("there is no display to open a window on");
    app->device_ = CreateGlDevice(*app->window_);
    if (!app->device_) return fail("OpenGL 3.3 is not usable here");
  } else {
    app->device_ = std::make_unique<NullDevice>();
  }
  app->renderer_ = std::make_unique<Renderer>(world, *app->device_, app->window_.get());
  app->input_ = std::make_unique<Input>();
  app->input_->Install(world);
  if (app->window_) {
    app->pump_ = std::make_unique<SdlEventPump>(*app->input_, app->window_->Handle());
    app->pump_->Attach();
    app->pump_->onEvent.Subscribe(
        [a = app.get()](const SDL_Event& e) { a->HandlePlatformEvent(e); });
    app->input_->SetScreenSize(app->window_->DrawableWidth(), app->window_->DrawableHeight());
  } else {
    app->renderer_->SetScreenSize(desc.width, desc.height);
    app->input_->SetScreenSize(desc.width, desc.height);
  }
  app->pointers_ = std::make_unique<PointerDispatcher>();
  app->pointers_->Install(world);
  app->ui_ = std::make_unique<UiSystem>(world);  // after the dispatcher and the renderer
  app->audio_ = desc.nullAudio ? std::make_unique<Audio>(world, std::make_unique<NullAudioDevice>())
                               : Audio::Open(world);
  const std::filesystem::path dataDir = desc.dataDir.empty() ? DefaultDataFolder() : desc.dataDir;
  if (desc.memoryStorage)
    app->settings_ = std::make_unique<MemoryStoredSettings>();
  else
    app->settings_ = OpenStoredSettings(dataDir);
  world.SetService<StoredSettings>(app->settings_.get());
  app->services_ = std::make_unique<AppServices>(dataDir);
  world.SetService<AppServices>(app->services_.get());
  app->assets_ = std::make_unique<AssetDatabase>(desc.assetsRoot.empty() ? AssetDatabase::FindRoot()
                                                                         : desc.assetsRoot);
  world.SetService<AssetDatabase>(app->assets_.get());
  app->scenes_ = std::make_unique<SceneManager>(world, *app->assets_);
  return app;
}

App::~App() {
  world_->Quit();
  // The scene's components may still reach the services while they are destroyed.
  world_->ReplaceScene("Closing");
  if (scenes_) scenes_->SetInstallation(nullptr);
  installation_.reset();
  while (!parts_.empty()) parts_.pop_back();
  scenes_.reset();
  audio_.reset();
  ui_.reset();
  pointers_.reset();
  pump_.reset();
  input_.reset();
  renderer_.reset();
  device_.reset();
  window_.reset();
  world_.reset();
}

void App::SetSceneInstallation(std::unique_ptr<SceneInstallation> installation) {
  scenes_->SetInstallation(installation.get());
  installation_ = std::move(installation);
}

void App::Step(double dt) {
  world_->Step(dt);
}

bool App::QuitRequested() const {
  return input_->QuitRequested() || services_->QuitRequested() || stopSignal_ != 0 ||
         gStopSignal.load() != 0;
}

void App::HandlePlatformEvent(const SDL_Event& event) {
  if (event.type == SDL_APP_WILLENTERBACKGROUND) {
    world_->SetPaused(true);
  } else if (event.type == SDL_APP_DIDENTERFOREGROUND) {
    world_->SetPaused(false);
  } else if (event.type == SDL_WINDOWEVENT) {
    if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
      world_->SetPaused(true);
    else if (event.window.event == SDL_WINDOWEVENT_RESTORED)
      world_->SetPaused(false);
    // An uncovered window shows the last image again, even when nothing changed since.
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED && renderer_) renderer_->Invalidate();
  }
}

#if defined(__EMSCRIPTEN__)
// In the page one frame runs per animation frame, called by the browser; Run never returns (the
// page's life is the game's) and the App is never destroyed. When Quit is asked (a page cannot
// close its own tab) the frames stop after the one in progress and the World quits.
int App::Run() {
  using Clock = std::chrono::steady_clock;
  static App* running = nullptr;
  static Clock::time_point last;
  running = this;
  last = Clock::now();
  emscripten_set_main_loop(
      [] {
        const auto now = Clock::now();
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
        last = now;
        running->Step(dt);
        if (running->QuitRequested()) {
          emscripten_cancel_main_loop();
          running->world_->Quit();
          Log::Info("The game has stopped; reload the page to play again");
        }
      },
      0, true);
  return 0;
}
#else
int App::Run() {
  using Clock = std::chrono::steady_clock;
  const StopSignals signals;
  auto last = Clock::now();
  // In step with the display where vsync paces the swaps; capped at its rate where it does not.
  // While frames are unchanged (nothing moved, nothing to draw) the wait for the next one ends
  // early when an event comes in, so a touch is seen at once.
  const bool window = window_ && !desc_.headless;
  FramePacer pacer(desc_.headless || desc_.nullRender ? Clock::duration::zero() : DisplayFramePeriod(),
                   [this, window, sleep = FramePacer::DefaultSleeper()](Clock::time_point until) {
                     if (!window || !renderer_->Stats().unchanged) return sleep(until);
                     const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
                     if (left.count() > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(left.count()));
                   });
  while (!QuitRequested()) {
    const auto now = Clock::now();
    // A stall (a dragged window, a debugger) must not turn into one giant step.
    const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
    last = now;
    Step(dt);
    pacer.EndFrame(Clock::now());
  }
  if (const int signal = gStopSignal.exchange(0)) {
    stopSignal_ = signal;
    Log::Info("Stopping on signal {0}", signal);
  }
  world_->Quit();
  return 0;
}
#endif

}  // namespace sq
