/*
 * Collects mark requests during the frame and turns them into mesh draws from a LateUpdate hook.
 * DrawDecal queues a request with its own material; Submit fills in the shader values, decides
 * whether patches can be used and asks PatchFor for the mesh to draw. Patches outlast the queue,
 * and the submission counter serves as their clock, both for dropping old ones and for refreshing
 * each at most once per submission.
 */
#include "softbody/decal_drawer.h"

#include <algorithm>

#include "engine/assets/registry.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_filter.h"
#include "softbody/detail/types.h"

void DecalDrawer::OnCreate() {
  // Read once at creation; a later change of the object's layer does not reach the draws.
  layer_ = Object().Layer();
}

void DecalDrawer::OnEnable() {
  // After the routines (where marks draw) and before the renderer takes the frame's draws.
  if (!hook_) hook_ = GetWorld().AddFrameHook(sq::FramePhase::LateUpdate, [this] { Submit(); });
}

// A hook_ of 0 means none is registered, so the hook is neither added nor removed twice. Requests
// still waiting are dropped and will not appear when the drawer is enabled again.
void DecalDrawer::OnDisable() {
  if (hook_) GetWorld().RemoveFrameHook(hook_);
  hook_ = 0;
  decalsData_.clear();
}

void DecalDrawer::DrawDecal(sq::Vec3 position, const sq::Mat4& normalMatrix, float power) {
  // Each request needs its own material because the draws are carried out later; with a shared
  // one, all marks would show the values set last.
  auto material = std::make_shared<sq::Material>(decalShader, "Decal");
  material->SetTexture("_MainTex", decalTexture);
  material->SetFloat("_DecalSize", size_);
  decalsData_.emplace_back(position, normalMatrix, std::move(material), power);
}

void DecalDrawer::Submit() {
  ++submits_;
  std::shared_ptr<const sq::Mesh> drawn = mesh;
  std::shared_ptr<const sq::Mesh> rest;
  if (!drawn)
    if (const auto* filter = GetComponent<sq::MeshFilter>()) {
      drawn = filter->DrawnMesh();
      rest = filter->SharedMesh();
    }
  // Patches need a rest shape with the same number of vertices as the drawn mesh. When the drawer
  // has its own mesh, rest stays null and that mesh is drawn whole.
  const bool patched =
      drawn && rest && !decalsData_.empty() && rest->VertexCount() == drawn->VertexCount();
  float slack = 0.0f;
  if (patched) {
    // The cached patches belong to one pair of meshes and one version of the triangle list, so a
    // change in any of these discards them all. The weak pointers keep no mesh alive; an expired
    // one locks to null and so counts as a change.
    if (patchDrawn_.lock() != drawn || patchRest_.lock() != rest ||
        patchIndexVersion_ != drawn->IndexVersion()) {
      patches_.clear();
      patchDrawn_ = drawn;
      patchRest_ = rest;
      patchIndexVersion_ = drawn->IndexVersion();
    }
    // Measured once per submission and shared by all marks: patches are cut from the rest shape,
    // and this is the margin for how far the drawn shape has moved away from it.
    slack = Squeezer::detail::LargestMove(rest->Vertices(), drawn->Vertices());
  }
  const sq::Mat4 matrix = GetTransform().LocalToWorldMatrix();
  for (DecalDrawData& d : decalsData_) {
    d.material->SetVector("_MousePosition", {d.position.x, d.position.y, d.position.z, 0.0f});
    d.material->SetFloat("_DecalPower", d.power);
    d.material->SetMatrix("_NormalMatrix", d.normalMatrix);
    if (!drawn) continue;
    sq::Graphics::DrawMesh(patched ? PatchFor(d, *drawn, *rest, slack) : drawn, matrix, d.material,
                           layer_);
  }
  // The immediate-draw queue holds the materials until the frame is drawn; the drawer lets go.
  decalsData_.clear();
  // A patch last used at submission 10 is kept through 13 and dropped at 14, since 10 + 3 < 14.
  std::erase_if(patches_,
                [this](const auto& p) { return p->lastUsedFrame + kPatchFrames < submits_; });
}

