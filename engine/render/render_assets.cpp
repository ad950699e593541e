// The render components as templates name them, and the loaders of meshes, pictures, shaders
// and materials.
#include <fstream>
#include <sstream>

#include "engine/assets/registry.h"
#include "engine/meshio/meshio.h"
#include "engine/render/bloom.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace sq {

namespace {

// A shader named by a built-in name ("Squish/Lit") or by the asset path of a .glsl file.
std::shared_ptr<const Shader> ReadShader(const nlohmann::json& j, FieldReader& r) {
  if (!j.is_string()) r.FailType(j, "a shader name or path (a string)");
  const std::string name = j.get<std::string>();
  // The prefix alone decides, so a name under "Squish/" is not looked up as an asset, even when no
  // built-in shader has it.
  if (name.starts_with("Squish/")) {
    auto s = Shader::Find(name);
    if (!s) r.Fail("unknown built-in shader '" + name + "'");
    return s;
  }
  return r.Asset<Shader>(name);
}

// Turns one JSON value into a material value. When the shader declares the property, the type of
// its default decides how the value is read; otherwise the shape of the JSON does. So [1, 0.5,
// 0.2, 1] is read as a colour for a property declared as Color4, but becomes a Vec4 when the
// property is undeclared.
MaterialValue ReadPropertyValue(const nlohmann::json& j, const MaterialValue* declared,
                                FieldReader& r) {
  auto floats = [&](std::size_t n, std::string_view what) {
    std::vector<float> v(n);
    detail::ReadFloats(j, v.data(), n, what, r);
    return v;
  };
  auto asColor = [&] {
    Color4 c;
    FieldCodec<Color4>::Read(j, c, r);
    return MaterialValue(c);
  };
  auto asTexture = [&] {
    if (!j.is_string()) r.FailType(j, "a picture's asset path (a string)");
    return MaterialValue(std::shared_ptr<const Texture>(r.Asset<Texture>(j.get<std::string>())));
  };
  auto asMatrix = [&] {
    const std::vector<float> v = floats(16, "a matrix (16 numbers, row by row)");
    Mat4 m;
    // The numbers come row by row: number 6, counted from 0, goes to row 1, column 2.
    for (int i = 0; i < 16; ++i)
      m.m[static_cast<std::size_t>(i / 4)][static_cast<std::size_t>(i % 4)] =
          v[static_cast<std::size_t>(i)];
    return MaterialValue(m);
  };
  if (declared) {
    // The shader says what the property is.
    if (std::holds_alternative<float>(*declared)) {
      if (!j.is_number()) r.FailType(j, "a number");
      return MaterialValue(j.get<float>());
    }
    if (std::holds_alternative<Color4>(*declared)) return asColor();
    if (std::holds_alternative<Vec4>(*declared)) {
      const std::vector<float> v = floats(4, "a vector [x, y, z, w]");
      return MaterialValue(Vec4{v[0], v[1], v[2], v[3]});
    }
    if (std::holds_alternative<Mat4>(*declared)) return asMatrix();
    // Whatever was not tested above is read as a texture, so a type added to MaterialValue needs
    // its own test before this line.
    return asTexture();
  }
  if (j.is_number()) return MaterialValue(j.get<float>());
  // Without a declaration a leading "#" is what tells a colour from a picture's path.
  if (j.is_string()) return j.get<std::string>().starts_with("#") ? asColor() : asTexture();
  // The length picks the type here: 16 numbers are a matrix and 4 a vector, while an array such as
  // [1, 0, 0] falls through to the error below.
  if (j.is_array() && j.size() == 16) return asMatrix();
  if (j.is_array() && j.size() == 4) {
    const std::vector<float> v = floats(4, "a vector [x, y, z, w]");
    return MaterialValue(Vec4{v[0], v[1], v[2], v[3]});
  }
  // No return follows, so this function depends on Fail not returning.
  r.Fail(
      "expected a number, a vector [x, y, z, w], a colour \"#rrggbb\", a matrix of 16 numbers "
      "or a picture's path");
}

// {"shader": "Squish/Lit", "name": "Toy", "renderQueue": 2000,
//  "properties": {"_Color": [1, 0.5, 0.2, 1], "_UseEmission": 1, "_MainTex": "textures/toy.png"}}
std::shared_ptr<Material> LoadMaterial(const AssetLoadRequest& req) {
  // Members are read in a fixed order, whatever their order in the JSON. The shader comes first
  // because the material is built on it and its defaults decide how the properties are read.
  const nlohmann::json j = req.ReadJson();
  FieldReader r(req.display, FieldReader::Mode::Direct);
  // Needed before the shader and pictures are read, since both are fetched through this reader.
  r.SetDatabase(&req.db);
  if (!j.is_object()) r.FailType(j, "a material (an object with a \"shader\")");
  // Refusing unknown members turns a misspelt "propertis" into an error instead of a material that
  // silently keeps its defaults.
  for (const auto& [key, value] : j.items()) {
    if (key != "shader" && key != "name" && key != "renderQueue" && key != "properties") {
      auto scope = r.Enter(key);
      r.Fail("unknown member (a material has shader, name, renderQueue and properties)");
    }
  }
  if (!j.contains("shader")) r.Fail("missing \"shader\"");
  std::shared_ptr<const Shader> shader;
  {
    // The braces end the scope here, so the reader has left "shader" before it enters the next
    // member.
    auto scope = r.Enter("shader");
    shader = ReadShader(j["shader"], r);
  }
  auto mat = std::make_shared<Material>(shader, req.path);
  if (j.contains("name")) {
    auto scope = r.Enter("name");
    std::string name;
    FieldCodec<std::string>::Read(j["name"], name, r);
    mat->SetName(std::move(name));
  }
  if (j.contains("renderQueue")) {
    auto scope = r.Enter("renderQueue");
    int q = 0;
    FieldCodec<int>::Read(j["renderQueue"], q, r);
    mat->SetRenderQueue(q);
  }
  if (j.contains("properties")) {
    auto scope = r.Enter("properties");
    const nlohmann::json& props = j["properties"];
    if (!props.is_object()) r.FailType(props, "an object of property values");
    for (const auto& [name, value] : props.items()) {
      auto inner = r.Enter(name);
      const auto& defaults = shader->Defaults();
      // A property the shader does not declare is no error: it is passed on without a declared
      // type, read by its shape and still set on the material.
      auto it = defaults.find(name);
      const MaterialValue v =
          ReadPropertyValue(value, it == defaults.end() ? nullptr : &it->second, r);
      // Picks the setter from the type the value was read as. The types are compared exactly, so
      // Vec4 and Color4 go to different setters though both hold four numbers; the last branch
      // takes textures.
      std::visit(
          [&, &name = name](const auto& x) {  // clang 14 cannot capture a binding
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, float>)
              mat->SetFloat(name, x);
            else if constexpr (std::is_same_v<X, Vec4>)
              mat->SetVector(name, x);
            else if constexpr (std::is_same_v<X, Color4>)
              mat->SetColor(name, x);
            else if constexpr (std::is_same_v<X, Mat4>)
              mat->SetMatrix(name, x);
            else
              mat->SetTexture(name, x);
          },
          v);
    }
  }
  return mat;
}

