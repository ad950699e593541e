/*
 * Turns a mesh into welded, linked vertices, and carries that cache to and from JSON text. Baking
 * welds by a grid lookup, links the welded vertices along triangle edges, then renumbers them in
 * spatial order. Loading runs the other way: LoadVertexCache reads the text, ParseVertexCache
 * checks the header, ParseVertexCacheEntries checks types and ValidateVertexCache checks the
 * indexes and positions. Problems are returned as text; a JsonError thrown while parsing is caught
 * here and turned into such a message. BakeVertexCache does not set the mesh name, so a caller
 * that wants it in the file fills it in.
 */
#include "softbody/vertex_cache.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/fileio/read_file.h"
#include "engine/meshio/meshio.h"
#include "softbody/detail/json_read.h"

namespace Squeezer {

using nlohmann::json;

namespace {
// The limit itself is allowed. A NaN fails each comparison, so it counts as outside, but callers
// test for finite values first to give a more exact message.
bool WithinCoordinateLimit(sq::Vec3 p) {
  return std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate &&
         std::fabs(p.z) <= kMaxCoordinate;
}
}  // namespace

std::optional<std::string> ValidateVertexCache(std::span<const VertexCache> cache,
                                               std::int64_t meshVertexCount,
                                               const std::string& name) {
  if (meshVertexCount < 0) return fmt::format("meshVertexCount: {0} is negative", meshVertexCount);
  const auto entries = static_cast<std::int64_t>(cache.size());
  // The count comes from the file: track no more vertices than the entries can name. When the
  // count is larger, one of the first names + 1 vertices is unnamed, and that is reported.
  std::int64_t names = 0;
  // Example: 3 entries without duplicates name 3 vertices, so a claimed count of a billion needs
  // only 4 slots, and at least one of those stays 0.
  for (const VertexCache& e : cache)
    names += 1 + static_cast<std::int64_t>(e.duplicatedMeshIndexes.size());
  // namedBy[m] = 1 + the entry that names mesh vertex m, 0 while unnamed.
  std::vector<std::int64_t> namedBy(
      static_cast<std::size_t>(std::min(meshVertexCount, names + 1)), 0);
  auto name_mesh = [&](std::int64_t entry, std::int32_t m,
                       const std::string& where) -> std::optional<std::string> {
    if (m < 0 || m >= meshVertexCount)
      return fmt::format("{0}: {1} is outside the mesh ({2} vertices)", where, m, meshVertexCount);
    // Reached only when the count exceeds names + 1. The final scan is then bound to find a gap,
    // so a repeat among these higher vertices need not be tracked.
    if (static_cast<std::size_t>(m) >= namedBy.size()) return std::nullopt;
    std::int64_t& slot = namedBy[static_cast<std::size_t>(m)];
    if (slot != 0)
      return fmt::format("{0}: mesh vertex {1} is already named by {2}[{3}]", where, m, name,
                         slot - 1);
    // Stored plus one so that entry 0 differs from the unnamed mark; the message above subtracts
    // it again.
    slot = entry + 1;
    return std::nullopt;
  };
  for (std::int64_t i = 0; i < entries; ++i) {
    const VertexCache& e = cache[static_cast<std::size_t>(i)];
    const std::string at = fmt::format("{0}[{1}]", name, i);
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y) ||
        !std::isfinite(e.position.z))
      return at + ".position: is not finite";
    if (!WithinCoordinateLimit(e.position))
      return fmt::format("{0}.position: is beyond ±{1:.0f}", at, kMaxCoordinate);
    if (auto err = name_mesh(i, e.index, at + ".index")) return err;
    for (std::size_t d = 0; d < e.duplicatedMeshIndexes.size(); ++d)
      if (auto err = name_mesh(i, e.duplicatedMeshIndexes[d],
                               fmt::format("{0}.duplicatedMeshIndexes[{1}]", at, d)))
        return err;
    for (std::size_t n = 0; n < e.neighboursCacheIndexes.size(); ++n) {
      // Neighbours are positions in this array, not mesh vertices, so they are held against the
      // entry count.
      const std::int32_t k = e.neighboursCacheIndexes[n];
      if (k < 0 || k >= entries)
        return fmt::format(
            "{0}.neighboursCacheIndexes[{1}]: {2} is outside the cache ({3} entries)", at, n, k,
            entries);
    }
  }
  // Out-of-range and repeated names have already returned, so a gap is what remains to look for.
  for (std::size_t m = 0; m < namedBy.size(); ++m)
    if (namedBy[m] == 0)
      return fmt::format("{0}: mesh vertex {1} is named by no entry", name, m);
  return std::nullopt;
}

