#pragma once
// PressMarkers: the debug view of where fingers press. While shown (M flips it), every frame it
// hands the VertexDrawer one marker for each finger that holds a soft toy of the scene, at the
// finger's point on the toy, facing the main camera, `size` world units across. Hidden, the
// drawer is switched off.

#include "effects/vertex_drawer.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"

class PressMarkers : public sq::Component {
 public:
  sq::Ref<VertexDrawer> drawer;
  float size = 0.08f;
  bool shown = false;

 protected:
  void OnUpdate() override;
};
