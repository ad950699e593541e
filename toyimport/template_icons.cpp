/*
 * Flattens a template's tree of objects into one coloured mesh in the root's space and has it
 * drawn as a lit and a locked icon. Walker does the recursion: Object resolves nested templates
 * and transforms, and AddMesh appends geometry to the merged mesh. A failure is stored once in its
 * error and travels up as false, so callers check error when the walk ends. LoadTemplateMesh then
 * fits and converts the result for WriteTemplateIcons. ReadCatalogueIcons uses a Walker just to
 * load files and report their errors.
 */
#include "toyimport/template_icons.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/fileio/json_text.h"
#include "engine/fileio/read_file.h"
#include "engine/meshio/meshio.h"
#include "math/mat4.h"
#include "math/quat.h"
#include "toyimport/toy_import.h"

namespace sq::toys {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// 16 MiB, the limit handed to ReadFile for each JSON file.
constexpr std::size_t kMaxFileBytes = 16u << 20;
// Child levels and template instances both count, so a template that contains itself ends in an
// error rather than endless recursion.
constexpr int kMaxDepth = 16;

// A missing field arrives as null, which isn't an array, and so takes the fallback.
Vec3 ReadVec3(const json& j, Vec3 fallback) {
  if (!j.is_array() || j.size() != 3) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Four numbers are taken as a quaternion and three as Euler angles; anything else becomes zero
// angles, which is no rotation.
Quat ReadRotation(const json& j) {
  if (j.is_array() && j.size() == 4)
    return Quat{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
  return Quat::Euler(ReadVec3(j, Vec3{}));
}

// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)]; white for anything else.
Color4 ReadColor(const json& j) {
  // A fourth number is accepted but dropped: the colour is always opaque, as it is for the
  // eight-digit string.
  if (j.is_array() && (j.size() == 3 || j.size() == 4))
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), 1.0f};
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      auto channel = [&s](std::size_t at) {
        // Two hex digits from the given position: in "#ff8000", channel(3) reads "80" and gives
        // 128 / 255, about 0.5.
        return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
      };
      return {channel(1), channel(3), channel(5), 1.0f};
    }
  }
  return Color4::White();
}

// Collects one template's meshes. It keeps a reference to the assets path, which must outlive it.
class Walker {
 public:
  explicit Walker(const fs::path& assets) : assets_(assets) {}

  std::string error;
  MeshData merged;

  // Adds an object and its children under the parent's transform. False means that error is set
  // and the walk must stop.
  bool Object(const json& o, const Mat4& parent, int depth) {
    if (depth > kMaxDepth) return Fail("templates nested more than 16 deep");
    if (o.contains("template")) {
      json base;
      if (!Load(o["template"].get<std::string>(), base)) return false;
      json root = base["object"];
      // The instance is laid over a copy of the template's root object. Transform parts are
      // replaced one by one, so an instance giving just a position keeps the template's scale and
      // rotation.
      for (const auto& [key, value] : o.items()) {
        if (key == "transform") {
          for (const auto& [part, v] : value.items()) root["transform"][part] = v;
        } else if (key == "components" || key == "children") {
          // Appended after the template's own entries. As the last MeshFilter or MeshRenderer wins
          // below, an instance's component takes precedence.
          for (const json& item : value) root[key].push_back(item);
        } else if (key != "template" && key != "overrides") {
          root[key] = value;
        }
      }
      // The root may itself be an instance of another template, so the merged object goes through
      // the same steps again.
      return Object(root, parent, depth + 1);
    }
    // Leaving here also skips the children, so an inactive object hides its whole subtree without
    // being an error.
    if (o.contains("active") && !o["active"].get<bool>()) return true;
    const json t = o.value("transform", json::object());
    // The local transform applies first and the parent's after it, so children inherit position,
    // rotation and scale.
    const Mat4 world = parent * Mat4::TRS(ReadVec3(t.value("position", json()), Vec3{}),
                                          ReadRotation(t.value("rotation", json())),
                                          ReadVec3(t.value("scale", json()), Vec3{1, 1, 1}));
    std::string mesh, material;
    for (const json& c : o.value("components", json::array())) {
      const json fields = c.value("fields", json::object());
      if (c.value("type", "") == "MeshFilter" && fields.contains("mesh"))
        mesh = fields["mesh"].get<std::string>();
      if (c.value("type", "") == "MeshRenderer" && fields.contains("material"))
        material = fields["material"].get<std::string>();
    }
    if (!mesh.empty() && !AddMesh(mesh, material, world)) return false;
    for (const json& child : o.value("children", json::array()))
      if (!Object(child, world, depth + 1)) return false;
    return true;
  }

