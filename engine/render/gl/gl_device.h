#pragma once
// The OpenGL 3.3 core backend (shaders compiled as GLSL 3.30; the same bodies compile as
// GLSL ES 3.00).

#include <memory>

#include "engine/render/render_device.h"

namespace sq {

class Window;

// Makes the window's context current; nullptr with a logged error when GL is not usable. The
// window must outlive the device.
std::unique_ptr<RenderDevice> CreateGlDevice(Window& window);

}  // namespace sq
