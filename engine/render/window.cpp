#include "engine/render/window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log/log.h"

namespace sq {

namespace {

// With no Wayland socket named (WAYLAND_DISPLAY, WAYLAND_SOCKET) and no XDG_RUNTIME_DIR to find
// the default one in, SDL's probe of its Wayland driver cannot connect, and the Wayland library
// prints an error of its own on the way; the other drivers are tried in SDL's order without it.
void SkipWaylandWithoutASocket() {
  if (std::getenv("WAYLAND_DISPLAY") || std::getenv("WAYLAND_SOCKET") || std::getenv("XDG_RUNTIME_DIR")) return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || std::strcmp(name, "wayland") == 0) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowDesc& desc) {
  const char* env = std::getenv("SDL_VIDEODRIVER");
  const bool headless = desc.headless || (env && std::strcmp(env, "offscreen") == 0);
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  else if (!env) SkipWaylandWithoutASocket();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error("Window: cannot start SDL video: {0}", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->headless_ = headless;

  Uint32 flags = SDL_WINDOW_OPENGL;
  flags |= headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (desc.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;

  // Desktop GL 3.3 core first, then OpenGL ES 3.0 (the shaders compile as either).
  struct Attempt {
    int profile, major, minor;
  };
  for (const Attempt a : {Attempt{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, Attempt{SDL_GL_CONTEXT_PROFILE_ES, 3, 0}}) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    w->window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  desc.width, desc.height, flags);
    if (!w->window_) continue;
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) break;
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->window_ || !w->context_) {
    Log::Error("Window: cannot create an OpenGL 3.3 or ES 3.0 context ({0} driver): {1}",
               SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    w->window_ = nullptr;
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
  // Vsync where the driver offers it; headless frames are not paced. A web page's frames are
  // paced by the browser, one per animation frame.
#if !defined(__EMSCRIPTEN__)
  if (SDL_GL_SetSwapInterval(desc.vsync && !headless ? 1 : 0) != 0 && desc.vsync && !headless)
    Log::Warning("Window: vsync not available: {0}", SDL_GetError());
#endif
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

std::uint32_t Window::Id() const { return SDL_GetWindowID(window_); }

int Window::Width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int Window::Height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

int Window::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

float Window::PixelDensity() const {
  const int w = Width();
  return w > 0 ? static_cast<float>(DrawableWidth()) / static_cast<float>(w) : 1.0f;
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

}  // namespace sq