  // The output is assigned on success alone; a read or parse failure leaves it as it was.
  bool Load(const std::string& path, json& out) {
    const fs::path file = assets_ / path;
    const FileRead r = ReadFile(file, kMaxFileBytes);
    if (!r.Ok()) return Fail(r.error);
    JsonParse p = ParseJsonText(r.text);
    if (!p.Ok()) return Fail(file.string() + ": " + p.error);
    out = std::move(p.value);
    return true;
  }

 private:
  bool Fail(std::string why) {
    // The first problem is kept, so a later failure can't hide the cause.
    if (error.empty()) error = std::move(why);
    return false;
  }

  // The colour a material multiplies into its mesh, and its main picture if it has one.
  struct Look {
    Color4 tint = Color4::White();
    Image picture;
  };
  // An empty path gives plain white with no picture. A file that can't be loaded also returns a
  // default look, but sets error, which AddMesh checks afterwards.
  Look MaterialLook(const std::string& path) {
    Look look;
    if (path.empty()) return look;
    json m;
    if (!Load(path, m)) return look;
    const json properties = m.value("properties", json::object());
    if (properties.contains("_Color")) look.tint = ReadColor(properties["_Color"]);
    if (properties.contains("_MainTex") && properties["_MainTex"].is_string())
      look.picture = Image::LoadPng(assets_ / properties["_MainTex"].get<std::string>());
    return look;
  }

  bool AddMesh(const std::string& path, const std::string& material, const Mat4& world) {
    const MeshImport in = ImportMesh(assets_ / path);
    if (!in.Ok()) return Fail(in.error);
    const Look look = MaterialLook(material);
    // The picture is sampled when there is one texture coordinate per vertex; otherwise vertex
    // colours and tint decide alone.
    const bool textured = !look.picture.Empty() && in.mesh.uvs.size() == in.mesh.positions.size();
    if (!error.empty()) return false;
    // Indices of the new mesh shift by the vertices already merged: after 24 of them, its vertex 0
    // becomes 24.
    const auto first = static_cast<std::uint32_t>(merged.positions.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
    // where the plain matrix would tilt them.
    const Mat4 normals = world.Inverse().Transposed();
    for (std::size_t v = 0; v < in.mesh.positions.size(); ++v) {
      merged.positions.push_back(world.MultiplyPoint(in.mesh.positions[v]));
      // A mesh without normals still adds zero vectors, so the arrays stay the same length and
      // shared indices fit.
      merged.normals.push_back(
          in.mesh.normals.empty() ? Vec3{} : normals.MultiplyVector(in.mesh.normals[v]).Normalized());
      Color4 c = in.mesh.colors.empty() ? Color4::White() : in.mesh.colors[v];
      if (textured) c = c * SampleUv(look.picture, in.mesh.uvs[v]);
      merged.colors.push_back(c * look.tint);
    }
    // A mirroring transform turns the winding inside out; keep every triangle facing out.
    const Vec3 x = world.MultiplyVector({1, 0, 0}), y = world.MultiplyVector({0, 1, 0}),
               z = world.MultiplyVector({0, 0, 1});
    // The triple product is the sign of the transform's volume. Scale (-1, 1, 1) gives -1, so b
    // and c change places below.
    const bool mirrored = Dot(Cross(x, y), z) < 0.0f;
    for (std::size_t t = 0; t + 2 < in.mesh.indices.size(); t += 3) {
      const std::uint32_t a = in.mesh.indices[t], b = in.mesh.indices[t + 1], c = in.mesh.indices[t + 2];
      merged.indices.insert(merged.indices.end(),
                            {first + a, first + (mirrored ? c : b), first + (mirrored ? b : c)});
    }
    return true;
  }

  const fs::path& assets_;
};

}  // namespace

