/*
 * Finds the nearest triangle a ray hits in an indexed mesh, using a binary tree of bounding boxes.
 * Build keeps the usable triangles and lets Subdivide reorder them so that each leaf covers one
 * contiguous run; Refit then fills in the node boxes, which splitting leaves unset. Refit also
 * works alone when vertices move but the index list stays. Raycast walks the tree, shrinking its
 * search distance with each hit.
 */
#include "engine/physics/triangle_bvh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace sq {

namespace {

// Marks a triangle number that Build rejected, so lookups by number can tell it has no stored
// triangle.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr int kBins = 16;
constexpr std::uint32_t kMaxLeaf = 8;  // a leaf never holds more, unless they cannot be split
constexpr int kMaxDepth = 48;          // keeps the traversal stack below 64 entries

Vec3 Min(Vec3 a, Vec3 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec3 Max(Vec3 a, Vec3 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Widens a box by a hair so that rounding in the box test never drops a triangle on its face.
Aabb Padded(Aabb b) {
  const Vec3 size = b.max - b.min;
  // The first term follows the box size, the second the distance from the origin, where floats are
  // coarser. A flat box from (0, 0, 0) to (10, 0, 10) gets about 1.1e-5 on each side, so it gains
  // some thickness.
  const float pad = 1e-6f * std::max({size.x, size.y, size.z, 1e-3f}) +
                    1e-7f * std::max({std::fabs(b.min.x), std::fabs(b.min.y), std::fabs(b.min.z),
                                      std::fabs(b.max.x), std::fabs(b.max.y), std::fabs(b.max.z)});
  b.min -= Vec3{pad, pad, pad};
  b.max += Vec3{pad, pad, pad};
  return b;
}

}  // namespace

void Aabb::Grow(Vec3 p) {
  min = Min(min, p);
  max = Max(max, p);
}

void Aabb::Grow(const Aabb& b) {
  min = Min(min, b.min);
  max = Max(max, b.max);
}

// Half the surface is enough because split costs are only compared with each other. A 2 x 2 x 2
// box gives 12.
float Aabb::HalfArea() const {
  if (Empty()) return 0;
  const Vec3 e = max - min;
  return e.x * e.y + e.y * e.z + e.z * e.x;
}

// Takes the reciprocal of the ray direction and returns the entry distance in multiples of that
// direction, or 0 when the origin is inside the box.
std::optional<float> Aabb::Intersect(Vec3 o, Vec3 inv, float maxT) const {
  float tmin = 0, tmax = maxT;
  for (int i = 0; i < 3; ++i) {
    // Without this branch, an origin exactly on a slab face would compute 0 times infinity and put
    // a NaN into the interval.
    if (std::isinf(inv[i])) {  // the ray runs along this slab: inside it or never
      if (o[i] < min[i] || o[i] > max[i]) return std::nullopt;
      continue;
    }
    const float t1 = (min[i] - o[i]) * inv[i];
    const float t2 = (max[i] - o[i]) * inv[i];
    tmin = std::max(tmin, std::min(t1, t2));
    tmax = std::min(tmax, std::max(t1, t2));
    if (tmin > tmax) return std::nullopt;
  }
  return tmin;
}

// Möller-Trumbore test that accepts hits from both sides, since only the size of det is checked.
// In the result, u and v are the weights of b and c, t counts multiples of d, and the triangle
// number is left for the caller to set.
std::optional<TriangleHit> IntersectRayTriangle(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c,
                                                float maxT) {
  const Vec3 e1 = b - a, e2 = c - a;
  const Vec3 p = Cross(d, e2);
  const float det = Dot(e1, p);
  // Relative to the sizes involved, so small meshes and long rays behave alike.
  const float scale = std::sqrt(e1.SqrMagnitude() * e2.SqrMagnitude() * d.SqrMagnitude());
  // Written as a negated comparison so that NaN is rejected too, as are triangles with no area,
  // where both sides are 0.
  if (!(std::fabs(det) > 1e-9f * scale)) return std::nullopt;
  const float inv = 1.0f / det;
  const Vec3 s = o - a;
  const float u = Dot(s, p) * inv;
  if (u < 0.0f || u > 1.0f) return std::nullopt;
  const Vec3 q = Cross(s, e1);
  const float v = Dot(d, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return std::nullopt;
  const float t = Dot(e2, q) * inv;
  if (t < 0.0f || t > maxT) return std::nullopt;
  return TriangleHit{t, u, v, 0};
}

Aabb TriangleBvh::TriBox(const Tri& t) const {
  Aabb b;
  b.Grow(positions_[t.a]);
  b.Grow(positions_[t.b]);
  b.Grow(positions_[t.c]);
  return b;
}

// Returns false when the index count is not a multiple of 3 or an index is out of range, yet still
// builds from the valid triangles. Seven indices give two triangles and false.
bool TriangleBvh::Build(std::span<const Vec3> positions, std::span<const std::uint32_t> indices) {
  positions_.assign(positions.begin(), positions.end());
  triangles_.clear();
  nodes_.clear();
  const std::size_t count = indices.size() / 3;
  byNumber_.assign(count, kNone);
  bool ok = indices.size() % 3 == 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t a = indices[3 * i], b = indices[3 * i + 1], c = indices[3 * i + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) {
      ok = false;
      continue;
    }
    // Keeps the triangle's place in the caller's index list, because Subdivide changes the storage
    // order.
    triangles_.push_back({a, b, c, static_cast<std::uint32_t>(i)});
  }
  if (triangles_.empty()) return ok;

  std::vector<Vec3> centroids(triangles_.size());
  for (std::size_t i = 0; i < triangles_.size(); ++i) centroids[i] = TriBox(triangles_[i]).Center();
  // Each split leaves triangles on both sides, so n triangles need at most 2n - 1 nodes.
  nodes_.reserve(2 * triangles_.size());
  nodes_.push_back({{}, 0, static_cast<std::uint32_t>(triangles_.size())});
  Subdivide(0, centroids, 0);
  for (std::size_t i = 0; i < triangles_.size(); ++i)
    byNumber_[triangles_[i].number] = static_cast<std::uint32_t>(i);
  Refit(positions);
  return ok;
}

// Expects the node to be a leaf over its range. It either stays one or becomes an inner node,
// marked by count 0, with first naming the left child and first + 1 the right.
void TriangleBvh::Subdivide(std::uint32_t index, std::vector<Vec3>& centroids, int depth) {
  const std::uint32_t first = nodes_[index].first, n = nodes_[index].count;
  Aabb box, cbox;
  for (std::uint32_t i = first; i < first + n; ++i) {
    box.Grow(TriBox(triangles_[i]));
    cbox.Grow(centroids[i]);
  }
  if (n <= 2 || depth >= kMaxDepth) return;
  const Vec3 extent = cbox.max - cbox.min;
  int axis = 0;
  if (extent.y > extent[axis]) axis = 1;
  if (extent.z > extent[axis]) axis = 2;
  if (!(extent[axis] > 0)) return;  // every centroid at one point: nothing to split

  struct Bin {
    Aabb box;
    std::uint32_t count = 0;
  };
  std::array<Bin, kBins> bins{};
  const float lo = cbox.min[axis], scale = kBins / extent[axis];
  auto binOf = [&](std::uint32_t i) {
    // The clamp catches the largest centroid. With centroids from 0 to 4 the scale is 4, so 1
    // lands in bin 4 and 4 would land in bin 16 but goes to 15.
    return std::min(kBins - 1, static_cast<int>((centroids[i][axis] - lo) * scale));
  };
  for (std::uint32_t i = first; i < first + n; ++i) {
    Bin& b = bins[binOf(i)];
    b.box.Grow(TriBox(triangles_[i]));
    ++b.count;
  }
  // Surface-area heuristic over the kBins - 1 planes between the bins.
  std::array<float, kBins> rightCost{};
  Aabb acc;
  std::uint32_t accCount = 0;
  for (int i = kBins - 1; i > 0; --i) {
    acc.Grow(bins[i].box);
    accCount += bins[i].count;
    // Holds the cost of bins i and up, to be paired below with the cost of the bins before i.
    rightCost[i] = acc.HalfArea() * float(accCount);
  }
  float best = std::numeric_limits<float>::infinity();
  int bestPlane = -1;
  acc = Aabb{};
  accCount = 0;
  for (int i = 1; i < kBins; ++i) {
    acc.Grow(bins[i - 1].box);
    accCount += bins[i - 1].count;
    // A plane with one empty side would create a child with count 0, which would be read as an
    // inner node.
    if (accCount == 0 || accCount == n) continue;
    const float cost = acc.HalfArea() * float(accCount) + rightCost[i];
    if (cost < best) {
      best = cost;
      bestPlane = i;
    }
  }
  if (bestPlane < 0) return;
  // Larger nodes are split whatever the cost. If four triangles all fill a box of half area 12, a
  // 2 + 2 split costs 24 + 24 = 48, no better than 12 * 4, so the leaf stays.
  if (n <= kMaxLeaf && best >= box.HalfArea() * float(n)) return;  // splitting does not pay

  std::uint32_t mid = first;
  for (std::uint32_t i = first; i < first + n; ++i)
    if (binOf(i) < bestPlane) {
      std::swap(triangles_[i], triangles_[mid]);
      // Centroids move with their triangles because the recursive calls look both up by the same
      // index.
      std::swap(centroids[i], centroids[mid]);
      ++mid;
    }
  const auto left = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back({{}, first, mid - first});
  nodes_.push_back({{}, mid, first + n - mid});
  nodes_[index].first = left;
  nodes_[index].count = 0;
  Subdivide(left, centroids, depth + 1);
  Subdivide(left + 1, centroids, depth + 1);
}

// Leaves the tree's structure alone, so large movements keep results correct but may make boxes
// overlap more and rays slower. A different vertex count changes nothing and returns false.
bool TriangleBvh::Refit(std::span<const Vec3> positions) {
  if (positions.size() != positions_.size()) return false;
  if (positions.data() != positions_.data())
    std::copy(positions.begin(), positions.end(), positions_.begin());
  // Children always come after their parent, so one backward pass sees them first.
  for (std::size_t i = nodes_.size(); i-- > 0;) {
    Node& node = nodes_[i];
    Aabb box;
    if (node.count > 0) {
      for (std::uint32_t t = node.first; t < node.first + node.count; ++t)
        box.Grow(TriBox(triangles_[t]));
      // Only leaves are padded; inner boxes inherit the margin from their children.
      box = Padded(box);
    } else {
      box.Grow(nodes_[node.first].box);
      box.Grow(nodes_[node.first + 1].box);
    }
    node.box = box;
  }
  return true;
}

const Aabb& TriangleBvh::Bounds() const {
  static const Aabb kEmpty;
  return nodes_.empty() ? kEmpty : nodes_[0].box;
}

// Looks up by the number in the original index list. On false the outputs are left untouched.
bool TriangleBvh::Triangle(std::uint32_t number, Vec3& a, Vec3& b, Vec3& c) const {
  if (number >= byNumber_.size() || byNumber_[number] == kNone) return false;
  const Tri& t = triangles_[byNumber_[number]];
  a = positions_[t.a];
  b = positions_[t.b];
  c = positions_[t.c];
  return true;
}

std::optional<TriangleHit> TriangleBvh::Raycast(Vec3 o, Vec3 d, float maxT) const {
  if (nodes_.empty() || !(d.SqrMagnitude() > 0)) return std::nullopt;
  const Vec3 inv{1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
  std::optional<TriangleHit> best;
  float limit = maxT;
  struct Entry {
    std::uint32_t node;
    float t;  // where the ray enters the node's box
  };
  // An inner node pops one entry and pushes at most two, a net gain of one per level, so kMaxDepth
  // bounds the stack at 49 entries.
  std::array<Entry, 64> stack;
  int top = 0;
  const auto root = nodes_[0].box.Intersect(o, inv, limit);
  if (!root) return std::nullopt;
  stack[top++] = {0, *root};
  while (top > 0) {
    const Entry e = stack[--top];
    if (e.t > limit) continue;  // a nearer hit was found since it was pushed
    const Node& node = nodes_[e.node];
    if (node.count > 0) {
      for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
        const Tri& tri = triangles_[i];
        auto hit = IntersectRayTriangle(o, d, positions_[tri.a], positions_[tri.b],
                                        positions_[tri.c], limit);
        if (!hit) continue;
        // Equal distances go to the lower number, so the answer does not depend on the visiting
        // order: if triangles 3 and 7 share the hit edge, 3 is reported.
        if (best && (hit->t > best->t || (hit->t == best->t && tri.number > best->triangle)))
          continue;
        hit->triangle = tri.number;
        best = hit;
        limit = hit->t;
      }
      continue;
    }
    const std::uint32_t l = node.first, r = node.first + 1;
    auto tl = nodes_[l].box.Intersect(o, inv, limit);
    auto tr = nodes_[r].box.Intersect(o, inv, limit);
    // Push the farther child first so the nearer one is visited first.
    if (tl && tr) {
      if (*tl <= *tr) {
        stack[top++] = {r, *tr};
        stack[top++] = {l, *tl};
      } else {
        stack[top++] = {l, *tl};
        stack[top++] = {r, *tr};
      }
    } else if (tl) {
      stack[top++] = {l, *tl};
    } else if (tr) {
      stack[top++] = {r, *tr};
    }
  }
  return best;
}

}  // namespace sq
