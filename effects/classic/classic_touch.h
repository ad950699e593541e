#pragma once
// ClassicTouchController: routes the screen touches of each frame to one classic Squeezer.
//
// Every frame (OnUpdate), each current touch is looked up with a physics ray from the main
// camera through its screen point. A touch that begins over its own toy starts a press there: a
// squeeze mark where it came down and a squeeze sound panned by its screen position. While the
// finger stays over the toy (moved or stationary) the router presses the point under it once a
// frame, along the camera's forward direction. Lifting the finger, a cancelled touch or a move
// off the toy ends the press and lets its mark fade out; a touch that slides onto the toy never
// presses it. The mouse is finger 3, as on the soft toys; `routeMouse` false leaves it out.
//
// At most four presses reach the toy in one frame (the deformer drops the rest). Main thread
// only.

#include <memory>
#include <vector>

#include "effects/classic/squeezer.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"

class ClassicTouchController : public sq::Component {
 public:
  // One finger pressing the toy, and the mark it left.
  struct Press {
    std::int32_t fingerId = 0;
    std::shared_ptr<const Squeezer::Squeezer::Decal> decal;
  };

  void SetSqueezer(Squeezer::Squeezer* toy) { squeezer = toy; }
  void SetCamera(sq::Camera* cam) { camera = cam; }
  void SetRouteMouse(bool route) { routeMouse = route; }
  const std::vector<Press>& Presses() const { return presses_; }

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  friend struct ClassicTouchControllerFields;

  // World forward direction of `camera` (the main camera when unset; +z without one).
  sq::Vec3 PressDirection() const;
  void Route(const sq::Touch& touch);
  void Release(std::int32_t fingerId);

  sq::Ref<sq::Camera> camera;
  sq::Ref<Squeezer::Squeezer> squeezer;
  bool routeMouse = true;
  std::vector<Press> presses_;
};
