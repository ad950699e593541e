#pragma once
// Mesh import from glTF 2.0 (.gltf, .glb) and Wavefront OBJ (.obj) files into plain arrays.
//
//   sq::MeshImport r = sq::ImportMesh("assets/toys/bear.glb");
//   if (!r.Ok()) sq::Log::Error("{0}", r.error);
//
// A bad file is never a crash: the result then carries one line naming the file and the problem.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "math/color.h"
#include "math/vec.h"

namespace sq {

// A run of the triangle list drawn with one material.
struct SubMesh {
  std::uint32_t firstIndex = 0;  // into MeshData::indices
  std::uint32_t indexCount = 0;  // a multiple of 3
};

// One mesh as plain arrays. positions has one entry a vertex; normals, uvs and colors are either
// empty or of the same length. indices holds three vertex indices a triangle.
struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<Color4> colors;
  std::vector<std::uint32_t> indices;
  std::vector<SubMesh> submeshes;  // empty means one run over all indices

  std::size_t VertexCount() const { return positions.size(); }
  std::size_t TriangleCount() const { return indices.size() / 3; }
};

// The most vertices, and the most indices, one imported mesh may have.
inline constexpr std::size_t kMaxMeshElements = std::size_t{1} << 24;

// The look of the model's first material: its base colour and, when it has one, the encoded
// picture (PNG or JPEG bytes, as stored in the file) of its base colour texture.
struct MeshMaterial {
  Color4 baseColor = Color4::White();
  std::string textureBytes;  // empty: no texture
  std::string textureName;   // where the picture came from (a file name or "image 0")
};

struct MeshImport {
  MeshData mesh;
  MeshMaterial material;
  std::string error;  // empty on success: "<file>: <problem>"
  bool Ok() const { return error.empty(); }
};

// Chooses the reader by the file extension (.gltf, .glb, .obj; case does not matter). Files are
// read only when they are regular files of at most kMaxMeshFileBytes (engine/fileio), and the
// files they name (glTF buffers, OBJ material libraries) only from inside the model's folder.
MeshImport ImportMesh(const std::filesystem::path& path);
// Every triangle primitive of the default scene's nodes (or of every mesh when the file has no
// scene), with the node transforms applied, one submesh a primitive. Texture coordinates are
// turned to our convention (v = 0 at the bottom of the picture). Images are not decoded; the
// first material's base colour texture is kept as its encoded bytes. A file that requires an
// extension we cannot read (Draco or meshopt compression, among others) is refused, naming it.
MeshImport ImportGltf(const std::filesystem::path& path);
// Every face of every shape, triangulated; one vertex a distinct (position, uv, normal) corner;
// one submesh a shape. The first material with a diffuse colour or map gives the material (the
// map read from inside the model's folder).
MeshImport ImportObj(const std::filesystem::path& path);

// Checks the invariants of MeshData; returns "" or the first problem found.
std::string ValidateMesh(const MeshData& mesh);

// A closed sphere made by splitting each face of an icosahedron into frequency² triangles and
// pushing the points onto the sphere: 10 × frequency² + 2 distinct positions. Every face keeps
// its own vertices, so the points on the icosahedron's edges and corners appear several times
// at (nearly) the same position, as on a mesh with seams.
MeshData MakeGeodesicSphere(int frequency, float radius = 1.0f);

}  // namespace sq