std::optional<std::string> ParseVertexCacheEntries(const json& array, const std::string& name,
                                                   std::vector<VertexCache>& out) {
  using detail::JsonError;
  try {
    if (!array.is_array()) throw JsonError{name + ": expected an array"};
    out.clear();
    out.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
      const std::string at = fmt::format("{0}[{1}]", name, i);
      const json& e = array[i];
      if (!e.is_object()) throw JsonError{at + ": expected an object"};
      VertexCache c;
      c.position = detail::RequireVec3(e, "position", at);
      c.index = detail::RequireInt32(e, "index", at);
      c.duplicatedMeshIndexes = detail::RequireInt32Array(e, "duplicatedMeshIndexes", at);
      c.neighboursCacheIndexes = detail::RequireInt32Array(e, "neighboursCacheIndexes", at);
      out.push_back(std::move(c));
    }
  } catch (const JsonError& e) {
    // Entries read before the failing one are dropped, so a caller never sees part of an array.
    out.clear();
    return e.message;
  }
  return std::nullopt;
}

namespace {

// An entry with its keys in the documented order.
nlohmann::ordered_json EntryToJson(const VertexCache& c) {
  // ordered_json keeps insertion order, so the order of these assignments is the order of keys in
  // the file.
  nlohmann::ordered_json e;
  e["position"] = nlohmann::ordered_json::array({detail::FloatToJson(c.position.x),
                                                 detail::FloatToJson(c.position.y),
                                                 detail::FloatToJson(c.position.z)});
  e["index"] = c.index;
  e["duplicatedMeshIndexes"] = c.duplicatedMeshIndexes;
  e["neighboursCacheIndexes"] = c.neighboursCacheIndexes;
  return e;
}

}  // namespace

json VertexCacheEntriesToJson(std::span<const VertexCache> cache) {
  json array = json::array();
  // Goes through text to turn the ordered value into the plain json type, whose objects sort their
  // keys.
  for (const VertexCache& c : cache) array.push_back(json::parse(EntryToJson(c).dump()));
  return array;
}

namespace {
// Shared by the writer and the reader, which compares both exactly. Raising the version makes
// ParseVertexCache refuse files written before.
constexpr const char* kFormat = "squish-vertex-cache";
constexpr int kVersion = 1;
}  // namespace

// Checks format and version before the rest, so a foreign file is reported as such and not by some
// missing field. Entries are validated only after all of them parsed, since neighbour checks need
// the final count.
VertexCacheLoad ParseVertexCache(const std::string& text, const std::string& fileName) {
  using detail::JsonError;
  VertexCacheLoad r;
  try {
    const json doc = detail::ParseJson(text);
    if (!doc.is_object()) throw JsonError{"expected a JSON object"};
    const std::string format = detail::RequireString(doc, "format", "");
    if (format != kFormat)
      throw JsonError{fmt::format("format: \"{0}\" is not \"{1}\"", format, kFormat)};
    const std::int64_t version = detail::RequireInt32(doc, "version", "");
    if (version != kVersion)
      throw JsonError{
          fmt::format("version: {0} is not supported (this build reads {1})", version, kVersion)};
    r.cache.meshVertexCount = detail::RequireInt32(doc, "meshVertexCount", "");
    if (doc.contains("mesh")) r.cache.mesh = detail::RequireString(doc, "mesh", "");
    if (auto err = ParseVertexCacheEntries(detail::Require(doc, "vertices", ""), "vertices",
                                           r.cache.vertices))
      throw JsonError{*err};
    if (auto err = ValidateVertexCache(r.cache.vertices, r.cache.meshVertexCount))
      throw JsonError{*err};
  } catch (const JsonError& e) {
    // Clears whatever was filled in before the failure, so a result with an error holds an empty
    // cache.
    r.cache = {};
    r.error = fileName + ": " + e.message;
  }
  return r;
}

VertexCacheLoad LoadVertexCache(const std::filesystem::path& path) {
  const sq::FileRead file = sq::ReadFile(path, sq::kMaxDataFileBytes);
  if (!file.Ok()) {
    VertexCacheLoad r;
    r.error = file.error;
    return r;
  }
  return ParseVertexCache(file.text, path.string());
}

std::string VertexCacheToText(const VertexCacheFile& cache) {
  nlohmann::ordered_json doc;
  doc["format"] = kFormat;
  doc["version"] = kVersion;
  if (!cache.mesh.empty()) doc["mesh"] = cache.mesh;
  doc["meshVertexCount"] = cache.meshVertexCount;
  // One entry a line keeps the file readable and its diffs small.
  std::string out = doc.dump();
  // The header object is reopened so the vertices can be appended by hand as its last member. This
  // relies on dump() without indentation ending in the brace, and on the header never being empty,
  // which format and version ensure.
  out.pop_back();  // the closing brace
  out += ",\"vertices\":[\n";
  for (std::size_t i = 0; i < cache.vertices.size(); ++i) {
    out += EntryToJson(cache.vertices[i]).dump();
    // JSON allows no trailing comma, so the last entry gets only the line break.
    out += i + 1 < cache.vertices.size() ? ",\n" : "\n";
  }
  out += "]}\n";
  return out;
}

