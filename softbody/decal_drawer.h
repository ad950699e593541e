#pragma once
// DecalDrawer: queues the squeeze marks drawn during a frame and submits them as immediate draws
// of `mesh`, one material instance a request, after the frame's routines have run.
//
// The marks' positions are in the local space of the drawer's object, so the mesh is drawn with
// that object's local-to-world matrix (the identity for a drawer at the world origin). A drawer
// on the toy itself places the marks on the toy and keeps them there as it turns; without a mesh
// of its own it draws the mesh its object's MeshFilter shows (the toy's deformed copy), so a mark
// follows the dent under the finger. That mesh is not drawn whole: each request draws only the
// patch of it that its mark can cover (see detail/mark_patch.h), built from the shared mesh at
// rest the first time a mark is seen at a position and kept while the mark is requested each
// frame (patches not requested for kPatchFrames submissions are dropped). A patch carries the
// whole mesh's bounds, so the marks keep the draw order they have among transparent draws.
//
// The decal shader receives "_MainTex" (the mark picture), "_DecalSize" (mark size in toy-local
// units), "_MousePosition" (mark centre in toy-local space, w 0), "_NormalMatrix" (rows: two
// surface tangents and the normal at the mark, toy-local) and "_DecalPower" (opacity 0 to 1).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "math/math.h"
#include "softbody/detail/mark_patch.h"

class DecalDrawer : public sq::Component {
 public:
  // One queued draw request, with the material instance made for it.
  class DecalDrawData {
   public:
    DecalDrawData(sq::Vec3 position, const sq::Mat4& normalMatrix,
                  std::shared_ptr<sq::Material> material, float power)
        : position(position),
          normalMatrix(normalMatrix),
          power(power),
          material(std::move(material)) {}
    sq::Vec3 position;
    sq::Mat4 normalMatrix;
    float power;
    std::shared_ptr<sq::Material> material;
  };

  std::shared_ptr<const sq::Shader> decalShader;
  std::shared_ptr<sq::Mesh> mesh;  // null: the mesh of the MeshFilter on the drawer's object
  std::shared_ptr<const sq::Texture> decalTexture;

  // Queues one draw of a mark for this frame's submission.
  void DrawDecal(sq::Vec3 position, const sq::Mat4& normalMatrix, float power);
  // The mark size given to every material as "_DecalSize".
  void SetSize(float size) { size_ = size; }
  float Size() const { return size_; }
  int Layer() const { return layer_; }
  const std::vector<DecalDrawData>& Queued() const { return decalsData_; }

  // Submits the queue (in queue order) to the immediate draws of this frame and empties it. Runs
  // by itself at the end of the frame's routines; callable directly by tools.
  void Submit();

  // Submissions a patch outlives its last request.
  static constexpr std::int64_t kPatchFrames = 3;
  std::size_t PatchCount() const { return patches_.size(); }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct DecalDrawerFields;
  int layer_ = 0;
  std::vector<DecalDrawData> decalsData_;
  float size_ = 0.0f;
  std::uint64_t hook_ = 0;

  // The mesh a patch draws for request `d`, or null when the drawn mesh has no rest shape to
  // patch from (then the whole mesh is drawn).
  std::shared_ptr<const sq::Mesh> PatchFor(const DecalDrawData& d, const sq::Mesh& drawn,
                                           const sq::Mesh& rest, float slack);
  std::vector<std::unique_ptr<Squeezer::detail::MarkPatch>> patches_;
  std::weak_ptr<const sq::Mesh> patchDrawn_;  // the meshes the patches were cut from
  std::weak_ptr<const sq::Mesh> patchRest_;
  std::uint64_t patchIndexVersion_ = 0;
  std::int64_t submits_ = 0;
};
