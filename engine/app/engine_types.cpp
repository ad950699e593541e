#include "engine/app/engine_types.h"

#include <mutex>

#include "engine/assets/asset_database.h"
#include "engine/assets/registry.h"
#include "engine/meshio/meshio.h"
#include "engine/physics/collider.h"
#include "engine/render/bloom.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace sq {
namespace {

using nlohmann::json;

// A field written through a setter of the component (so the component keeps its invariants).
template <typename C, typename F>
auto Setter(void (*set)(C&, F)) {
  return [set](const json& j, C* target, FieldReader& r) {
    F value{};
    FieldCodec<F>::Read(j, value, r);
    if (target) set(*target, std::move(value));
  };
}

// Materials: {"shader": "Squish/Lit" or "shaders/toy.glsl", "properties": {"_Color": [r, g, b,
// a], "_UseEmission": 1, "_MainTex": "textures/x.png", "_NormalMatrix": [16 numbers, rows]}}.
std::shared_ptr<Material> LoadMaterial(const AssetLoadRequest& r) {
  const json doc = r.ReadJson();
  if (!doc.is_object()) r.Fail("a material must be a JSON object");
  if (!doc.contains("shader") || !doc["shader"].is_string())
    r.Fail("/shader: expected the name of a built-in shader or a .glsl asset path");
  const std::string shaderName = doc["shader"].get<std::string>();
  std::shared_ptr<const Shader> shader;
  if (shaderName.starts_with("Squish/")) {
    shader = Shader::Find(shaderName);
    if (!shader) r.Fail("/shader: no built-in shader '" + shaderName + "'");
  } else {
    Loaded<Shader> loaded = r.db.Load<Shader>(shaderName);
    if (!loaded) r.Fail("/shader: " + loaded.error);
    shader = loaded.asset;
  }
  auto material = std::make_shared<Material>(shader, doc.value("name", r.path));
  if (!doc.contains("properties")) return material;
  const json& props = doc["properties"];
  if (!props.is_object()) r.Fail("/properties: expected an object of named values");
  for (auto it = props.begin(); it != props.end(); ++it) {
    const std::string where = "/properties/" + it.key();
    const json& v = it.value();
    auto number = [&](const json& n) {
      if (!n.is_number()) r.Fail(where + ": expected numbers");
      return n.get<float>();
    };
    if (v.is_number()) {
      material->SetFloat(it.key(), v.get<float>());
    } else if (v.is_string()) {
      Loaded<Texture> texture = r.db.Load<Texture>(v.get<std::string>());
      if (!texture) r.Fail(where + ": " + texture.error);
      material->SetTexture(it.key(), texture.asset);
    } else if (v.is_array() && v.size() == 4) {
      material->SetVector(it.key(), {number(v[0]), number(v[1]), number(v[2]), number(v[3])});
    } else if (v.is_array() && v.size() == 16) {
      Mat4 m;
      for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = number(v[i]);
      material->SetMatrix(it.key(), m);
    } else {
      r.Fail(where + ": expected a number, 4 numbers, 16 numbers or a texture path");
    }
  }
  return material;
}

void Register() {
  AssetDatabase::SetDefaultLoader<Mesh>([](const AssetLoadRequest& r) {
    MeshImport imported = ImportMesh(r.file);
    if (!imported.Ok()) r.Fail(imported.error);
    return Mesh::FromData(imported.mesh, r.path);
  });
  AssetDatabase::SetDefaultLoader<Shader>([](const AssetLoadRequest& r) {
    std::shared_ptr<Shader> shader = Shader::LoadFile(r.file);
    if (!shader) r.Fail("the shader cannot be read");
    return shader;
  });
  AssetDatabase::SetDefaultLoader<Material>(LoadMaterial);

  ComponentType<MeshFilter>("MeshFilter")
      .Property("mesh", "a mesh asset path",
                         [](const json& j, MeshFilter* target, FieldReader& r) {
                           AssetRef<Mesh> mesh;
                           FieldCodec<AssetRef<Mesh>>::Read(j, mesh, r);
                           if (target) target->SetSharedMesh(mesh.Shared());
                         });
  ComponentType<MeshRenderer>("MeshRenderer")
      .Property("materials", "a list of material asset paths",
                           [](const json& j, MeshRenderer* target, FieldReader& r) {
                             std::vector<AssetRef<Material>> refs;
                             FieldCodec<std::vector<AssetRef<Material>>>::Read(j, refs, r);
                             if (!target) return;
                             std::vector<std::shared_ptr<Material>> materials;
                             for (auto& m : refs) materials.push_back(m.Shared());
                             target->SetSharedMaterials(std::move(materials));
                           });
  ComponentType<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask)
      .Property("main", "a bool", Setter<Camera, bool>([](Camera& c, bool v) { c.SetMain(v); }));
  ComponentType<Light>("Light").Field("color", &Light::color).Field("intensity", &Light::intensity);
  ComponentType<Bloom>("Bloom")
      .Field("blurAmount", &Bloom::blurAmount)
      .Field("color", &Bloom::color)
      .Field("amount", &Bloom::amount)
      .Field("threshold", &Bloom::threshold);
  ComponentType<LineRenderer>("LineRenderer")
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor)
      .Field("material", &LineRenderer::material)
      .Property("positions", "a list of [x, y, z]",
                           Setter<LineRenderer, std::vector<Vec3>>(
                               [](LineRenderer& l, std::vector<Vec3> p) { l.SetPositions(p); }));
  ComponentType<Collider>("Collider");
  ComponentType<SphereCollider>("SphereCollider")
      .Base<Collider>()
      .Property("center", "[x, y, z]",
                             Setter<SphereCollider, Vec3>([](SphereCollider& c, Vec3 v) { c.SetCenter(v); }))
      .Property("radius", "a number",
                             Setter<SphereCollider, float>([](SphereCollider& c, float v) { c.SetRadius(v); }));
  ComponentType<BoxCollider>("BoxCollider")
      .Base<Collider>()
      .Property("center", "[x, y, z]",
                          Setter<BoxCollider, Vec3>([](BoxCollider& c, Vec3 v) { c.SetCenter(v); }))
      .Property("size", "[x, y, z]",
                          Setter<BoxCollider, Vec3>([](BoxCollider& c, Vec3 v) { c.SetSize(v); }));
  ComponentType<MeshCollider>("MeshCollider").Base<Collider>();
}

}  // namespace

void RegisterEngineAssetTypes() {
  static std::once_flag once;
  std::call_once(once, Register);
}

}  // namespace sq
