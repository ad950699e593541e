#include "softbody/decal_drawer.h"

#include "engine/assets/registry.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_filter.h"

void DecalDrawer::OnCreate() {
  layer_ = Object().Layer();
}

void DecalDrawer::OnEnable() {
  // After the routines (where marks draw) and before the renderer takes the frame's draws.
  if (!hook_) hook_ = GetWorld().AddFrameHook(sq::FramePhase::LateUpdate, [this] { Submit(); });
}

void DecalDrawer::OnDisable() {
  if (hook_) GetWorld().RemoveFrameHook(hook_);
  hook_ = 0;
  decalsData_.clear();
}

void DecalDrawer::DrawDecal(sq::Vec3 position, const sq::Mat4& normalMatrix, float power) {
  auto material = std::make_shared<sq::Material>(decalShader, "Decal");
  material->SetTexture("_MainTex", decalTexture);
  material->SetFloat("_DecalSize", size_);
  decalsData_.emplace_back(position, normalMatrix, std::move(material), power);
}

void DecalDrawer::Submit() {
  std::shared_ptr<const sq::Mesh> drawn = mesh;
  if (!drawn)
    if (const auto* filter = GetComponent<sq::MeshFilter>()) drawn = filter->DrawnMesh();
  const sq::Mat4 matrix = GetTransform().LocalToWorldMatrix();
  for (DecalDrawData& d : decalsData_) {
    d.material->SetVector("_MousePosition", {d.position.x, d.position.y, d.position.z, 0.0f});
    d.material->SetFloat("_DecalPower", d.power);
    d.material->SetMatrix("_NormalMatrix", d.normalMatrix);
    if (drawn) sq::Graphics::DrawMesh(drawn, matrix, d.material, layer_);
  }
  // The immediate-draw queue holds the materials until the frame is drawn; the drawer lets go.
  decalsData_.clear();
}

struct DecalDrawerFields {
  static void Register() {
    using sq::FieldReader;
    sq::ComponentType<DecalDrawer>("DecalDrawer")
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

namespace {
const bool kDecalDrawerRegistered = [] {
  DecalDrawerFields::Register();
  return true;
}();
}  // namespace
