#pragma once
// MeshRenderer: draws the mesh of the MeshFilter on its object with one material a submesh
// (the last material repeats for further submeshes), on the object's layer, with the object's
// local-to-world matrix.

#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/scene/scene.h"

namespace sq {

struct RenderAssetTypes;

class MeshRenderer : public Component {
 public:
  // The material of slot 0 as assigned (may be shared with other renderers).
  std::shared_ptr<Material> SharedMaterial() const;
  // Assigns slot 0 as given; later edits through InstanceMaterial copy it first.
  void SetSharedMaterial(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

  // The renderer's own instance of slot 0: when slot 0 holds a material this renderer did not
  // make, it is replaced by a copy of it made here (the first access makes the copy; later
  // accesses return the same one). nullptr when no material is assigned.
  std::shared_ptr<Material> InstanceMaterial() { return InstanceMaterial(0); }
  std::shared_ptr<Material> InstanceMaterial(int slot);
  // Gives slot 0 this material as it is (an instance made earlier stays this renderer's own).
  void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<std::weak_ptr<Material>> instances_;  // copies this renderer made
  friend struct RenderAssetTypes;  // template fields
};

}  // namespace sq