std::string SaveVertexCache(const VertexCacheFile& cache, const std::filesystem::path& path) {
  return detail::WriteFileAtomically(path, VertexCacheToText(cache));
}

namespace {

// The number of a grid cell on each axis; it may be negative.
struct CellKey {
  std::int64_t x, y, z;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    auto mix = [](std::uint64_t v) {  // splitmix64's finaliser
      v ^= v >> 30;
      v *= 0xbf58476d1ce4e5b9ULL;
      v ^= v >> 27;
      v *= 0x94d049bb133111ebULL;
      return v ^ (v >> 31);
    };
    // The mixes are nested, not merely combined by XOR, so that cells with swapped coordinates do
    // not systematically collide. Negative numbers wrap to unsigned, which is well defined.
    return static_cast<std::size_t>(
        mix(static_cast<std::uint64_t>(k.x) ^
            mix(static_cast<std::uint64_t>(k.y) ^ mix(static_cast<std::uint64_t>(k.z)))));
  }
};

// Spreads the low 21 bits of v to every third bit.
std::uint64_t Spread3(std::uint64_t v) {
  // Three axes of 21 bits take 63 bits, which fits one 64-bit code. Each step below halves the
  // size of the groups of bits and moves them apart: 5 (bits 0 and 2) becomes 65 (bits 0 and 6).
  v &= 0x1fffff;
  v = (v | v << 32) & 0x1f00000000ffffULL;
  v = (v | v << 16) & 0x1f0000ff0000ffULL;
  v = (v | v << 8) & 0x100f00f00f00f00fULL;
  v = (v | v << 4) & 0x10c30c30c30c30c3ULL;
  v = (v | v << 2) & 0x1249249249249249ULL;
  return v;
}

// The welded vertices ordered by the Morton code of their position in the bounding box (ties
// in welding order).
std::vector<std::int32_t> SpatialOrder(const std::vector<VertexCache>& welded) {
  // Starts as an inside-out box, so the first vertex sets both ends.
  sq::Vec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
              std::numeric_limits<float>::max()};
  sq::Vec3 hi = lo * -1.0f;
  for (const VertexCache& c : welded)
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], c.position[a]);
      hi[a] = std::max(hi[a], c.position[a]);
    }
  std::vector<std::pair<std::uint64_t, std::int32_t>> keys(welded.size());
  for (std::size_t i = 0; i < welded.size(); ++i) {
    std::uint64_t code = 0;
    for (int a = 0; a < 3; ++a) {
      const double extent = static_cast<double>(hi[a]) - static_cast<double>(lo[a]);
      // A flat axis has no extent; 0 avoids dividing by zero and leaves the order to the other
      // axes.
      const double t =
          extent > 0 ? (static_cast<double>(welded[i].position[a]) - lo[a]) / extent : 0.0;
      // 2097151 is 2^21 - 1, so the far side of the box still fits 21 bits. The shift interleaves
      // the axes: cell (1, 0, 1) gives 1 + 4 = 5.
      code |= Spread3(static_cast<std::uint64_t>(t * 2097151.0)) << a;
    }
    keys[i] = {code, static_cast<std::int32_t>(i)};
  }
  // Pairs compare by code, then by index, which makes the order the same on each run even with
  // equal codes.
  std::sort(keys.begin(), keys.end());
  std::vector<std::int32_t> order(welded.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].second;
  return order;
}

}  // namespace

