#pragma once
// App: the running game's platform around a World.
//
//   auto app = sq::App::Create({.headless = true}, &error);
//   ... build the scene in app->GetWorld() ...
//   app->Run();            // real time until the window closes or Quit()
//   app->Step(1.0 / 60);   // or one frame at a fixed dt (headless runs, tests)
//
// It owns, in this order: the World; the window with its OpenGL context (or none with the null
// render device); the render device and Renderer; Input with the SDL event pump; Audio (SDL or
// the null device); the tween runner; the stored settings; the application services; the asset
// database and the scene manager (registered as World services too). The frame
// order is the World's (engine/scene/scene.h): the pump runs at the Input point.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app_services.h"
#include "engine/scene/scene.h"

namespace sq {

class AssetDatabase;
class Audio;
class Input;
class PointerDispatcher;
class RenderDevice;
class SceneManager;
class Renderer;
class SdlEventPump;
class StoredSettings;
class TweenRunner;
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
  TweenRunner& Tweens() { return *tweens_; }
  StoredSettings& Settings() { return *settings_; }
  AppServices& Services() { return *services_; }
  AssetDatabase& Assets() { return *assets_; }
  SceneManager& Scenes() { return *scenes_; }
  Window* GetWindow() { return window_.get(); }
  const AppDesc& Desc() const { return desc_; }

  // One frame that lasted `dt` seconds.
  void Step(double dt);
  // Frames in real time until the window is closed or Quit is asked; returns the exit status.
  int Run();
  bool QuitRequested() const;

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
  std::unique_ptr<TweenRunner> tweens_;
  std::unique_ptr<StoredSettings> settings_;
  std::unique_ptr<AppServices> services_;
  std::unique_ptr<AssetDatabase> assets_;
  std::unique_ptr<SceneManager> scenes_;
};

}  // namespace sq