std::shared_ptr<const sq::Mesh> DecalDrawer::PatchFor(const DecalDrawData& d, const sq::Mesh& drawn,
                                                      const sq::Mesh& rest, float slack) {
  using Squeezer::detail::MarkPatch;
  // The reach the shader gives the mark; without a depth property it is unbounded along the
  // normal.
  const Squeezer::detail::MarkReach reach{
      d.material->GetFloat("_DecalSize"),
      d.material->HasProperty("_DecalDepth") ? d.material->GetFloat("_DecalDepth") : 0.0f};
  MarkPatch* patch = nullptr;
  std::unique_ptr<MarkPatch>* outgrown = nullptr;  // this mark's patch, cut for less than now
  // The first patch that covers the mark with the present slack wins. One that is for this mark
  // but no longer covers it is remembered, so that its replacement takes over the same slot and
  // does not leave a stale duplicate.
  for (auto& p : patches_) {
    if (p->Covers(d.position, d.normalMatrix, reach, slack)) {
      patch = p.get();
      break;
    }
    if (!outgrown && p->IsFor(d.position, d.normalMatrix)) outgrown = &p;
  }
  if (!patch) {
    // Room for the dent to go on deepening, so a growing dent cuts the patch again only now and
    // then.
    const float builtSlack = 1.25f * slack + 0.05f * std::max(reach.size, 0.0f);
    auto made = std::make_unique<MarkPatch>(rest.Vertices(), drawn.Triangles(0), d.position,
                                            d.normalMatrix, reach, builtSlack);
    // Taken before the move; the patch stays at the same heap address when its unique_ptr changes
    // hands.
    patch = made.get();
    if (outgrown)
      *outgrown = std::move(made);
    else
      patches_.push_back(std::move(made));
  }
  patch->lastUsedFrame = submits_;
  // The drawn shape can change between submissions, so a cached patch has its vertices refreshed;
  // requests that share a patch in one submission do this once.
  if (patch->gatheredFrame != submits_) {
    patch->Gather(drawn.Vertices(), drawn.Normals(), drawn.GetBounds());
    patch->gatheredFrame = submits_;
  }
  return patch->PatchMesh();
}

struct DecalDrawerFields {
  static void Register(sq::TypeRegistry& registry) {
    using sq::FieldReader;
    // In each of the three readers `out` may be null: the reference is still read through `r`, and
    // just the store is skipped. The mark size is not among the fields; it comes from SetSize.
    sq::ComponentType<DecalDrawer>(registry, "DecalDrawer")
        .Field<std::shared_ptr<const sq::Shader>>(
            "decalShader", "a shader's asset path",
            [](const nlohmann::json& j, std::shared_ptr<const sq::Shader>* out, FieldReader& r) {
              sq::AssetRef<sq::Shader> ref;
              sq::FieldCodec<sq::AssetRef<sq::Shader>>::Read(j, ref, r);
              if (out) *out = ref.Shared();
            },
            &DecalDrawer::decalShader)
        .Field<std::shared_ptr<sq::Mesh>>(
            "mesh", "a mesh's asset path (.glb, .gltf, .obj)",
            [](const nlohmann::json& j, std::shared_ptr<sq::Mesh>* out, FieldReader& r) {
              sq::AssetRef<sq::Mesh> ref;
              sq::FieldCodec<sq::AssetRef<sq::Mesh>>::Read(j, ref, r);
              if (out) *out = ref.Shared();
            },
            &DecalDrawer::mesh)
        .Field<std::shared_ptr<const sq::Texture>>(
            "decalTexture", "a texture's asset path",
            [](const nlohmann::json& j, std::shared_ptr<const sq::Texture>* out, FieldReader& r) {
              sq::AssetRef<sq::Texture> ref;
              sq::FieldCodec<sq::AssetRef<sq::Texture>>::Read(j, ref, r);
              if (out) *out = ref.Shared();
            },
            &DecalDrawer::decalTexture);
  }
};

void RegisterDecalDrawerTypes(sq::TypeRegistry& registry) {
  DecalDrawerFields::Register(registry);
}
