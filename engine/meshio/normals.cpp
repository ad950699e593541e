#include "engine/meshio/normals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <unordered_map>

#include "engine/jobs/jobs.h"
#include "math/bitwords.h"
#include "math/lanes.h"

namespace sq {

namespace {

// Triangles a worker takes at a time; a whole number of blocks.
constexpr int kScanBatch = 1024;
// Groups a worker takes at a time.
constexpr int kSumBatch = 1024;

struct WordsHash {
  std::size_t operator()(const std::array<std::uint32_t, 3>& w) const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t x : w) h = (h ^ x) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

std::vector<std::uint32_t> Groups(std::span<const Vec3> positions) {
  std::vector<std::uint32_t> group(positions.size());
  std::unordered_map<std::array<std::uint32_t, 3>, std::uint32_t, WordsHash> first;
  first.reserve(positions.size());
  for (std::size_t v = 0; v < positions.size(); ++v) {
    // +0 and -0 are one position.
    const Vec3 p = positions[v] + Vec3{0.0f, 0.0f, 0.0f};
    const std::array<std::uint32_t, 3> key{std::bit_cast<std::uint32_t>(p.x),
                                           std::bit_cast<std::uint32_t>(p.y),
                                           std::bit_cast<std::uint32_t>(p.z)};
    group[v] = first.try_emplace(key, static_cast<std::uint32_t>(v)).first->second;
  }
  return group;
}

// acos on [-1, 1] by a polynomial (absolute error below 1e-6 radians, far under what a weight
// needs): the library's acos was most of the time spent on normals.
[[gnu::always_inline]] inline Lanes ArcCos(Lanes x) {
  const Lanes a = Abs(x);
  auto step = [&](Lanes p, float c) { return p * a + Lanes::All(c); };
  auto stepDown = [&](Lanes p, float c) { return p * a - Lanes::All(c); };
  Lanes p = Lanes::All(-0.0012624911f) * a + Lanes::All(0.0066700901f);
  p = stepDown(p, 0.0170881256f);
  p = step(p, 0.0308918810f);
  p = stepDown(p, 0.0501743046f);
  p = step(p, 0.0889789874f);
  p = stepDown(p, 0.2145988016f);
  p = step(p, 1.5707963050f);
  const Lanes r = Sqrt(Lanes::All(1.0f) - a) * p;
  return Select(x < Lanes::All(0.0f), Lanes::All(3.14159265358979f) - r, r);
}

// The angle between two edges from one corner, given their lengths; 0 for a degenerate edge.
[[gnu::always_inline]] inline Lanes CornerAngle(Vec3Lanes e1, Vec3Lanes e2, Lanes l1, Lanes l2) {
  const Lanes l = l1 * l2;
  return Select(l > Lanes::All(0.0f), ArcCos(Clamp(Dot(e1, e2) / l, -1.0f, 1.0f)),
                Lanes::All(0.0f));
}

// The angle-weighted unit normal at each corner of the triangles at[0..n) / 3 (n from 1 to 4;
// the lanes past n repeat the last triangle and are not stored).
void FaceCorners(const Vec3* p, const std::uint32_t* tri, Vec3* corners, const std::size_t* at,
                 int n) {
  std::size_t t[4];
  for (int i = 0; i < 4; ++i) t[i] = at[std::min(i, n - 1)];
  const auto gather = [&](int corner) {
    const Vec3 q0 = p[tri[t[0] + corner]], q1 = p[tri[t[1] + corner]], q2 = p[tri[t[2] + corner]],
               q3 = p[tri[t[3] + corner]];
    return Vec3Lanes{Lanes::Of(q0.x, q1.x, q2.x, q3.x), Lanes::Of(q0.y, q1.y, q2.y, q3.y),
                     Lanes::Of(q0.z, q1.z, q2.z, q3.z)};
  };
  const Vec3Lanes a = gather(0), b = gather(1), c = gather(2);
  const Vec3Lanes cross = Cross(b - a, c - a);
  const Lanes length = cross.Magnitude();
  // Any length above zero has a direction (Vec3::Normalized would drop short ones on small
  // meshes).
  const Lanes inverse =
      Select(length > Lanes::All(0.0f), Lanes::All(1.0f) / length, Lanes::All(0.0f));
  // Each edge's length once: an edge and its reverse have the same length to the bit.
  const Vec3Lanes ab = b - a, bc = c - b, ca = a - c;
  const Lanes lab = ab.Magnitude(), lbc = bc.Magnitude(), lca = ca.Magnitude();
  const Lanes wa = CornerAngle(ab, -ca, lab, lca) * inverse;
  const Lanes wb = CornerAngle(bc, -ab, lbc, lab) * inverse;
  const Lanes wc = CornerAngle(ca, -bc, lca, lbc) * inverse;
  // The nine floats of each triangle's three corners, one triangle a lane, turned into one run
  // a triangle: rows 0-3 give its first four floats, rows 4-7 the next four, `last` the ninth.
  Lanes r[8] = {cross.x * wa, cross.y * wa, cross.z * wa, cross.x * wb,
                cross.y * wb, cross.z * wb, cross.x * wc, cross.y * wc};
  alignas(16) float last[4];
  (cross.z * wc).Store(last);
  Transpose(r[0], r[1], r[2], r[3]);
  Transpose(r[4], r[5], r[6], r[7]);
  for (int i = 0; i < n; ++i) {
    float* out = &corners[t[i]].x;
    r[i].StoreUnaligned(out);
    r[4 + i].StoreUnaligned(out + 4);
    out[8] = last[i];
  }
}

// FaceCorners over a list of triangles (first indices), four at a time.
void FaceList(const Vec3* p, const std::uint32_t* tri, Vec3* corners, const std::size_t* at,
              std::size_t count) {
  for (std::size_t i = 0; i < count; i += 4)
    FaceCorners(p, tri, corners, at + i, static_cast<int>(std::min<std::size_t>(4, count - i)));
}

// A group's normal from its corners, in their fixed order, written to each of its vertices.
struct Sums {
  const std::uint32_t* firstCorner;
  const std::uint32_t* corners;
  const Vec3* cornerNormals;
  const std::uint32_t* firstMember;
  const std::uint32_t* members;
  Vec3* out;

