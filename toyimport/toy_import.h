#pragma once
// A glTF or OBJ model made into a soft toy in an assets tree (`squish toy add`), and the toy
// catalogue that the play scene's toy switcher shows (`squish toy list`, `squish toy remove`).
//
//   sq::toys::AddResult r = sq::toys::AddToy({.model = "duck.glb", .assets = "assets"});
//   if (!r.Ok()) std::cerr << r.error << "\n";
//
// A toy is fitted to the size of the shipped toys (centred, largest bounding-box side
// kToySize), so the deformer's tuning values, which are lengths in the toy's own frame, dent it
// as they dent the shipped toys whatever size the model was drawn at. A model too coarse for a
// press to reach several vertices is subdivided until one does.
//
// Everything is written into toys/NAME/ of the assets tree: the mesh (NAME.obj), its vertex
// cache, its texture, a material, its own squeezer settings, the game and preview templates and
// two gallery icons. The folder appears whole (it is written beside and renamed into place), and
// the catalogue (toys/catalogue.json) is replaced whole, so a failure never leaves a partial
// file or a catalogue entry without its toy.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/meshio/meshio.h"
#include "engine/render/texture.h"
#include "tools/toymesh/toymesh.h"

namespace sq::toys {

// The largest bounding-box side of the shipped toys, and the press radius of their settings.
inline constexpr float kToySize = 1.0f;
inline constexpr float kPressRadius = 0.15f;
// The catalogue, as a path under the assets tree.
inline constexpr const char* kCatalogue = "toys/catalogue.json";
// The soft-toy game's catalogue (an ItemsCollection), which the gallery and the new-toy draw read.
inline constexpr const char* kGameCatalogue = "settings/soft/ItemsCollection.json";

// A plain file-name-safe toy name: 1 to 64 letters, digits, '_' and '-', not starting with '-'.
bool IsToyName(const std::string& name);
// The name a model file suggests: its stem with every other character turned into '_'.
std::string ToyNameFor(const std::filesystem::path& model);

// Centres the mesh's bounding box on the origin and scales it so its largest side is `size`.
// Returns the scale applied (the original largest side is size / scale). A mesh with no extent
// is left alone and 0 returned.
float FitMesh(MeshData& mesh, float size = kToySize);

// The median edge length of the mesh's triangles (0 for none).
float MedianEdge(const MeshData& mesh);

// Splits every triangle into four at its edge midpoints (normals, uvs and colours interpolated;
// vertices at the same place give midpoints at the same place, so seams stay welded) until the
// median edge is at most pressRadius / 4, or another split would pass maxVertices. The surface
// keeps its shape: every new point lies on an old triangle. Returns the splits made.
int Densify(MeshData& mesh, float pressRadius = kPressRadius, std::size_t maxVertices = 400000);

struct AddOptions {
  std::filesystem::path model;
  std::string name;             // empty: ToyNameFor(model)
  std::filesystem::path assets;  // the assets tree
  // Called with one short line at each step ("welding 72 000 vertices").
  std::function<void(const std::string&)> progress;
};

struct AddResult {
  std::string error;  // "" on success
  std::string name;
  std::string templatePath;  // the game template, under the assets tree
  float originalSize = 0;    // the model's largest bounding-box side, in its own units
  std::size_t vertices = 0;  // mesh vertices of the toy
  int splits = 0;            // subdivisions made
  bool Ok() const { return error.empty(); }
};

AddResult AddToy(const AddOptions& options);

// A mesh as the engine holds it turned back into the OBJ convention of tools/toymesh (x mirrored
// back, counter-clockwise winding), each vertex with a normal, a uv and a colour (white when the
// mesh has none).
tools::ToyMesh ToToyMesh(const MeshData& mesh, const std::string& name);

// The picture's pixel at a mesh UV (v up, wrapped into [0, 1)).
Color4 SampleUv(const Image& picture, Vec2 uv);

// Writes a size × size RGB picture (3 bytes a pixel, rows from the top) as an opaque PNG.
// Returns "" or the problem.
std::string WriteIcon(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb, int size);

// The catalogue's entries (template paths under the assets tree), in order. A missing catalogue
// is empty. Returns "" or the problem.
std::string ReadCatalogue(const std::filesystem::path& assets, std::vector<std::string>& toys);

// Takes toy NAME out of the catalogue and deletes toys/NAME/. Returns "" or the problem.
std::string RemoveToy(const std::filesystem::path& assets, const std::string& name);

}  // namespace sq::toys
