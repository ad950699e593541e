#pragma once
// Window: the SDL2 window with its OpenGL 3.3 core context.
//
//   auto window = sq::Window::Open({.title = "Squish", .width = 1080, .height = 1920});
//
// Headless (desc.headless, or SDL_VIDEODRIVER=offscreen in the environment) uses SDL's
// offscreen driver: a real GL context through EGL on Mesa, with no display. Sizes in points
// (Width, Height) differ from pixels (DrawableWidth, DrawableHeight) on high-density screens.
// The SDL event pump belongs to the input module; it routes window events by Id().

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace sq {

struct WindowDesc {
  std::string title = "Squish";
  int width = 1280;   // points
  int height = 720;   // points
  bool headless = false;
  bool resizable = true;
  bool highDpi = true;
  bool vsync = true;
};

class Window {
 public:
  // nullptr with a logged error when SDL or the GL context cannot be started.
  static std::unique_ptr<Window> Open(const WindowDesc& desc = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  std::uint32_t Id() const;
  SDL_Window* Handle() const { return window_; }
  bool Headless() const { return headless_; }

  int Width() const;
  int Height() const;
  int DrawableWidth() const;
  int DrawableHeight() const;
  // Drawable pixels per point (2 on a typical high-density screen).
  float PixelDensity() const;

  void SetTitle(const std::string& title);
  // Makes the GL context current on the calling thread.
  void MakeCurrent();
  void SwapBuffers();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool headless_ = false;
};

}  // namespace sq
