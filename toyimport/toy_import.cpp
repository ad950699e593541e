/*
 * Turns a model into a toy folder in an assets tree, and takes such a toy out again. Adding runs
 * the model through import, fit to size, subdivision and normals, then writes mesh, cache,
 * material, settings, templates and icons into a staging folder that is renamed into place before
 * the catalogues are changed. Removing works the other way round: catalogues first, folder last.
 * Functions that can fail return a message, with an empty string for success, and the first
 * message stops the work. Both catalogues store paths built from the toy's name, so adding and
 * removing must build them alike.
 */
#include "toyimport/toy_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/fileio/json_text.h"
#include "engine/fileio/read_file.h"
#include "engine/meshio/normals.h"
#include "engine/render/texture.h"
#include "softbody/vertex_cache.h"
#include "tools/common/replace_file.h"
#include "tools/toymesh/toymesh.h"

namespace sq::toys {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The limit is 1048576 bytes. It holds for both catalogues and also for the shared settings file
// that a new toy copies.
constexpr std::size_t kMaxCatalogueBytes = 1u << 20;
constexpr int kIconSize = 256;

// The text goes to the temporary path that ReplaceFile hands to the lambda, not to `path` itself.
// Binary mode keeps "\n" as one byte on every platform.
std::string WriteText(const fs::path& path, const std::string& what, const std::string& text) {
  return tools::ReplaceFile(path, what, [&text](const fs::path& temp) {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing first pushes buffered bytes out, so a full disk shows in the stream state. A failed
    // open or write also leaves that state bad, so the one test below covers all three.
    out.flush();
    return static_cast<bool>(out);
  });
}

std::string WriteImage(const fs::path& path, const Image& image) {
  // SavePng writes beside and renames, and logs its own line; this one goes to the caller.
  return image.SavePng(path) ? "" : path.string() + ": cannot write the picture";
}

// Nearest lookup: the texel under uv (v = 0 at the bottom row), wrapped.
json ColorJson(Color4 c) {
  return json::array({c.r, c.g, c.b, c.a});
}

// Puts one path on each line, with dump() adding the quotes and escapes. The first entry gets a
// newline without a comma, and an empty list gives "toys": [] on a single line.
std::string CatalogueText(const std::vector<std::string>& toys) {
  std::string text = "{\"class\": \"ToyCatalogue\", \"toys\": [";
  for (std::size_t i = 0; i < toys.size(); ++i)
    text += std::string(i ? ",\n  " : "\n  ") + json(toys[i]).dump();
  return text + "]}\n";
}

// A space goes in wherever the number of digits still to come is a multiple of three. For 1234567
// that is before index 1 (six left) and index 4 (three left), giving "1 234 567"; the i > 0 test
// stops 123 from starting with a space.
std::string WithThousands(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

// This exact string identifies the toy in the catalogue: AddToy stores it and RemoveToy searches
// for it. If the form changes, toys already listed are no longer found.
std::string TemplatePath(const std::string& name) {
  return "toys/" + name + "/" + name + ".json";
}

// The toy's own files, written into `dir` (the staging folder).
std::string WriteToyFiles(const fs::path& assets, const fs::path& dir, const std::string& name,
                          MeshData& mesh, const MeshMaterial& material, const AddOptions& o) {
  auto progress = [&o](const std::string& line) {
    if (o.progress) o.progress(line);
  };
  // Paths stored inside the JSON files start from this folder, the toy's final place, and not from
  // `dir`. They therefore hold once the staging folder has been renamed.
  const std::string folder = "toys/" + name + "/";

  // The texture, decoded (and written again as PNG) or left out with a note.
  Image texture;
  // A picture that cannot be decoded does not fail the import. It only leaves `textured` false
  // below, so no PNG is written, no _MainTex is set and the icons use the base colour.
  if (!material.textureBytes.empty()) {
    std::string why;
    texture = Image::Decode(material.textureBytes, &why);
    if (texture.Empty())
      progress("the texture " + material.textureName + " cannot be decoded (" + why +
               "); the toy takes the base colour only");
    else if (mesh.uvs.empty())
      progress("the model has no texture coordinates; the toy takes the base colour only");
  }
  const bool textured = !texture.Empty() && !mesh.uvs.empty();

  // The mesh, then its cache baked from the file as the game will read it.
  progress("writing " + WithThousands(mesh.VertexCount()) + " vertices");
  // `toy` stays in memory after the OBJ is written, because the icons at the end are drawn from
  // it.
  tools::ToyMesh toy = ToToyMesh(mesh, name);
  if (std::string e = tools::WriteObj(toy, dir / (name + ".obj")); !e.empty()) return e;
  // Reading the OBJ back matters because the importer may number or split vertices differently
  // from `mesh`. A cache baked from `mesh` could then point at the wrong vertices.
  const MeshImport written = ImportObj(dir / (name + ".obj"));
  if (!written.Ok()) return written.error;
  progress("welding " + WithThousands(written.mesh.VertexCount()) + " vertices");
  Squeezer::VertexCacheFile cache;
  if (std::string e = Squeezer::BakeVertexCache(written.mesh, cache); !e.empty())
    return o.model.string() + ": " + e;
  // A bare file name, unlike the "toys/..." paths elsewhere, since the cache lies beside its mesh.
  // It has to be set before the cache is saved.
  cache.mesh = name + ".obj";
  if (std::string e = Squeezer::SaveVertexCache(cache, dir / (name + ".cache.json")); !e.empty())
    return e;

  // Material, settings, templates.
  json properties = {{"_Color", ColorJson(material.baseColor)},
                     {"_SubsurfaceColor", {1.0, 0.45, 0.4, 1}},
                     {"_RimColor", {1, 0.9, 0.85, 0.45}},
                     {"_Glossiness", 0.45},
                     {"_Shininess", 30},
                     {"_Wrap", 0.45}};
  if (textured) {
    if (std::string e = WriteImage(dir / (name + ".png"), texture); !e.empty()) return e;
    properties["_MainTex"] = folder + name + ".png";
  }
  const json materialJson = {{"shader", "shaders/toy.glsl"}, {"name", name}, {"properties", properties}};
  if (std::string e = WriteText(dir / (name + ".material.json"), "material", materialJson.dump() + "\n");
      !e.empty())
    return e;

  // The toy's own settings start from the tree's shared ones: the toy is fitted to the size of
  // the shipped toys, so their lengths mean the same on it.
  json settings = {{"class", "SqueezerSettings"}};
  const FileRead shared = ReadFile(assets / "settings" / "squeezer_settings.json", kMaxCatalogueBytes);
  // A shared file that is missing, too large, unparsable or not an object is no error. The toy
  // then gets settings that hold only the class name.
  if (shared.Ok()) {
    if (JsonParse p = ParseJsonText(shared.text); p.Ok() && p.value.is_object()) settings = p.value;
  }
  if (std::string e = WriteText(dir / (name + ".settings.json"), "settings", settings.dump() + "\n");
      !e.empty())
    return e;

  // These two components go into both the game template and the preview, so both show the same
  // mesh and material.
  const json meshFilter = {{"type", "MeshFilter"}, {"fields", {{"mesh", folder + name + ".obj"}}}};
  const json renderer = {{"type", "MeshRenderer"},
                         {"fields", {{"material", folder + name + ".material.json"}}}};
  // In these nested braces, a list made up wholly of pairs that begin with a string becomes a JSON
  // object, and other lists become arrays. An extra or a lost brace level can therefore change the
  // shape of the file and still compile.
  const json game = {
      {"object",
       {{"name", name},
        {"components",
         {meshFilter, renderer, {{"type", "MeshCollider"}},
          {{"type", "DecalDrawer"},
           {"fields",
            {{"decalShader", "shaders/decal.glsl"}, {"decalTexture", "textures/squeeze_mark.png"}}}},
          {{"type", "TouchController"}, {"fields", {{"squeezer", "."}}}},
          {{"type", "SqueezerOpt"},
           {"fields",
            {{"squeezerSettings", folder + name + ".settings.json"},
             {"meshFilter", "."},
             {"decalDrawer", "."},
             {"verticesCache", folder + name + ".cache.json"},
             {"soundPrefab", "toys/sounds/press.json"},
             {"unpressureSound", "toys/sounds/release.json"},
             {"pressureRadius", kPressRadius},
             {"decalSizeMult", 2}}}}}}}}};
  if (std::string e = WriteText(dir / (name + ".json"), "template", game.dump(1) + "\n"); !e.empty())
    return e;
  // The new-toy screen's preview: the toy pops in and a tap on it reaches the preview's view.
  const json preview = {
      {"object",
       {{"name", "Preview " + name},
        {"transform", {{"position", {0, 0.05, 0}}, {"scale", {0.9, 0.9, 0.9}}}},
        {"components",
         {{{"type", "PreviewToyView"}, {"fields", {{"raycastEventHandler", "Model"}}}},
          {{"type", "ScaleIn"}, {"fields", {{"duration", 0.45}}}}}},
        {"children",
         {{{"name", "Model"},
           {"components",
            {meshFilter, renderer, {{"type", "MeshCollider"}}, {{"type", "RaycastEventHandler"}}}}}}}}}};
  if (std::string e = WriteText(dir / (name + ".preview.json"), "template", preview.dump(1) + "\n");
      !e.empty())
    return e;
  // The toy's entry in the game's catalogue: locked until the new-toy screen reveals it.
  const json item = {
      {"class", "GameItemSettings"},
      {"itemName", name},
      {"isUnlockedInBuild", false},
      {"icon", folder + name + ".icon.png"},
      {"lockedIcon", folder + name + ".locked.png"},
      {"preveiwPrefab", {{"prefabID", name + "_preview"}, {"isDynamic", false},
                         {"buildPrefab", folder + name + ".preview.json"}}},
      {"gamePrefab",
       {{"prefabID", name}, {"isDynamic", false}, {"buildPrefab", folder + name + ".json"}}}};
  if (std::string e = WriteText(dir / (name + ".item.json"), "catalogue entry", item.dump(1) + "\n");
      !e.empty())
    return e;

  // Gallery icons: the toy in its colours, and a dark silhouette under a lock for the locked tile.
  progress("drawing the icons");
  // The vertex colours are overwritten here, which is only right after the OBJ has been written:
  // the tint is for the icons and must not reach the mesh file. Vertex colour, base colour and
  // texel multiply per channel, so 1 × 0.5 × 0.5 gives 0.25, and alpha is set to 1.
  for (tools::ToyVertex& v : toy.vertices) {
    Color4 c = v.color;
    c = {c.r * material.baseColor.r, c.g * material.baseColor.g, c.b * material.baseColor.b, 1};
    if (textured) {
      const Color4 t = SampleUv(texture, v.uv);
      c = {c.r * t.r, c.g * t.g, c.b * t.b, 1};
    }
    v.color = c;
  }
  if (std::string e = WriteIcon(dir / (name + ".icon.png"), tools::RenderIcon(toy, kIconSize), kIconSize);
      !e.empty())
    return e;
  return WriteIcon(dir / (name + ".locked.png"), tools::RenderLockedIcon(toy, kIconSize), kIconSize);
}

}  // namespace

// The image must not be empty, or the clamps get an upper bound of -1. Wrapping keeps the
// fraction, so 1.25 becomes 0.25 and -0.25 becomes 0.75.
Color4 SampleUv(const Image& image, Vec2 uv) {
  auto wrap = [](float f) { return f - std::floor(f); };
  const int x = std::clamp(static_cast<int>(wrap(uv.x) * static_cast<float>(image.width)), 0,
                           image.width - 1);
  // Rows count from the top while v counts from the bottom, hence 1 - v. With height 4, v = 0
  // gives 4, which the clamp brings to 3, the bottom row; v = 0.75 gives row 1.
  const int y = std::clamp(static_cast<int>((1.0f - wrap(uv.y)) * static_cast<float>(image.height)),
                           0, image.height - 1);
  return image.Pixel(x, y);
}

// Expands three bytes per pixel to four, with full alpha. The loop stops at the end of the shorter
// buffer, so if `rgb` is too short for size × size pixels, the rest stay zero and transparent.
std::string WriteIcon(const fs::path& path, const std::vector<std::uint8_t>& rgb, int size) {
  Image img;
  img.width = img.height = size;
  img.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  for (std::size_t i = 0, j = 0; i + 2 < rgb.size() && j + 3 < img.rgba.size(); i += 3, j += 4) {
    img.rgba[j] = rgb[i];
    img.rgba[j + 1] = rgb[i + 1];
    img.rgba[j + 2] = rgb[i + 2];
    img.rgba[j + 3] = 255;
  }
  return WriteImage(path, img);
}

// Mirrors the mesh in x. Normals, texture coordinates and colours may each be empty, and then get
// zero or white; otherwise there must be one per position, as they are read with the same index.
tools::ToyMesh ToToyMesh(const MeshData& mesh, const std::string& name) {
  tools::ToyMesh out;
  out.name = name;
  out.vertices.resize(mesh.positions.size());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    tools::ToyVertex& v = out.vertices[i];
    const Vec3 p = mesh.positions[i];
    // Subtracting from 0.0f turns x = 0 into plain 0, where a unary minus would give -0.
    v.position = {0.0f - p.x, p.y, p.z};
    const Vec3 n = mesh.normals.empty() ? Vec3{} : mesh.normals[i];
    v.normal = {0.0f - n.x, n.y, n.z};
    v.uv = mesh.uvs.empty() ? Vec2{} : mesh.uvs[i];
    v.color = mesh.colors.empty() ? Color4::White() : mesh.colors[i];
  }
  out.indices.reserve(mesh.indices.size());
  // Mirroring turns triangles inside out, so the last two corners are swapped to keep them facing
  // outward: 0, 1, 2 becomes 0, 2, 1. Leftover indices that do not fill a triangle are dropped.
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    out.indices.insert(out.indices.end(),
                       {mesh.indices[t], mesh.indices[t + 2], mesh.indices[t + 1]});
  return out;
}

