/*
 * Deforms the mesh on the CPU through one record a vertex, holding its rest and current positions.
 * AddPressure only queues; the next OnUpdate moves the vertices under the queued presses, lets
 * their neighbours follow, applies the return pull and the distance limit, then writes the
 * positions to the mesh. The recomputed normals are kept, because they decide which vertices the
 * following frame's presses can reach. Marks live in a separate list: coroutines change their
 * power and drop them, and the step only reads that list to draw it.
 */
#include "effects/classic/squeezer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/mesh_filter.h"
#include "engine/scene/frame_stats.h"
#include "softbody/decal_drawer.h"
#include "softbody/sound_copy.h"
#include "softbody/squeezer_core.h"

namespace Squeezer {

// ---- Build ---------------------------------------------------------------------------------

void Squeezer::OnStart() {
  // pressureDeep is baked into the grid here, and the mark size is likewise computed once below,
  // so later changes to pressureDeep or decalSizeMult do not reach them.
  BuildPressureGrid();
  // The copy must exist before BuildVertices reads it. Without a MeshFilter the mesh stays null,
  // no vertex records are made and the per-frame loops have nothing to walk.
  if (auto* filter = GetComponent<sq::MeshFilter>()) mesh = filter->InstanceMesh();
  if (mesh) mesh->MarkDynamic();
  if (DecalDrawer* drawer = decalDrawer.Get()) drawer->SetSize(pressureRadius * decalSizeMult);
  BuildVertices();
}

void Squeezer::BuildPressureGrid() {
  const sq::Texture* texture = pressureTexture.Get();
  const int w = texture ? texture->Width() : 0, h = texture ? texture->Height() : 0;
  pressurePowerLenght = {w, h};
  pressurePower.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0.0f);
  // Red 0.5 becomes depth 0. With pressureDeep 0.4, red 1 becomes 0.2, a dent along the press
  // direction, and red 0 becomes -0.2, a bulge against it. The x * h + y order must match
  // PressurePower.
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      pressurePower[static_cast<std::size_t>(x * h + y)] =
          (texture->GetPixel(x, y).r - 0.5f) * pressureDeep;
}

void Squeezer::BuildVertices() {
  vertices.clear();
  normals.clear();
  if (!mesh) return;
  const std::vector<sq::Vec3>& positions = mesh->Vertices();
  // One walk of the triangle list gives every vertex the list GetNeighbors(i) gives it.
  const auto neighbours = AllNeighbors(mesh->AllTriangles(), positions.size());
  vertices.reserve(positions.size());
  // Record i describes mesh vertex i. The relaxation indexes by connection and UpdateVertices
  // writes positions back in this order, so the records must never be sorted or removed.
  for (std::size_t i = 0; i < positions.size(); ++i) {
    VertexData v{static_cast<std::int32_t>(i), positions[i], positions[i], {}};
    v.connections.reserve(neighbours[i].size());
    for (const std::int32_t n : neighbours[i])
      v.connections.push_back({n, positions[static_cast<std::size_t>(n)] - positions[i]});
    vertices.push_back(std::move(v));
  }
  // Until the first mesh update, presses see the mesh's own normals.
  if (mesh->Normals().size() == positions.size()) normals = mesh->Normals();
  reachedRing.assign(positions.size(), 0);
}

std::vector<std::int32_t> Squeezer::GetNeighbors(int index) const {
  std::vector<std::int32_t> result;
  if (!mesh) return result;
  const std::vector<std::uint32_t> t = mesh->AllTriangles();
  auto add = [&result](std::uint32_t n) {
    const auto v = static_cast<std::int32_t>(n);
    if (std::find(result.begin(), result.end(), v) == result.end()) result.push_back(v);
  };
  const auto i = static_cast<std::uint32_t>(index);
  for (std::size_t k = 0; k + 2 < t.size(); k += 3) {
    const std::uint32_t a = t[k], b = t[k + 1], c = t[k + 2];
    if (i == a) add(b), add(c);
    if (i == b) add(a), add(c);
    if (i == c) add(a), add(b);
  }
  return result;
}