TemplateMesh LoadTemplateMesh(const fs::path& assets, const std::string& templatePath) {
  TemplateMesh result;
  Walker walker(assets);
  json file;
  if (walker.Load(templatePath, file)) {
    if (!file.is_object() || !file.contains("object"))
      walker.error = (assets / templatePath).string() + ": not a template (no \"object\")";
    else
      walker.Object(file["object"], Mat4::Identity(), 0);
  }
  // Reported just when nothing failed earlier, so a read error isn't replaced by this message.
  if (walker.error.empty() && walker.merged.positions.empty())
    walker.error = (assets / templatePath).string() + ": the template has no mesh";
  if (!walker.error.empty()) {
    result.error = walker.error;
    return result;
  }
  // Fitting needs the whole merged model; fitting each mesh alone would lose their relative sizes
  // and places.
  FitMesh(walker.merged);
  result.mesh = ToToyMesh(walker.merged, fs::path(templatePath).stem().string());
  return result;
}

std::string ReadCatalogueIcons(const fs::path& assets, const std::string& collectionPath,
                               std::vector<CatalogueIcon>& out) {
  // Cleared first, but after a failure it still holds the entries read before the bad one.
  out.clear();
  Walker reader(assets);
  json collection;
  if (!reader.Load(collectionPath, collection)) return reader.error;
  const json items = collection.value("itemsSettings", json::array());
  if (!items.is_array()) return (assets / collectionPath).string() + ": itemsSettings is not a list";
  for (const json& entry : items) {
    if (!entry.is_string()) continue;  // an empty entry
    json item;
    if (!reader.Load(entry.get<std::string>(), item)) return reader.error;
    const json prefab = item.value("gamePrefab", json::object());
    CatalogueIcon icon;
    // prefabPath comes first; buildPrefab stands in when that is empty.
    icon.gameTemplate = prefab.value("prefabPath", "");
    if (icon.gameTemplate.empty() && prefab.value("buildPrefab", json()).is_string())
      icon.gameTemplate = prefab["buildPrefab"].get<std::string>();
    icon.icon = item.value("icon", "");
    icon.lockedIcon = item.value("lockedIcon", "");
    if (icon.gameTemplate.empty() || icon.icon.empty() || icon.lockedIcon.empty())
      return (assets / entry.get<std::string>()).string() +
             ": needs a game template, an icon and a locked icon";
    out.push_back(std::move(icon));
  }
  return "";
}

std::string WriteTemplateIcons(const fs::path& assets, const std::string& templatePath,
                               const fs::path& icon, const fs::path& locked, int size) {
  // Loaded once and used for both pictures, so they show the same model.
  const TemplateMesh m = LoadTemplateMesh(assets, templatePath);
  if (!m.Ok()) return m.error;
  std::error_code ec;
  fs::create_directories(icon.parent_path(), ec);
  fs::create_directories(locked.parent_path(), ec);
  // If the lit icon can't be written, its problem is returned and the locked one isn't attempted.
  if (std::string e = WriteIcon(icon, tools::RenderIcon(m.mesh, size), size); !e.empty()) return e;
  return WriteIcon(locked, tools::RenderLockedIcon(m.mesh, size), size);
}

}  // namespace sq::toys
