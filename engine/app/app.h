#pragma once
// App: the running game's platform around a World.
//
//   auto app = sq::App::Create({.headless = true}, &error);
//   app->SetSceneInstallation(...);  // the executable's scene wiring (packages/di), optional
//   app->Keep(std::make_shared<sq::TweenRunner>(app->GetWorld()));  // parts from packages
//   app->Scenes().LoadScene(0);
//   app->Run();            // real time until the window closes, Quit(), SIGTERM or SIGINT
//   app->Step(1.0 / 60);   // or one frame at a fixed dt (headless runs, tests)
//
// It owns, in this order: the World; the window with its OpenGL context (or none with the null
// render device); the render device and Renderer; Input with the SDL event pump; Audio (SDL or
// the null device); the stored settings; the application services; the asset database and the
// scene manager (registered as World services too); then what the executable adds: the scene
// installation and kept parts. The engine knows nothing of packages/: they are plugged in here.
// The frame order is the World's (engine/scene/scene.h): the pump runs at the Input point.
//
// Lifecycle: SDL's background and foreground events (SDL_APP_WILLENTERBACKGROUND,
// SDL_APP_DIDENTERFOREGROUND) and the window's minimise and restore pause and resume the World
// (Component::OnPause / OnResume, AppListener). Run ends between frames: the frame in progress
// when the window closes, Quit is asked or SIGTERM / SIGINT arrives completes, then the World
// quits (OnQuit; at the latest when the App is destroyed) and Run returns 0. Stored settings
// are written at each change and closed with the App. Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app_services.h"
#include "engine/scene/scene.h"

union SDL_Event;

namespace sq {

class AssetDatabase;
class Audio;
class Input;
class PointerDispatcher;
class RenderDevice;
class SceneInstallation;
class SceneManager;
class Renderer;
class SdlEventPump;
class StoredSettings;
class UiSystem;
class Window;

struct AppDesc {
  std::string title = "Squish";
  int width = 540;    // window size in points (a phone held upright)
  int height = 960;
  bool headless = false;    // offscreen OpenGL: real pixels, no display
  bool nullRender = false;  // no OpenGL at all: the null render device records draws
  bool nullAudio = false;   // the null audio device, advanced by the game clock
  bool memoryStorage = false;  // stored settings in memory only (tests, demos)
  std::filesystem::path dataDir{};  // empty: the user's data folder
  std::filesystem::path assetsRoot{};  // empty: AssetDatabase::FindRoot()
};

class App {
 public:
  // nullptr when the platform cannot start (no display for a window, no GL); `error` then says
  // why in one line.
  static std::unique_ptr<App> Create(const AppDesc& desc, std::string* error = nullptr);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  World& GetWorld() { return *world_; }
  Input& GetInput() { return *input_; }
  PointerDispatcher& Pointers() { return *pointers_; }
  UiSystem& Ui() { return *ui_; }
  Renderer& GetRenderer() { return *renderer_; }
  Audio& GetAudio() { return *audio_; }
  StoredSettings& Settings() { return *settings_; }
  AppServices& Services() { return *services_; }
  AssetDatabase& Assets() { return *assets_; }
  SceneManager& Scenes() { return *scenes_; }
  Window* GetWindow() { return window_.get(); }
  const AppDesc& Desc() const { return desc_; }

  // Runs on every scene the scene manager loads from now on (replacing any earlier one).
  void SetSceneInstallation(std::unique_ptr<SceneInstallation> installation);
  SceneInstallation* GetSceneInstallation() const { return installation_.get(); }
  // Keeps a part made outside the engine (a tween runner) alive until the App closes: parts are
  // released after the last scene was closed, in reverse order.
  void Keep(std::shared_ptr<void> part) { parts_.push_back(std::move(part)); }

  // One frame that lasted `dt` seconds.
  void Step(double dt);
  // Frames in real time until the window is closed, Quit is asked or SIGTERM / SIGINT arrives;
  // then the World quits. Returns the exit status: 0.
  int Run();
  bool QuitRequested() const;
  // Applies one platform event to the lifecycle (the pump hands every event here).
  void HandlePlatformEvent(const SDL_Event& event);

 private:
  explicit App(const AppDesc& desc);

  AppDesc desc_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<SdlEventPump> pump_;
  std::unique_ptr<PointerDispatcher> pointers_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<StoredSettings> settings_;
  std::unique_ptr<AppServices> services_;
  std::unique_ptr<AssetDatabase> assets_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<SceneInstallation> installation_;
  std::vector<std::shared_ptr<void>> parts_;
  int stopSignal_ = 0;  // the signal that ended Run
};

}  // namespace sq