std::shared_ptr<Shader> LoadShader(const AssetLoadRequest& req) {
  // Binary mode keeps the bytes as they are, without line-end translation.
  std::ifstream in(req.file, std::ios::binary);
  if (!in) req.Fail("can't be read");
  std::ostringstream text;
  text << in.rdbuf();
  return std::make_shared<Shader>(req.path, text.str());
}

std::shared_ptr<Mesh> LoadMesh(const AssetLoadRequest& req) {
  MeshImport imported = ImportMesh(req.file);
  if (!imported.Ok()) {
    std::string error = imported.error;
    // The importer's message may begin with the file's path. It is cut off so that just the reason
    // is passed on: "dir/a.obj: no faces" becomes "no faces".
    const std::string prefix = req.file.string() + ": ";
    if (error.starts_with(prefix)) error = error.substr(prefix.size());
    req.Fail(error);
  }
  return Mesh::FromData(imported.mesh, req.path);
}

std::shared_ptr<Texture> LoadTexture(const AssetLoadRequest& req) {
  Image image = Image::LoadPng(req.file);
  // An empty image is how a failed load shows here, so it must be caught before a texture is made
  // from it.
  if (image.Empty()) req.Fail("not a readable picture");
  return std::make_shared<Texture>(std::move(image), req.path);
}

