#pragma once
// Squeezer: the single-threaded soft-toy deformer. It owns a private copy of its object's mesh
// and, every frame, pushes the vertices under the frame's presses towards a dent read from a
// pressure texture, spreads the press over the surrounding surface, pulls every vertex back
// towards its rest position, limits how far a vertex may stray, and writes the result into the
// mesh. It also keeps the squeeze marks with their fades (drawn every frame through the
// DecalDrawer) and plays squeeze sounds panned by a touch's screen position.
//
// Moments in the frame:
// - OnStart (before the first frame): the build — the pressure grid from the texture, the mesh
//   copy, the mark size given to the drawer, one vertex record a mesh vertex with its
//   neighbours.
// - OnUpdate: the per-frame step — UpdatePressurePoints, the neighbour relaxation
//   (UpdateToVertecies, seeded by the vertices the presses moved), UpdateToInit,
//   UpdateMaxDistance, UpdateVertices — then the marks are handed to the drawer.
// - AddPressure between frames (or in an earlier OnUpdate of the same frame): the presses are
//   consumed by the next per-frame step, in call order, at most four of them.
// - The fade routines of the marks run at the routines point of each frame.
//
// Positions and the settings' distances are in the object space of the component's object.
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "math/math.h"

class DecalDrawer;

namespace Squeezer {

class Squeezer : public sq::Component {
 public:
  struct Connection {
    std::int32_t other = 0;  // the neighbour's vertex index
    sq::Vec3 initDistance;   // rest offset to the neighbour: its init minus this vertex's init
  };

  struct VertexData {
    std::int32_t index = 0;  // the vertex's index in the mesh
    sq::Vec3 init;           // rest position, object space
    sq::Vec3 current;        // deformed position, object space
    std::vector<Connection> connections;
  };

  // One recorded press.
  struct PressureData {
    sq::Vec3 worldPressureDirection;  // as passed to AddPressure
    sq::Vec3 worldPressurePoint;      // as passed to AddPressure
    sq::Vec3 localPressureDirection;  // object space, rotation only, not normalised
    sq::Mat4 toPointSpace;            // object space -> pressure-point space (a rotation)
    sq::Mat4 toObjectSpace;           // its transpose
    sq::Vec3 pointPressurePointSpace;  // the pressed point in pressure-point space
  };

  // A squeeze mark as the caller makes it; the record is found again by its address.
  struct Decal {
    sq::Vec3 position;  // world space
    sq::Vec3 normal;    // world space
  };

  struct DecalData {
    std::shared_ptr<const Decal> decal;
    sq::Vec3 position;  // object space (a point)
    sq::Vec3 normal;    // object space (a vector: rotation and scale)
    float power = 0.0f;  // 0 to decalMaxAlpha
    sq::RoutineHandle fadeIn;  // empty when no fade-in runs
  };

  static constexpr int maxPressures = 4;

  // ---- Settings, with the defaults of the constructor. The editor hint of each is quoted.
  // Touch
  float pressureSpeed = 5.0f;   // "Speed to move to target pressure localPosition. Calculated by pressure curve"
  float returnSpeed = 1.0f;     // "Speed to move to original localPosition"
  float pressureRadius = 0.2f;  // "More radius more hole size"; above 0
  float pressureDeep = 0.4f;    // "More pressureDeep more deeper is the hole"
  float maxMoveDistance = 0.4f;  // "This max distance index can move from original localPosition"
  float toNeighborVertexElasity = 4.0f;  // "Speed to move to neighbor index. For emulate surface tension"
  sq::AssetRef<sq::Texture> pressureTexture;  // the dent: red 0.5 is the rest depth
  // Decal
  sq::Ref<DecalDrawer> decalDrawer;
  float decalMaxAlpha = 1.0f;       // "1 - not transparent. 0 - full transparent"
  float decalSizeMult = 1.0f;       // "pressure radius + decalSizeMult = real decal size" (the
                                    // size is the product)
  float decalAppearTime = 0.5f;     // "Time to increase decal alpha from 0 to decalMaxAlpha"
  float decalDisappearTime = 0.5f;  // "Time to decrease decal alpha from decalMaxAlpha to 0"
  // Sound
  sq::AssetRef<sq::Template> soundPrefab;  // an audio source holding one clip
  float soundStereoPower = 1.0f;  // "more value more sound power in left or right chanel"