std::vector<std::vector<std::int32_t>> Squeezer::AllNeighbors(
    std::span<const std::uint32_t> triangles, std::size_t vertexCount) {
  std::vector<std::vector<std::int32_t>> lists(vertexCount);
  auto add = [&lists](std::uint32_t to, std::uint32_t n) {
    std::vector<std::int32_t>& list = lists[to];
    const auto v = static_cast<std::int32_t>(n);
    if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
  };
  // Neighbours are linked by index, not by position. Triangles (0,1,2) and (0,2,3) give vertex 0
  // the list 1, 2, 3 and vertex 2 the list 0, 1, 3.
  for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
    const std::uint32_t a = triangles[k], b = triangles[k + 1], c = triangles[k + 2];
    // An index past the vertex count would write outside `lists`, so the whole triangle is
    // skipped.
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    add(a, b), add(a, c);
    add(b, a), add(b, c);
    add(c, a), add(c, b);
  }
  return lists;
}

sq::Mat4 Squeezer::CreateTransitionMatrix(sq::Vec3 direction) {
  return SqueezerCore::CreateTransitionMatrix(direction);
}

// ---- Presses -------------------------------------------------------------------------------

void Squeezer::AddPressure(sq::Vec3 worldPressurePoint, sq::Vec3 worldNormal) {
  if (pressureIndex >= maxPressures) return;
  const sq::Transform& t = GetTransform();
  PressureData& p = pressures[static_cast<std::size_t>(pressureIndex)];
  p.worldPressureDirection = worldNormal;
  p.worldPressurePoint = worldPressurePoint;
  p.localPressureDirection = t.InverseTransformDirection(worldNormal);
  p.toPointSpace = CreateTransitionMatrix(p.localPressureDirection);
  // The matrix is a pure rotation, so its transpose is its inverse and takes points back to object
  // space.
  p.toObjectSpace = p.toPointSpace.Transposed();
  p.pointPressurePointSpace = p.toPointSpace.MultiplyPoint(t.InverseTransformPoint(worldPressurePoint));
  ++pressureIndex;
}

float Squeezer::PressureAt(float ox, float oy) const {
  const int w = pressurePowerLenght[0], h = pressurePowerLenght[1];
  if (w <= 0 || h <= 0) return 0.0f;
  const float r = pressureRadius;
  // Maps an offset from -r to r onto the grid's columns. With width 64 and r 0.2, offset 0 lands
  // in column 32, while offset 0.2 gives 64, which the clamp brings back to 63.
  const int u = static_cast<int>(std::floor((ox + r) / (2.0f * r) * static_cast<float>(w)));
  const int v = static_cast<int>(std::floor((oy + r) / (2.0f * r) * static_cast<float>(h)));
  return PressurePower(std::clamp(u, 0, w - 1), std::clamp(v, 0, h - 1));
}

// ---- Per-frame step ------------------------------------------------------------------------

void Squeezer::OnUpdate() {
  const sq::FrameStats::Section timed(GetWorld().Service<sq::FrameStats>(), "deformer");
  const float dt = GetWorld().Time().DeltaTime();
  // The order matters: the presses supply the seeds for the spread, and the limit comes after
  // everything that moves a vertex, so the mesh receives only limited positions.
  UpdatePressurePoints(dt);
  UpdateToVertecies(dt);
  UpdateToInit(dt);
  UpdateMaxDistance();
  UpdateVertices();
  DrawDecals();
}