// The name becomes a folder under toys, and RemoveToy deletes that folder with its contents.
// Letting neither dots nor separators through keeps the name a single folder there, so do not
// loosen this without looking at RemoveToy.
bool IsToyName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

// Bends a file name into the form IsToyName accepts: "my duck (1).obj" gives "my_duck__1_", and a
// leading '-' becomes '_'. An empty stem stays empty, and AddToy then refuses it.
std::string ToyNameFor(const fs::path& model) {
  std::string name = model.stem().string().substr(0, 64);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
  if (!name.empty() && name[0] == '-') name[0] = '_';
  return name;
}

// Moves the centre of the bounding box to the origin and scales evenly until the largest side
// equals `size`. A 4 × 2 × 1 box with size 2 gets scale 0.5 and becomes 2 × 1 × 0.5. A return of 0
// means the mesh was left untouched.
float FitMesh(MeshData& mesh, float size) {
  if (mesh.positions.empty()) return 0.0f;
  Vec3 lo = mesh.positions[0], hi = lo;
  for (const Vec3& p : mesh.positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const Vec3 extent = hi - lo;
  const float largest = std::max({extent.x, extent.y, extent.z});
  // Written as a negation so that NaN fails as well. A single point, or a model whose vertices all
  // coincide, has extent 0 and would otherwise divide by zero.
  if (!(largest > 0.0f) || !std::isfinite(largest)) return 0.0f;
  const Vec3 centre = (lo + hi) * 0.5f;
  const float scale = size / largest;
  for (Vec3& p : mesh.positions) p = (p - centre) * scale;
  return scale;
}

// Edges are taken per triangle, so one shared by two triangles counts twice. With an even count
// the upper of the two middle values is returned: for 6 edges, the fourth smallest. A mesh without
// triangles gives 0, which ends the loop in Densify at once.
float MedianEdge(const MeshData& mesh) {
  std::vector<float> edges;
  edges.reserve(mesh.indices.size());
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    for (int k = 0; k < 3; ++k) {
      const Vec3 a = mesh.positions[mesh.indices[t + static_cast<std::size_t>(k)]];
      const Vec3 b = mesh.positions[mesh.indices[t + static_cast<std::size_t>((k + 1) % 3)]];
      edges.push_back((b - a).Magnitude());
    }
  if (edges.empty()) return 0.0f;
  auto mid = edges.begin() + static_cast<std::ptrdiff_t>(edges.size() / 2);
  // Only the middle element has to land in its sorted place, which costs less than a full sort.
  std::nth_element(edges.begin(), mid, edges.end());
  return *mid;
}

namespace {

// One split of every triangle into four.
MeshData SplitOnce(const MeshData& in) {
  // Starting from a copy keeps the old vertices at their old indices; midpoints are appended
  // behind them. Only the index list is built afresh.
  MeshData out = in;
  out.indices.clear();
  out.indices.reserve(in.indices.size() * 4);
  // Holds the midpoint already made for each edge, so two triangles that share an edge also share
  // the new vertex. Seam vertices have different indices and so get separate midpoints, each with
  // its own texture coordinates.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> midpoints;
  auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
    // Triangles that share an edge usually run along it in opposite directions, so the smaller
    // index goes first. minmax returns references, here to the lambda's own parameters `a` and
    // `b`; with temporaries as arguments they would dangle.
    const auto key = std::minmax(a, b);
    const auto found = midpoints.find(key);
    if (found != midpoints.end()) return found->second;
    const auto m = static_cast<std::uint32_t>(out.positions.size());
    // Fixed operand order, so two seam vertices at one place give one place.
    out.positions.push_back((in.positions[key.first] + in.positions[key.second]) * 0.5f);
    // The average of two unit normals is shorter than one unless they agree, so it is normalized
    // again.
    if (!in.normals.empty())
      out.normals.push_back((in.normals[key.first] + in.normals[key.second]).Normalized());
    if (!in.uvs.empty()) out.uvs.push_back((in.uvs[key.first] + in.uvs[key.second]) * 0.5f);
    if (!in.colors.empty()) {
      const Color4 p = in.colors[key.first], q = in.colors[key.second];
      out.colors.push_back({(p.r + q.r) * 0.5f, (p.g + q.g) * 0.5f, (p.b + q.b) * 0.5f,
                            (p.a + q.a) * 0.5f});
    }
    midpoints.emplace(key, m);
    return m;
  };
  for (std::size_t t = 0; t + 2 < in.indices.size(); t += 3) {
    const std::uint32_t a = in.indices[t], b = in.indices[t + 1], c = in.indices[t + 2];
    const std::uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    // Three corner triangles and the middle one, all wound like the original. Corners 0, 1, 2 with
    // midpoints 3, 4, 5 give 0 3 5, 3 1 4, 5 4 2 and 3 4 5.
    out.indices.insert(out.indices.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
  }
  // Each triangle's four pieces stand where it stood in the order, so a submesh range just grows
  // fourfold: first 6, count 3 becomes first 24, count 12.
  for (SubMesh& s : out.submeshes) {
    s.firstIndex *= 4;
    s.indexCount *= 4;
  }
  return out;
}

}  // namespace

// Splits until the median edge is at most a quarter of the press radius. Each split halves it:
// with radius 0.2 the goal is 0.05, so a median of 0.15 goes to 0.075 and then 0.0375, two splits.
// The limit is tested on the finer mesh before it replaces the old one, so a split that goes over
// it is thrown away.
int Densify(MeshData& mesh, float pressRadius, std::size_t maxVertices) {
  int splits = 0;
  while (MedianEdge(mesh) > pressRadius / 4.0f) {
    MeshData finer = SplitOnce(mesh);
    if (finer.positions.size() > maxVertices) break;
    mesh = std::move(finer);
    ++splits;
  }
  return splits;
}

// A catalogue that does not exist counts as an empty list, so the first toy can be added without
// one. After an error `toys` may be partly filled and should not be used.
std::string ReadCatalogue(const fs::path& assets, std::vector<std::string>& toys) {
  toys.clear();
  const fs::path file = assets / kCatalogue;
  std::error_code ec;
  if (!fs::exists(file, ec)) return "";
  const FileRead r = ReadFile(file, kMaxCatalogueBytes);
  if (!r.Ok()) return r.error;
  const JsonParse p = ParseJsonText(r.text);
  if (!p.Ok()) return file.string() + ": " + p.error;
  // The contains test must come first, because operator[] on a const json object must not be given
  // a missing key.
  if (!p.value.is_object() || !p.value.contains("toys") || !p.value["toys"].is_array())
    return file.string() + ": expected {\"class\": \"ToyCatalogue\", \"toys\": [...]}";
  for (std::size_t i = 0; i < p.value["toys"].size(); ++i) {
    const json& entry = p.value["toys"][i];
    // An odd entry is an error rather than skipped: callers write the whole file again from this
    // list, so a skipped entry would be lost.
    if (!entry.is_string())
      return file.string() + ": /toys/" + std::to_string(i) + ": expected an asset path";
    toys.push_back(entry.get<std::string>());
  }
  return "";
}

// Adds `entry` to the game's catalogue (or takes it out), when the assets tree has one. The file
// is replaced whole; entries it holds that are not paths (empty entries) are kept as they are.
std::string UpdateGameCatalogue(const fs::path& assets, const std::string& entry, bool add) {
  const fs::path file = assets / kGameCatalogue;
  std::error_code ec;
  if (!fs::exists(file, ec)) return "";
  const FileRead r = ReadFile(file, kMaxCatalogueBytes);
  if (!r.Ok()) return r.error;
  JsonParse p = ParseJsonText(r.text);
  if (!p.Ok()) return file.string() + ": " + p.error;
  if (!p.value.is_object() || !p.value.contains("itemsSettings") || !p.value["itemsSettings"].is_array())
    return file.string() + ": expected {\"class\": \"ItemsCollection\", \"itemsSettings\": [...]}";
  json& items = p.value["itemsSettings"];
  // Entries are compared as JSON values, so one that is not a string never equals the path and is
  // left alone.
  const bool listed = std::find(items.begin(), items.end(), json(entry)) != items.end();
  // Adding a path that is listed, or removing one that is not, leaves the file unwritten. Either
  // call can thus be repeated.
  if (add == listed) return "";
  if (add) items.push_back(entry);
  else items.erase(std::remove(items.begin(), items.end(), json(entry)), items.end());
  return WriteText(file, "catalogue", p.value.dump(1) + "\n");
}

// The game's catalogue lists this entry file, while the toy catalogue lists the template from
// TemplatePath.
std::string ItemPath(const std::string& name) { return "toys/" + name + "/" + name + ".item.json"; }

AddResult AddToy(const AddOptions& o) {
  AddResult result;
  result.name = o.name.empty() ? ToyNameFor(o.model) : o.name;
  auto fail = [&result](std::string e) {
    result.error = std::move(e);
    return result;
  };
  if (!IsToyName(result.name))
    return fail("'" + result.name +
                "' is not a toy name: use 1 to 64 letters, digits, '_' and '-' (no path "
                "separators, no \"..\")");
  std::error_code ec;
  if (!fs::is_directory(o.assets / "toys", ec))
    return fail(o.assets.string() + ": not an assets tree (it has no toys folder)");
  const fs::path toysDir = o.assets / "toys";
  const fs::path target = toysDir / result.name;
  // symlink_status looks at the link itself, so a link that leads nowhere also counts as an
  // existing toy.
  if (fs::exists(fs::symlink_status(target, ec)))
    return fail("a toy named '" + result.name + "' already exists (" + target.string() +
                "); remove it first with `squish toy remove " + result.name + "`");
  std::vector<std::string> catalogue;
  // Read before the model, so a broken catalogue stops the import before the slow work and before
  // anything is written.
  if (std::string e = ReadCatalogue(o.assets, catalogue); !e.empty()) return fail(e);

  if (o.progress) o.progress("reading " + o.model.string());
  MeshImport model = ImportMesh(o.model);
  if (!model.Ok()) return fail(model.error);
  MeshData& mesh = model.mesh;
  const float scale = FitMesh(mesh);
  if (scale <= 0.0f) return fail(o.model.string() + ": the model has no extent to fit");
  // FitMesh's scale is the fitted size divided by the largest side, so this division recovers the
  // model's own largest side, provided the fit used kToySize.
  result.originalSize = kToySize / scale;
  const std::size_t before = mesh.VertexCount();
  result.splits = Densify(mesh);
  if (result.splits > 0 && o.progress)
    o.progress("subdividing: " + WithThousands(before) + " to " +
               WithThousands(mesh.VertexCount()) + " vertices");
  // Normals that came with the model are kept, and were interpolated during the splits. Missing
  // ones are computed only now, so that they come from the final, finer triangles.
  if (mesh.normals.empty()) {
    mesh.normals.assign(mesh.positions.size(), Vec3{});
    NormalCalculator(mesh.indices, mesh.positions.size()).Compute(mesh.positions, mesh.normals);
  }
  result.vertices = mesh.VertexCount();

  // Everything is written into a staging folder beside the toy's and renamed into place.
  const fs::path staging = toysDir / ("." + result.name + ".partial");
  // Clears what an interrupted run left behind; create_directory returns false for a folder that
  // already exists.
  fs::remove_all(staging, ec);
  if (!fs::create_directory(staging, ec))
    return fail(staging.string() + ": cannot create the folder: " + ec.message());
  std::string problem = WriteToyFiles(o.assets, staging, result.name, mesh, model.material, o);
  if (problem.empty()) {
    fs::rename(staging, target, ec);
    if (ec) problem = target.string() + ": cannot move the toy into place: " + ec.message();
  }
  if (!problem.empty()) {
    fs::remove_all(staging, ec);
    return fail(problem);
  }
  result.templatePath = TemplatePath(result.name);
  // The path can already be listed when only the toy's folder was deleted by hand, and must not be
  // listed twice.
  if (std::find(catalogue.begin(), catalogue.end(), result.templatePath) == catalogue.end())
    catalogue.push_back(result.templatePath);
  if (std::string e = WriteText(o.assets / kCatalogue, "catalogue", CatalogueText(catalogue));
      !e.empty()) {
    fs::remove_all(target, ec);
    return fail(e);
  }
  if (std::string e = UpdateGameCatalogue(o.assets, ItemPath(result.name), true); !e.empty()) {
    fs::remove_all(target, ec);
    return fail(e);
  }
  if (o.progress) o.progress("added " + result.templatePath + " to " + kCatalogue + " and " + kGameCatalogue);
  return result;
}

std::string RemoveToy(const fs::path& assets, const std::string& name) {
  // Has to come before any path is built from the name, since the folder is deleted with
  // everything in it.
  if (!IsToyName(name)) return "'" + name + "' is not a toy name";
  std::vector<std::string> catalogue;
  if (std::string e = ReadCatalogue(assets, catalogue); !e.empty()) return e;
  const auto entry = std::find(catalogue.begin(), catalogue.end(), TemplatePath(name));
  const fs::path folder = assets / "toys" / name;
  std::error_code ec;
  // A link in place of the folder does not count as a directory here, so it is not deleted.
  const bool hasFolder = fs::is_directory(fs::symlink_status(folder, ec));
  // Either a catalogue entry or a folder is enough to go on, so a toy that is only half there can
  // still be removed.
  if (entry == catalogue.end() && !hasFolder) return "no toy named '" + name + "' in " + kCatalogue;
  if (entry != catalogue.end()) {
    catalogue.erase(entry);
    if (std::string e = WriteText(assets / kCatalogue, "catalogue", CatalogueText(catalogue));
        !e.empty())
      return e;
  }
  if (std::string e = UpdateGameCatalogue(assets, ItemPath(name), false); !e.empty()) return e;
  // The folder goes last. If deleting it fails, the toy is already out of the catalogues, and a
  // second call still finds the folder and tries again.
  if (hasFolder) {
    fs::remove_all(folder, ec);
    if (ec) return folder.string() + ": cannot remove the folder: " + ec.message();
  }
  return "";
}

}  // namespace sq::toys
