#pragma once
// VertexDrawer: a marker mesh drawn at every point handed to it during a frame, for that frame
// only, plus one base draw of the same mesh every frame (and one before the first frame).
//
// Every draw is an immediate draw of `mesh` with the identity matrix on the layer its object had
// when the component was created; the marker shader places, turns and scales the mesh itself
// from "_Position" (world point, w 0), "_Normal" (world direction, w 0) and "_DecalSize" (world
// units). Markers are drawn in the order they were added, at the end of the frame's routines
// (markers added after that are drawn in the next frame). Main thread only.

#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene.h"
#include "math/math.h"

class VertexDrawer : public sq::Component {
 public:
  class VertexDrawData {
   public:
    VertexDrawData(sq::Vec3 position, sq::Vec3 normal, std::shared_ptr<sq::Material> material)
        : position(position), normal(normal), material(std::move(material)) {}
    sq::Vec3 position;
    sq::Vec3 normal;
    std::shared_ptr<sq::Material> material;  // this marker's own copy of `mat`
  };

  std::shared_ptr<sq::Material> initMaterial;  // the base draw; none: no base draw
  std::shared_ptr<sq::Material> mat;           // copied for every marker
  std::shared_ptr<sq::Mesh> mesh;

  // Queues a marker for the next draw, with a copy of `mat` as it is now.
  void AddPressure(sq::Vec3 position, sq::Vec3 normal);
  // "_DecalSize" of `mat`: markers added from now on carry it.
  void SetSize(float size);

  int Layer() const { return layer; }
  const std::vector<VertexDrawData>& Queued() const { return vertexData; }

  // The frame's draws: the base draw, then the queued markers; empties the queue. Runs by itself
  // once a frame; callable directly by tools.
  void Draw();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;

 private:
  void DrawBase() const;

  int layer = 0;
  std::vector<VertexDrawData> vertexData;
  std::uint64_t hook_ = 0;
};