// Works on local data and writes to out only at the end, so a mesh that is refused leaves out as
// it was.
std::string BakeVertexCache(const sq::MeshData& mesh, VertexCacheFile& out) {
  const std::size_t n = mesh.positions.size();
  if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return "the mesh has more vertices than a 32-bit index can name";
  constexpr double kCell = 2e-5;  // twice the weld distance
  std::unordered_map<CellKey, std::vector<std::int32_t>, CellHash> grid;
  grid.reserve(n);
  // The welded number of each mesh vertex, needed later to turn triangle corners into welded
  // vertices.
  std::vector<std::int32_t> weldOf(n, -1);
  std::vector<VertexCache> welded;
  for (std::size_t v = 0; v < n; ++v) {
    const sq::Vec3 p = mesh.positions[v];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return fmt::format("mesh vertex {0} has a non-finite position", v);
    // Also keeps the cell numbers below well inside the 64-bit range.
    if (!WithinCoordinateLimit(p))
      return fmt::format("mesh vertex {0} has a coordinate beyond ±{1:.0f}", v, kMaxCoordinate);
    // Cells twice as wide as the weld distance: a position within it of p lies in p's cell or in
    // the neighbouring cell on the side of p's nearer border, on each axis.
    std::int64_t cell[3];
    std::int64_t side[3];
    for (int a = 0; a < 3; ++a) {
      // Double, because cell numbers reach 1e6 / 2e-5 = 5e10, more than a float can hold exactly.
      // floor, not a plain cast, keeps cells equally wide across zero.
      const double q = static_cast<double>(p[a]) / kCell;
      const double f = std::floor(q);
      cell[a] = static_cast<std::int64_t>(f);
      // Example: 0.000045 gives q = 2.25, so cell 2 and side -1. Positions within 0.00001 run from
      // 0.000035 to 0.000055, which cells 1 and 2 cover.
      side[a] = q - f < 0.5 ? -1 : 1;
    }
    const CellKey key{cell[0], cell[1], cell[2]};
    std::int32_t found = -1;
    // Each bit of corner chooses, for one axis, the own cell or the neighbour: 5 steps on x and z.
    // Eight lookups replace the 27 of a full neighbourhood.
    for (int corner = 0; corner < 8; ++corner) {
      const CellKey k{cell[0] + ((corner & 1) ? side[0] : 0),
                      cell[1] + ((corner & 2) ? side[1] : 0),
                      cell[2] + ((corner & 4) ? side[2] : 0)};
      const auto it = grid.find(k);
      if (it == grid.end()) continue;
      // The lowest welded number wins, so the result does not depend on the order in which the
      // cells are visited.
      for (std::int32_t w : it->second)
        if (welded[static_cast<std::size_t>(w)].position == p && (found < 0 || w < found))
          found = w;
    }
    if (found < 0) {
      found = static_cast<std::int32_t>(welded.size());
      VertexCache c;
      c.position = p;
      c.index = static_cast<std::int32_t>(v);
      welded.push_back(std::move(c));
      // Filed under its own cell alone; the lookup covers the neighbours. Later vertices are
      // compared with this first position, which never moves as duplicates join.
      grid[key].push_back(found);
    } else {
      welded[static_cast<std::size_t>(found)].duplicatedMeshIndexes.push_back(
          static_cast<std::int32_t>(v));
    }
    weldOf[v] = found;
  }
  // Leftover indices that make no full triangle are ignored: 8 indices give 6.
  const std::size_t whole = mesh.indices.size() / 3 * 3;
  for (std::size_t t = 0; t < whole; t += 3) {
    std::int32_t w[3];
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t m = mesh.indices[t + static_cast<std::size_t>(k)];
      if (m >= n)
        return fmt::format("triangle {0} names vertex {1}, outside the mesh ({2} vertices)", t / 3,
                           m, n);
      w[k] = weldOf[m];
    }
    for (int k = 0; k < 3; ++k) {
      const std::int32_t a = w[k], b = w[(k + 1) % 3];
      if (a == b) continue;  // an edge collapsed by the weld
      // An edge shared by two triangles is added twice here; the repeats go after renumbering.
      welded[static_cast<std::size_t>(a)].neighboursCacheIndexes.push_back(b);
      welded[static_cast<std::size_t>(b)].neighboursCacheIndexes.push_back(a);
    }
  }
  // Cache order: along a space-filling curve through the welded positions, so that the records
  // of neighbouring vertices lie near each other in memory, where the rings of a dent walk.
  const std::vector<std::int32_t> order = SpatialOrder(welded);
  // The inverse of order: with order {2, 0, 1}, welded vertex 2 becomes entry 0, 0 becomes 1 and 1
  // becomes 2.
  std::vector<std::int32_t> newIndex(welded.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    newIndex[static_cast<std::size_t>(order[k])] = static_cast<std::int32_t>(k);
  std::vector<VertexCache> sorted;
  sorted.reserve(welded.size());
  for (std::int32_t w : order) sorted.push_back(std::move(welded[static_cast<std::size_t>(w)]));
  for (VertexCache& c : sorted) {
    std::vector<std::int32_t>& list = c.neighboursCacheIndexes;
    // Renumber before sorting, as the lists must ascend in the new numbers, and sort before
    // unique, which drops only adjacent repeats.
    for (std::int32_t& k : list) k = newIndex[static_cast<std::size_t>(k)];
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  out.meshVertexCount = static_cast<std::int64_t>(n);
  out.vertices = std::move(sorted);
  return "";
}

}  // namespace Squeezer