void Squeezer::UpdatePressurePoints(float dt) {
  const float r2 = pressureRadius * pressureRadius;
  for (VertexData& v : vertices) {
    const auto i = static_cast<std::size_t>(v.index);
    bool moved = false;
    // Presses act one after another on the same vertex, each starting from the position the
    // previous one left.
    for (int j = 0; j < pressureIndex; ++j) {
      const PressureData& p = pressures[static_cast<std::size_t>(j)];
      // A normal pointing along the press direction belongs to a surface facing away, such as the
      // far side of the toy, which the press must not drag along.
      if (i < normals.size() && sq::Dot(normals[i], p.localPressureDirection) > 0.0f) continue;
      const sq::Vec3 q = p.toPointSpace.MultiplyPoint(v.current);
      const float ox = q.x - p.pointPressurePointSpace.x, oy = q.y - p.pointPressurePointSpace.y;
      if (ox * ox + oy * oy > r2) continue;
      const float target = PressureAt(ox, oy);
      const float rest = p.toPointSpace.MultiplyPoint(v.init).z;
      // Only the depth along the press direction changes; q.x and q.y are kept. With pressureSpeed
      // 5, dt 0.02 and target 0.2, a vertex at rest moves a tenth of the way, to 0.02.
      const float newDepth = LerpWithoutClamp(q.z - rest, target, pressureSpeed * dt);
      v.current = p.toObjectSpace.MultiplyPoint({q.x, q.y, rest + newDepth});
      moved = true;
    }
    // Added once however many presses moved the vertex, so the seed ring holds no duplicates.
    if (moved) startVertecies.push_back(v.index);
  }
  pressureIndex = 0;
}

// Spreads the frame's presses ring by ring from the vertices they moved: each newly reached
// vertex follows the displacement of its neighbours reached in earlier rings.
void Squeezer::UpdateToVertecies(float dt) {
  if (startVertecies.empty()) return;
  const float share = sq::Clamp01(toNeighborVertexElasity * dt);
  std::fill(reachedRing.begin(), reachedRing.end(), 0);
  // The seeds form ring 1 and are not moved again here. Taking the list also leaves startVertecies
  // empty for the next frame.
  std::vector<std::int32_t> ring = std::move(startVertecies);
  startVertecies.clear();
  for (const std::int32_t s : ring) reachedRing[static_cast<std::size_t>(s)] = 1;
  std::vector<std::int32_t> next;
  for (std::int32_t depth = 2; !ring.empty(); ++depth) {
    next.clear();
    for (const std::int32_t r : ring)
      for (const Connection& c : vertices[static_cast<std::size_t>(r)].connections) {
        std::int32_t& reached = reachedRing[static_cast<std::size_t>(c.other)];
        // Marking a vertex as soon as it is found keeps it out of `next` a second time, which also
        // guarantees that the loop ends.
        if (reached == 0) {
          reached = depth;
          next.push_back(c.other);
        }
      }
    for (const std::int32_t n : next) {
      VertexData& v = vertices[static_cast<std::size_t>(n)];
      sq::Vec3 sum;
      int count = 0;
      for (const Connection& c : v.connections) {
        const std::int32_t reached = reachedRing[static_cast<std::size_t>(c.other)];
        // Neighbours in the same ring are left out, so the result does not depend on the order of
        // `next`.
        if (reached == 0 || reached >= depth) continue;
        // Subtracting the rest offset leaves the neighbour's displacement minus this vertex's own.
        // If the one earlier neighbour is displaced by 0.1 and this vertex by 0, a share of 0.08
        // moves it by 0.008.
        sum += vertices[static_cast<std::size_t>(c.other)].current - v.current - c.initDistance;
        ++count;
      }
      if (count > 0) v.current += sum / static_cast<float>(count) * share;
    }
    std::swap(ring, next);
  }
}

void Squeezer::UpdateToInit(float dt) {
  // Pressed vertices are pulled back too, so a held press settles short of its target: with speeds
  // 5 and 1 at dt 0.02, at about 0.83 of it.
  const float share = sq::Clamp01(returnSpeed * dt);
  for (VertexData& v : vertices) v.current += (v.init - v.current) * share;
}

void Squeezer::UpdateMaxDistance() {
  const float limit2 = maxMoveDistance * maxMoveDistance;
  for (VertexData& v : vertices) {
    const sq::Vec3 o = v.current - v.init;
    const float d2 = o.SqrMagnitude();
    // The offset keeps its direction and is shortened to the limit: 0.5 becomes 0.4 at the
    // default. Passing the test means d2 is above 0, so the division is defined.
    if (d2 > limit2) v.current = v.init + o / std::sqrt(d2) * maxMoveDistance;
  }
}

