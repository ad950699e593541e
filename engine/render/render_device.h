#pragma once
// RenderDevice: the backend that turns draw commands into pixels (OpenGL) or into a record of
// what was drawn (null device, for tests and runs without GL).
//
// Per frame the Renderer calls BeginPass / Clear / Draw for each camera and post-effect pass,
// then EndFrame. A pass draws into a RenderTexture, or into the window's framebuffer when the
// target is nullptr. Resources are uploaded on first use and again when their version changes,
// and released once they are destroyed. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "math/math.h"

namespace sq {

class Window;

// A point light as the shaders see it: colour already scaled by the intensity.
struct PassPointLight {
  Vec3 position;
  float range = 1;
  Color4 color = Color4::Black();
};

// Point lights a pass carries at most (the first ones in creation order).
inline constexpr int kMaxPointLights = 8;

// Values shared by every draw of a pass.
struct PassParams {
  Mat4 view = Mat4::Identity();
  Mat4 projection = Mat4::Identity();
  Vec3 cameraPosition;
  // The directional key light; black when the scene has none.
  Vec3 lightDirection{0, 0, 1};  // world, direction the light travels
  Color4 lightColor = Color4::Black();
  int pointLightCount = 0;
  std::array<PassPointLight, kMaxPointLights> pointLights{};
  Color4 ambient = Color4::Black();
  float time = 0;
};

struct DrawCommand {
  const Mesh* mesh = nullptr;
  int submesh = 0;
  Mat4 model = Mat4::Identity();
  const Material* material = nullptr;
  int layer = 0;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  virtual std::string_view Name() const = 0;
  // True when ReadPixels gives real pixels.
  virtual bool HasPixels() const = 0;

  // Starts drawing into `target` (nullptr: the window) of width x height pixels.
  virtual void BeginPass(RenderTexture* target, int width, int height, const PassParams& params) = 0;
  virtual void Clear(bool color, Color4 clearColor, bool depth) = 0;
  virtual void Draw(const DrawCommand& command) = 0;
  // Reads the colour of `target` (nullptr: the window's back buffer), rows from the top.
  // False when the device has no pixels.
  virtual bool ReadPixels(RenderTexture* target, Image& out) = 0;
  // End of the frame's drawing: frees what belonged to destroyed resources.
  virtual void EndFrame() = 0;
  // Shows the frame (swaps the window's buffers for GL).
  virtual void Present() = 0;
  // Pixel size of the surface Present shows (the window's drawable size); false without one.
  virtual bool SurfaceSize(int& width, int& height) const {
    (void)width;
    (void)height;
    return false;
  }
  // GPU copies of meshes, textures and shaders held right now (0 for a device without any).
  virtual std::size_t LiveResources() const { return 0; }
};

}  // namespace sq