  void Write(int g) const {
    const auto at = static_cast<std::size_t>(g);
    if (firstMember[at] == firstMember[at + 1]) return;  // not the first vertex of a group
    Vec3 sum;
    for (std::uint32_t k = firstCorner[at]; k < firstCorner[at + 1]; ++k)
      sum += cornerNormals[corners[k]];
    const float length = sum.Magnitude();
    const Vec3 n = length > 0.0f ? sum * (1.0f / length) : Vec3{};
    for (std::uint32_t k = firstMember[at]; k < firstMember[at + 1]; ++k) out[members[k]] = n;
  }
  // Write for each of groups[0..count), with the corners of the groups a few places ahead
  // fetched while the earlier ones are summed.
  void WriteList(const std::uint32_t* groups, std::size_t count) const {
    constexpr std::size_t kAhead = 4;
    for (std::size_t i = 0; i < count; ++i) {
      if (i + kAhead < count) {
        const std::uint32_t g = groups[i + kAhead];
        for (std::uint32_t k = firstCorner[g]; k < firstCorner[g + 1]; ++k)
          __builtin_prefetch(&cornerNormals[corners[k]]);
      }
      Write(static_cast<int>(groups[i]));
    }
  }
};

}  // namespace

NormalCalculator::NormalCalculator(std::span<const std::uint32_t> indices, std::size_t vertexCount)
    : NormalCalculator(indices, vertexCount, {}) {}

NormalCalculator::NormalCalculator(std::span<const std::uint32_t> indices,
                                   std::span<const Vec3> positions)
    : NormalCalculator(indices, positions.size(), Groups(positions)) {}

NormalCalculator::NormalCalculator(std::span<const std::uint32_t> indices, std::size_t vertexCount,
                                   std::vector<std::uint32_t> group)
    : vertexCount_(vertexCount), group_(std::move(group)) {
  if (group_.size() != vertexCount) {
    group_.resize(vertexCount);
    for (std::size_t v = 0; v < vertexCount; ++v) group_[v] = static_cast<std::uint32_t>(v);
  }
  const std::size_t whole = indices.size() / 3 * 3;
  triangles_.reserve(whole);
  for (std::size_t i = 0; i < whole; i += 3) {
    if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
      continue;
    triangles_.insert(triangles_.end(), {indices[i], indices[i + 1], indices[i + 2]});
  }
  firstCorner_.assign(vertexCount + 1, 0);
  for (std::uint32_t v : triangles_) ++firstCorner_[group_[v] + 1];
  for (std::size_t v = 0; v < vertexCount; ++v) firstCorner_[v + 1] += firstCorner_[v];
  groupCorners_.resize(triangles_.size());
  cornerNormals_.resize(triangles_.size());
  std::vector<std::uint32_t> cursor(firstCorner_.begin(), firstCorner_.end() - 1);
  for (std::size_t c = 0; c < triangles_.size(); ++c)
    groupCorners_[cursor[group_[triangles_[c]]]++] = static_cast<std::uint32_t>(c);
  firstMember_.assign(vertexCount + 1, 0);
  for (std::size_t v = 0; v < vertexCount; ++v) ++firstMember_[group_[v] + 1];
  for (std::size_t v = 0; v < vertexCount; ++v) firstMember_[v + 1] += firstMember_[v];
  groupMembers_.resize(vertexCount);
  cursor.assign(firstMember_.begin(), firstMember_.end() - 1);
  for (std::size_t v = 0; v < vertexCount; ++v)
    groupMembers_[cursor[group_[v]]++] = static_cast<std::uint32_t>(v);
  movedBits_.assign(vertexCount / 64 + 1, 0);
  const std::size_t count = triangles_.size() / 3;
  blockWords_.assign(2 * ((count + kBlock - 1) / kBlock), 0);
  for (std::size_t t = 0; t < count; ++t) {
    const std::size_t b = 2 * (t / kBlock);
    const std::uint32_t* v = &triangles_[3 * t];
    const std::uint32_t low = std::min({v[0], v[1], v[2]}) >> 6,
                        high = std::max({v[0], v[1], v[2]}) >> 6;
    blockWords_[b] = t % kBlock == 0 ? low : std::min(blockWords_[b], low);
    blockWords_[b + 1] = t % kBlock == 0 ? high : std::max(blockWords_[b + 1], high);
  }
  copyBits_.assign(movedBits_.size(), 0);
  for (std::size_t v = 0; v < vertexCount; ++v)
    if (group_[v] != v) SetBit(copyBits_.data(), static_cast<std::uint32_t>(v));
}

void NormalCalculator::Compute(std::span<const Vec3> positions, std::span<Vec3> normals) {
  if (positions.size() < vertexCount_ || normals.size() < vertexCount_) return;
  const std::uint32_t* tri = triangles_.data();
  const Vec3* p = positions.data();
  Vec3* corners = cornerNormals_.data();
  ParallelForBatches(static_cast<int>(triangles_.size() / 3), kScanBatch, [=](int begin, int end) {
    std::size_t at[kScanBatch];
    for (int f = begin; f < end; ++f) at[f - begin] = 3 * static_cast<std::size_t>(f);
    FaceList(p, tri, corners, at, static_cast<std::size_t>(end - begin));
  });
  const Sums sums{firstCorner_.data(), groupCorners_.data(), corners,
                  firstMember_.data(), groupMembers_.data(), normals.data()};
  ParallelFor(static_cast<int>(vertexCount_), 1024, [=](int g) { sums.Write(g); });
  computed_ = true;
}

void NormalCalculator::Update(std::span<const Vec3> positions, std::span<Vec3> normals,
                              std::span<const std::uint32_t> moved) {
  if (!computed_) {
    Compute(positions, normals);
    return;
  }
  if (positions.size() < vertexCount_ || normals.size() < vertexCount_) return;
  // A bit a vertex keeps the test of every triangle in the first level of the cache.
  std::uint64_t* bits = movedBits_.data();
  for (const std::uint32_t v : moved)
    if (v < vertexCount_) SetBit(bits, v);
  const std::size_t words = movedBits_.size();
  const auto workers = static_cast<std::size_t>(Jobs::WorkerCount());
  if (dueBits_.size() < workers * words) dueBits_.resize(workers * words, 0);
  std::uint64_t* dueBits = dueBits_.data();
  const std::uint32_t* tri = triangles_.data();
  const std::uint32_t* group = group_.data();
  const std::uint64_t* copies = copyBits_.data();
  const Vec3* p = positions.data();
  Vec3* corners = cornerNormals_.data();
  const std::uint32_t* wordSpan = blockWords_.data();
  ParallelForBatches(static_cast<int>(triangles_.size() / 3), kScanBatch, [=](int begin, int end) {
    // The groups of the redone triangles' corners are due: marked in this worker's own bits.
    std::uint64_t* due = dueBits + static_cast<std::size_t>(Jobs::WorkerIndex()) * words;
    // The triangles to redo are listed first and computed after, in one run without the scan's
    // branches between them.
    std::size_t list[kScanBatch];
    std::size_t found = 0;
    for (int f = begin; f < end; ++f) {
      if (f % kBlock == 0) {
        // A block whose vertices' words hold no moved bit is passed over whole.
        const std::uint32_t* w = wordSpan + 2 * (f / kBlock);
        std::uint64_t any = w[1] - w[0] > kMaxBlockWords ? 1 : 0;
        for (std::uint32_t k = w[0]; k <= w[1] && any == 0; ++k) any |= bits[k];
        if (any == 0) {
          f += kBlock - 1;
          continue;
        }
      }
      const std::size_t at = 3 * static_cast<std::size_t>(f);
      // One branch a triangle: the moved ones come in runs, their corners' bits do not.
      if ((BitOf(bits, tri[at]) | BitOf(bits, tri[at + 1]) | BitOf(bits, tri[at + 2])) == 0)
        continue;
      list[found++] = at;
      for (std::size_t k = at; k < at + 3; ++k) {
        const std::uint32_t v = tri[k];
        SetBit(due, v);
        // A copy's group is named by its first vertex.
        if (HasBit(copies, v)) SetBit(due, group[v]);
      }
    }
    FaceList(p, tri, corners, list, found);
  });
  for (const std::uint32_t v : moved)
    if (v < vertexCount_) bits[v >> 6] = 0;
  const Sums sums{firstCorner_.data(), groupCorners_.data(), corners,
                  firstMember_.data(), groupMembers_.data(), normals.data()};
  // The due groups, from every worker's bits (cleared on the way), in order.
  ParallelForBatches(static_cast<int>(words), kSumBatch / 64, [=](int begin, int end) {
    std::uint32_t list[kSumBatch];
    std::size_t found = 0;
    for (int w = begin; w < end; ++w) {
      std::uint64_t any = 0;
      for (std::size_t k = 0; k < workers; ++k) {
        any |= dueBits[k * words + static_cast<std::size_t>(w)];
        dueBits[k * words + static_cast<std::size_t>(w)] = 0;
      }
      any &= ~copies[w];
      ForEachBit(any, static_cast<std::uint32_t>(w), [&](std::uint32_t g) { list[found++] = g; });
    }
    sums.WriteList(list, found);
  });
}

}  // namespace sq
