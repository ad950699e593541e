#pragma once
// The soft-toy meshes: a strawberry, a ball, a round bun with two ears, a cube with soft
// corners and a fluted jelly, generated from formulas with no randomness, so every run writes
// the same files.
//
// Conventions of every toy, as written to its OBJ file:
// - Units: the largest side of the bounding box is 1; the box is centred on the origin; +y is up.
// - Coordinates and winding follow the OBJ convention: a right-handed frame, and each triangle
//   winds counter-clockwise seen from outside, so cross(b - a, c - a) points out of the toy.
//   The engine's importer mirrors x and reverses the winding, which gives its left-handed frame
//   with clockwise front faces; the face of the bun and the pips of the cube that a player looks
//   at first sit on -z, which the importer keeps on -z, facing a camera that looks along +z.
// - Each toy is one closed surface. UV seams, poles and colour borders repeat a position in
//   several vertices (with different UVs or colours); positions that are meant to be the same
//   point are bitwise equal, so a baker that welds by exact position joins them.
// - Normals are smooth across seams: the area-weighted mean of the faces around the welded
//   position. Colours are linear-ish sRGB values in [0, 1]; UVs are in [0, 1] with v up.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "math/color.h"
#include "math/vec.h"

namespace sq::tools {

struct ToyVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  Color4 color;
};

struct ToyMesh {
  std::string name;                    // file stem, e.g. "strawberry"
  std::string what = "a soft toy";     // for the file's header line
  std::vector<ToyVertex> vertices;
  std::vector<std::uint32_t> indices;  // three a triangle, counter-clockwise seen from outside

  std::size_t TriangleCount() const { return indices.size() / 3; }
};

ToyMesh MakeStrawberry();  // about 7 200 vertices
ToyMesh MakeBall();        // about 3 000 vertices
ToyMesh MakeBun();         // about 4 700 vertices, white: its colours are in its texture
ToyMesh MakeSoftCube();    // about 5 000 vertices, white: its colours are in its texture
ToyMesh MakeJelly();       // about 9 000 vertices: the classic deformer's jelly

// The strawberry's colours (red, yellow seeds, green sepals and stem) as a picture its UVs map: u
// once round its axis, v from the tip (0) to the top of the stem (1).
inline constexpr int kStrawberryTextureWidth = 2048, kStrawberryTextureHeight = 1024;
std::vector<std::uint8_t> MakeStrawberryTexture();
// The bun's colours as a kBunTextureWidth x kBunTextureHeight RGBA picture (rows from the top) that
// its UVs map onto it: u runs once round the axis through its poles (x), v from pole to pole. The
// eyes' edges span a few texels, so a filtered, mipmapped texture keeps them smooth at any size.
inline constexpr int kBunTextureWidth = 1024, kBunTextureHeight = 512;
std::vector<std::uint8_t> MakeBunTexture();
// The soft cube's colours (blue, lighter pips): one square tile a face, three faces a row in the
// order the cube is built, its first face at the bottom left.
inline constexpr int kSoftCubeTextureWidth = 768, kSoftCubeTextureHeight = 512;
std::vector<std::uint8_t> MakeSoftCubeTexture();

// The toys whose colours are a texture, written as <toy>/<toy>.png beside their meshes.
struct ToyTexture {
  const char* toy;
  int width, height;
  std::vector<std::uint8_t> (*make)();
};
inline constexpr ToyTexture kToyTextures[] = {
    {"strawberry", kStrawberryTextureWidth, kStrawberryTextureHeight, &MakeStrawberryTexture},
    {"bun", kBunTextureWidth, kBunTextureHeight, &MakeBunTexture},
    {"softcube", kSoftCubeTextureWidth, kSoftCubeTextureHeight, &MakeSoftCubeTexture}};

// The toys, in the order above.
std::vector<ToyMesh> MakeAllToys();

// The gadget toys' parts, each one closed surface with white vertex colours (the materials give
// the colour), centred, largest side 1, in the order written:
// - rounded boxes, the face meant for the player on -z: "radio_case" (a wide case with a speaker
//   grille of eight slots on the left of its front, shaded dark), "tall_case", "plate" (a
//   flat panel), "key" (a square key cap) and "bar" (a slim bar: spokes, needles, tracks);
// - solids of revolution about y, the top on +y: "cap" (a round button), "knob" (a fluted dial),
//   "lamp" (a dome on a short base) and "reel" (a thin disc with a raised hub).
std::vector<ToyMesh> MakeGadgetParts();

// The new-toy screen's gift box, in the conventions of the gadget parts but coloured by vertex
// (red wrapping, a gold ribbon crossing on top): "gift_box" (the open-topped look comes from the
// lid sitting on it), "gift_lid" (a wider, flat box) and "gift_bow" (a six-petalled rosette,
// top on +y).
std::vector<ToyMesh> MakeGiftParts();

// The OBJ text of a mesh: a comment header, then one `v x y z r g b`, `vt u v` and `vn x y z`
// line a vertex and `f a/a/a b/b/b c/c/c` a triangle (every vertex uses the same index for its
// position, UV and normal, so an importer keeps one vertex a mesh vertex).
std::string ObjText(const ToyMesh& mesh);

// Writes ObjText to `path` through a temporary file, so a failure never leaves a partial file.
// Returns "" or one line naming the file and the problem.
std::string WriteObj(const ToyMesh& mesh, const std::filesystem::path& path);

// Renders a shaded picture of the mesh (two views: from -z slightly above, and from above at a
// three-quarter angle) into a width × height RGB buffer; triangles seen from behind are drawn
// magenta, so a winding fault shows at once. For looking at the toys while authoring them.
std::vector<std::uint8_t> RenderPreview(const ToyMesh& mesh, int width, int height);
// One shaded view of the mesh from the front (-z), slightly above, on the play scene's backdrop
// colour: a size × size RGB gallery picture. Both sides of every triangle are shaded.
std::vector<std::uint8_t> RenderIcon(const ToyMesh& mesh, int size);
// The locked tile's picture: the same view with the toy as a dark silhouette and a padlock drawn
// over its middle.
std::vector<std::uint8_t> RenderLockedIcon(const ToyMesh& mesh, int size);

}  // namespace sq::tools