  // ---- Operations.
  // Records one press for the next per-frame step: `worldNormal` is the direction the surface
  // is pressed in, pointing into the toy. A fifth press before the step is dropped.
  void AddPressure(sq::Vec3 worldPressurePoint, sq::Vec3 worldNormal);
  // Adds a mark record that fades in from 0 to decalMaxAlpha over decalAppearTime.
  void AddDecal(std::shared_ptr<const Decal> decal);
  // Fades out, then drops, the record made from this very Decal; nothing when there is none.
  void RemoveDecal(const std::shared_ptr<const Decal>& decal);
  // Plays one copy of soundPrefab panned by screen x (pixels from the left edge).
  void AddSoundAtScreenPosition(sq::Vec2 screenPosition);

  // The vertices `index` shares a triangle with, each once, in the order of the first triangle
  // (in the mesh's index list) that names them. Walks the whole index list.
  std::vector<std::int32_t> GetNeighbors(int index) const;
  // The same lists for every vertex of `triangles` at once, in one walk of the list.
  static std::vector<std::vector<std::int32_t>> AllNeighbors(std::span<const std::uint32_t> triangles,
                                                             std::size_t vertexCount);
  // Rows (t, 0), (b, 0), (d, 0), (0, 0, 0, 1): d the unit direction, t and b unit vectors
  // perpendicular to it and to each other, depending only on d.
  static sq::Mat4 CreateTransitionMatrix(sq::Vec3 direction);
  // A + (B - A) × t, with t not clamped.
  static float LerpWithoutClamp(float A, float B, float t) { return A + (B - A) * t; }

  // ---- State, for tools and tests.
  const std::vector<VertexData>& Vertices() const { return vertices; }
  const std::vector<sq::Vec3>& Normals() const { return normals; }
  const std::shared_ptr<sq::Mesh>& GetMesh() const { return mesh; }
  // pressurePower[x, y]; x below width, y below height.
  float PressurePower(int x, int y) const {
    return pressurePower[static_cast<std::size_t>(x * pressurePowerLenght[1] + y)];
  }
  std::array<std::int32_t, 2> PressurePowerLenght() const { return pressurePowerLenght; }
  int PressureIndex() const { return pressureIndex; }
  const std::vector<std::shared_ptr<DecalData>>& Decals() const { return decals; }

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void BuildPressureGrid();
  void BuildVertices();
  void UpdatePressurePoints(float dt);
  void UpdateToVertecies(float dt);
  void UpdateToInit(float dt);
  void UpdateMaxDistance();
  void UpdateVertices();
  void DrawDecals() const;
  // The grid cell for an offset across the press direction (clamped into the grid).
  float PressureAt(float ox, float oy) const;
  sq::Routine FadeIn(std::shared_ptr<DecalData> record);
  sq::Routine FadeOut(std::shared_ptr<DecalData> record);

  std::shared_ptr<sq::Mesh> mesh;
  std::vector<VertexData> vertices;
  std::vector<sq::Vec3> normals;
  std::vector<float> pressurePower;  // column-major: [x * height + y]
  std::array<std::int32_t, 2> pressurePowerLenght{0, 0};
  std::array<PressureData, maxPressures> pressures{};
  int pressureIndex = 0;
  std::vector<std::shared_ptr<DecalData>> decals;
  // The neighbour relaxation: the vertices a press moved this frame, and per vertex the ring
  // (counted from 1) that reached it in this frame's pass, 0 while unreached.
  std::vector<std::int32_t> startVertecies;
  std::vector<std::int32_t> reachedRing;
};

}  // namespace Squeezer
