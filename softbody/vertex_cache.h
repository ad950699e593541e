#pragma once
// The vertex cache: a toy mesh's welded vertices and their neighbour links, prepared ahead of
// time by `squish bake` and read by the deformer. The file format is docs/vertex-cache.md.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "math/vec.h"

namespace sq {
struct MeshData;
}

namespace Squeezer {

// The largest coordinate a cache position, a mesh to bake or a scenario's point may have: far
// beyond any toy, and small enough that the deformer's and the weld's arithmetic cannot overflow.
inline constexpr float kMaxCoordinate = 1e6f;

// One welded vertex. Every mesh vertex index is named by exactly one entry (as its index or in
// its duplicatedMeshIndexes); every neighbour index is an index into the cache.
struct VertexCache {
  sq::Vec3 position;                                 // rest position
  std::int32_t index = 0;                            // one mesh vertex showing this vertex
  std::vector<std::int32_t> duplicatedMeshIndexes;   // further mesh vertices at the position
  std::vector<std::int32_t> neighboursCacheIndexes;  // linked welded vertices
};

// Checks every invariant of the cache against a mesh of meshVertexCount vertices (every position
// finite and within ±kMaxCoordinate; meshVertexCount no more than the entries name). Returns the
// first problem as "vertices[12].neighboursCacheIndexes[3]: 907 is outside the cache (512
// entries)", or nothing when the cache is sound. `name` is the array's name in messages.
std::optional<std::string> ValidateVertexCache(std::span<const VertexCache> cache,
                                               std::int64_t meshVertexCount,
                                               const std::string& name = "vertices");

// Reads the entries of a JSON array of cache entries (types only; run ValidateVertexCache for
// the invariants). Errors name the entry, as "vertices[3].index: expected an integer".
std::optional<std::string> ParseVertexCacheEntries(const nlohmann::json& array,
                                                   const std::string& name,
                                                   std::vector<VertexCache>& out);
nlohmann::json VertexCacheEntriesToJson(std::span<const VertexCache> cache);

// A whole cache file.
struct VertexCacheFile {
  std::int64_t meshVertexCount = 0;
  std::string mesh;  // the mesh file it was baked from, as given to the baker (informative)
  std::vector<VertexCache> vertices;
};

struct VertexCacheLoad {
  VertexCacheFile cache;
  std::string error;  // "" on success, else "<file>: <entry>: <problem>"
  bool Ok() const { return error.empty(); }
};

// Reads and validates a cache file; a broken file is refused whole.
VertexCacheLoad LoadVertexCache(const std::filesystem::path& path);
VertexCacheLoad ParseVertexCache(const std::string& text, const std::string& fileName);
std::string VertexCacheToText(const VertexCacheFile& cache);
// Writes the file through a temporary file beside it, so a failed write leaves no partial file.
// Returns "" or the problem.
std::string SaveVertexCache(const VertexCacheFile& cache, const std::filesystem::path& path);

// The baker: welds the mesh's vertices by position (two positions are one when the square of
// their distance is below 1e-10), in mesh order: each welded vertex takes the first mesh vertex
// at its place as its index and position and the later ones as duplicates. Neighbours are the
// welded vertices that share a triangle edge, on both sides, in ascending order. The entries are
// ordered along a space-filling curve through their positions (neighbours near each other in
// memory). Returns "" or the problem (a position that is not finite or beyond ±kMaxCoordinate,
// an index outside the mesh).
std::string BakeVertexCache(const sq::MeshData& mesh, VertexCacheFile& out);

}  // namespace Squeezer
