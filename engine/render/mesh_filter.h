#pragma once
// MeshFilter: holds the mesh of its object for a MeshRenderer.
//
// The shared mesh is an asset that several objects may show; nothing here writes to it. The
// instance mesh is this object's own copy, made from the shared mesh on first access; from then
// on the renderer draws the copy, so edits to it show on this object only.

#include <memory>

#include "engine/render/mesh.h"
#include "engine/scene/scene.h"

namespace sq {

struct RenderAssetTypes;

class MeshFilter : public Component {
 public:
  const std::shared_ptr<Mesh>& SharedMesh() const { return shared_; }
  // Replaces the shared mesh and forgets the instance copy.
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);

  // This object's own copy (made on first access from the shared mesh; an empty mesh when there
  // is none).
  const std::shared_ptr<Mesh>& InstanceMesh();
  bool HasInstanceMesh() const { return instance_ != nullptr; }
  // Makes `mesh` the object's own mesh (drawn from now on).
  void SetInstanceMesh(std::shared_ptr<Mesh> mesh) { instance_ = std::move(mesh); }

  // What the renderer draws: the instance copy if made, else the shared mesh.
  const std::shared_ptr<Mesh>& DrawnMesh() const { return instance_ ? instance_ : shared_; }

 private:
  std::shared_ptr<Mesh> shared_;
  std::shared_ptr<Mesh> instance_;
  friend struct RenderAssetTypes;  // template fields
};

}  // namespace sq
