#pragma once
// Immediate draws: a mesh submitted for the current frame only.
//
// A draw queued during a frame (OnUpdate, routines...) is drawn by every camera whose culling
// mask holds its layer, in the Render phase of that frame, after the scene's opaque objects of
// the same queue; then the queue is emptied and the queue's hold on the mesh and material ends.
// Main thread only.

#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "math/math.h"

namespace sq {

class Camera;

struct ImmediateDraw {
  std::shared_ptr<const Mesh> mesh;
  Mat4 matrix;  // local to world
  std::shared_ptr<const Material> material;
  int layer = 0;
  int submesh = 0;
  const Camera* camera = nullptr;  // only this camera when set
};

class Graphics {
 public:
  // A queue this long was never taken by a renderer; it is dropped (with one warning).
  static constexpr std::size_t kMaxQueued = 1 << 16;

  static void DrawMesh(std::shared_ptr<const Mesh> mesh, const Mat4& matrix,
                       std::shared_ptr<const Material> material, int layer, int submesh = 0,
                       const Camera* camera = nullptr);

  // The draws queued so far this frame, in submission order.
  static const std::vector<ImmediateDraw>& Queue();
  // Takes the queue (the renderer does this each frame) and leaves it empty.
  static std::vector<ImmediateDraw> TakeQueue();
  static void ClearQueue();
};

}  // namespace sq