template <typename T, typename F>
std::function<void(const nlohmann::json&, F* target, FieldReader&)> AssetsOf() {
  // A list of asset paths read into a list of shared objects.
  return [](const nlohmann::json& j, F* target, FieldReader& r) {
    // Read into a temporary list first, so the target stays as it was until the whole list has
    // been read.
    std::vector<AssetRef<T>> refs;
    FieldCodec<std::vector<AssetRef<T>>>::Read(j, refs, r);
    // Without a target the JSON has still been read above, so a bad list is reported though
    // nothing is stored.
    if (!target) return;
    // The new list replaces the old one rather than adding to it; an empty JSON list leaves no
    // entries.
    target->clear();
    for (const auto& ref : refs) target->push_back(ref.Shared());
  };
}

}  // namespace

// A struct rather than a free function because MeshFilter and MeshRenderer name it as a friend,
// which lets Register take pointers to their private fields shared_ and materials_.
struct RenderAssetTypes {
  static void Register(TypeRegistry& registry) {
    EnumType<CameraClear>(registry, "CameraClear",
                          {{"Color", CameraClear::Color},
                           {"Depth", CameraClear::Depth},
                           {"Nothing", CameraClear::Nothing}});

    // The quoted names are what templates write, so changing one breaks the templates that use it,
    // while the C++ member behind it can be renamed freely.
    ComponentType<Camera>(registry, "Camera")
        .Field("main", &Camera::main_)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("clear", &Camera::clear)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask);
    ComponentType<MeshFilter>(registry, "MeshFilter")
        .Field<std::shared_ptr<Mesh>>("mesh", "a mesh's asset path (.glb, .gltf, .obj)",
                                      SharedAssetReader<Mesh>(), &MeshFilter::shared_);
    // "materials" and "material" are two spellings for the same vector, a full list and a single
    // entry. If a template gives both, the one applied last wins. The values go straight into
    // materials_, without a call to SetSharedMaterials.
    ComponentType<MeshRenderer>(registry, "MeshRenderer")
        .Field<std::vector<std::shared_ptr<Material>>>(
            "materials", "a list of material asset paths",
            AssetsOf<Material, std::vector<std::shared_ptr<Material>>>(), &MeshRenderer::materials_)
        .Field<std::vector<std::shared_ptr<Material>>>(
            "material", "a material's asset path",
            [](const nlohmann::json& j, std::vector<std::shared_ptr<Material>>* target,
               FieldReader& r) {
              AssetRef<Material> ref;
              FieldCodec<AssetRef<Material>>::Read(j, ref, r);
              // Assigns a whole new list of one entry, so further slots set before are dropped.
              if (target) *target = {ref.Shared()};
            },
            &MeshRenderer::materials_);
    EnumType<LightKind>(registry, "LightKind",
                        {{"Directional", LightKind::Directional}, {"Point", LightKind::Point}});
    ComponentType<Light>(registry, "Light")
        .Field("kind", &Light::kind)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range);
    ComponentType<LineRenderer>(registry, "LineRenderer")
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("positions", &LineRenderer::points_)
        .Field<std::shared_ptr<Material>>(
            "material", "a material's asset path",
            [](const nlohmann::json& j, std::shared_ptr<Material>* target, FieldReader& r) {
              AssetRef<Material> ref;
              FieldCodec<AssetRef<Material>>::Read(j, ref, r);
              // An empty reference keeps the material the line renderer already has, unlike the
              // MeshRenderer field above, which assigns whatever it read.
              if (target && ref) *target = ref.Shared();
            },
            &LineRenderer::material);
    ComponentType<Bloom>(registry, "Bloom")
        .Field("blurAmount", &Bloom::blurAmount)
        .Field("color", &Bloom::color)
        .Field("amount", &Bloom::amount)
        .Field("threshold", &Bloom::threshold);
  }
};

// Sets the four default loaders, then registers the component and enum types. The loaders are set
// on AssetDatabase itself and not on the registry passed in, so calling this for a second registry
// just sets the same functions again.
void RegisterRenderTypes(TypeRegistry& registry) {
  AssetDatabase::SetDefaultLoader<Mesh>(&LoadMesh);
  AssetDatabase::SetDefaultLoader<Texture>(&LoadTexture);
  AssetDatabase::SetDefaultLoader<Shader>(&LoadShader);
  AssetDatabase::SetDefaultLoader<Material>(&LoadMaterial);
  RenderAssetTypes::Register(registry);
}

}  // namespace sq