void Squeezer::UpdateVertices() {
  if (!mesh) return;
  std::vector<sq::Vec3> positions;
  positions.reserve(vertices.size());
  for (const VertexData& v : vertices) positions.push_back(v.current);
  mesh->SetVertices(std::move(positions));
  mesh->RecalculateBounds();
  // Normals depend on the new positions, so they are recomputed after SetVertices and before they
  // are copied for the next frame's facing test.
  mesh->RecalculateNormals();
  if (mesh->Uvs().size() == mesh->VertexCount()) mesh->RecalculateTangents();
  normals = mesh->Normals();
}

// ---- Marks ---------------------------------------------------------------------------------

void Squeezer::DrawDecals() const {
  DecalDrawer* drawer = decalDrawer.Get();
  if (!drawer) return;
  for (const auto& d : decals) drawer->DrawDecal(d->position, CreateTransitionMatrix(d->normal), d->power);
}

void Squeezer::AddDecal(std::shared_ptr<const Decal> decal) {
  if (!decal) return;
  const sq::Transform& t = GetTransform();
  auto record = std::make_shared<DecalData>();
  record->position = t.InverseTransformPoint(decal->position);
  record->normal = t.InverseTransformVector(decal->normal);
  // Moved last, because the lines above still read `decal`.
  record->decal = std::move(decal);
  // The first step runs now and lists the record; the handle stays empty if it already ended.
  const sq::RoutineHandle handle = StartRoutine(FadeIn(record));
  if (handle) record->fadeIn = handle;
}

sq::Routine Squeezer::FadeIn(std::shared_ptr<DecalData> record) {
  decals.push_back(record);
  float timer = decalAppearTime;
  while (timer > 0.0f) {
    // With decalAppearTime 0.5 and full alpha 1, power is 0 on the first step and 0.5 after a
    // quarter of a second. A time of 0 skips the loop and its division.
    record->power = sq::Lerp(0.0f, decalMaxAlpha, 1.0f - timer / decalAppearTime);
    timer -= GetWorld().Time().DeltaTime();
    co_await sq::NextFrame{};
  }
  record->power = decalMaxAlpha;
  record->fadeIn = {};
}

void Squeezer::RemoveDecal(const std::shared_ptr<const Decal>& decal) {
  const auto it = std::find_if(decals.begin(), decals.end(),
                               [&decal](const auto& d) { return d->decal == decal; });
  if (it == decals.end()) return;
  // The routine gets its own shared pointer to the record, so it stays valid when the list
  // changes. The mark remains listed, and drawn, until the fade ends.
  StartRoutine(FadeOut(*it));
}

sq::Routine Squeezer::FadeOut(std::shared_ptr<DecalData> record) {
  // A fade-in still running would keep writing power against this fade.
  if (record->fadeIn) {
    StopRoutine(record->fadeIn);
    record->fadeIn = {};
  }
  // Starts from the alpha already reached, so a mark removed early does not jump. At power 0.5 of
  // 1 with a time of 0.5, the timer starts at 0.25 and the first step gives 0.5 again.
  float timer = record->power / decalMaxAlpha * decalDisappearTime;
  while (timer > 0.0f) {
    record->power = sq::Lerp(decalMaxAlpha, 0.0f, 1.0f - timer / decalDisappearTime);
    timer -= GetWorld().Time().DeltaTime();
    co_await sq::NextFrame{};
  }
  std::erase(decals, record);
}

// ---- Sound ---------------------------------------------------------------------------------

void Squeezer::AddSoundAtScreenPosition(sq::Vec2 screenPosition) {
  const sq::Template* sound = soundPrefab.Get();
  if (!sound) return;
  const float width = PanScreenWidth(GetWorld(), sq::Camera::Main(GetScene()));
  PlaySoundCopy(GetScene(), *sound, StereoPanAt(screenPosition.x, width, soundStereoPower));
}

}  // namespace Squeezer
