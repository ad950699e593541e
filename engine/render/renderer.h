#pragma once
// Renderer: the World service that draws each frame.
//
// Constructed with a World and a device, it registers itself as the World's Renderer service
// and adds two frame hooks:
// - Render, in steps: gather (lights, cameras in ascending depth, what they may draw), then for
//   every active and enabled camera: clear, sort its mesh renderers, this frame's immediate draws
//   and line renderers (opaque queues first, then transparent ones back to front) and draw them,
//   then run the camera's post effects that are switched on (Camera::postEffects); then the UI
//   passes in registration order; then the overlay (OnOverlay of every active and enabled
//   component). The immediate-draw queue is emptied at the end.
// - Present: the frame is shown.
// The frame is rendered into an offscreen colour target of the screen's size and copied to the
// window, so it can be read back at any time (screenshots work headless).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/overlay.h"
#include "engine/render/painter.h"
#include "engine/render/render_device.h"
#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

class Camera;
class Window;

struct RenderStats {
  int cameras = 0;
  int draws = 0;  // device draw calls in the last frame
  // The last frame would have drawn exactly what the one before it drew, so it drew nothing and
  // the image of the frame before stands (nor is it shown again).
  bool unchanged = false;
};

class Renderer {
 public:
  // The screen size is the device's surface (the window's drawable size), else the one given by
  // SetScreenSize (1280 x 720 by default). `window` is the one the device presents to, if any.
  Renderer(World& world, RenderDevice& device, Window* window = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  RenderDevice& Device() { return device_; }
  World& GetWorld() { return world_; }
  Window* GetWindow() const { return window_; }

  // Screen size in pixels.
  int ScreenWidth() const;
  int ScreenHeight() const;
  void SetScreenSize(int width, int height);

  // Samples a pixel the cameras draw the scene with (multisampling: smooth outlines); 1 for none.
  int samples = 4;

  // Scene lighting the lit and toy shaders add to the Lights.
  Color4 ambientColor{0.25f, 0.25f, 0.28f, 1.0f};

  // A UI pass paints in screen pixels after the post effects and before the overlay.
  using UiPass = std::function<void(Painter2D&)>;
  std::uint64_t AddUiPass(UiPass pass);
  void RemoveUiPass(std::uint64_t id);

  // One frame's drawing and showing, as the Render and Present hooks run them. A frame whose
  // draws are all the same as the last one's (meshes, materials and textures at the same
  // versions, the same matrices, lights, cameras, UI and overlay quads; the time only where a
  // shader reads it) is neither drawn nor shown: the last image stands.
  void RenderFrame();
  void PresentFrame();
  // Shows the last image again at the next present (the window was uncovered), and draws the
  // next frame whatever it holds.
  void Invalidate();

  // The last rendered frame, rows from the top; empty when the device has no pixels.
  Image ReadFrame();
  // Writes the last rendered frame as PNG; false with a logged error when it cannot.
  bool SaveScreenshot(const std::filesystem::path& path);

  const RenderStats& Stats() const;

 private:
  struct Impl;
  World& world_;
  RenderDevice& device_;
  Window* window_;
  std::unique_ptr<Impl> impl_;
  std::uint64_t renderHook_ = 0;
  std::uint64_t presentHook_ = 0;
};

}  // namespace sq
