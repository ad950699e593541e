#pragma once
// TouchController: routes the screen touches of each frame to one toy's deformer.
//
// Every frame (OnUpdate), each current touch, in the platform's touch order, is looked up with a
// physics ray through its screen point from `camera` (the scene's main camera when the field is
// unset, or the camera named is gone): a touch that begins over its own
// toy presses it (StartTouch), a touch that moves over it drags it (UpdateTouch), and a touch
// that ends, is cancelled or moves off it releases it (StopTouch). Only the began phase starts a
// press, so a touch that slides onto the toy never presses it; a stationary touch sends nothing.
// Touches over another object that carries a deformer are that toy's business, not this one's.
// A UI graphic that catches the pointer in front of the toy (a panel's background, a button)
// hides it: a touch that begins there never presses the toy, one that slides onto it releases.
//
// The mouse is routed as finger 3: the engine's Input reports a held left button as the touch
// with finger id 3 (press as began, drag as moved, release as ended), so it goes through the
// same path as a screen touch. `routeMouse` false leaves it out (screen touches alone).
//
// The router keeps no state of its own: the toy's finger slots are the only record of which
// fingers press. Main thread only.

#include <optional>
#include <utility>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "math/math.h"

namespace Squeezer {
class SqueezerOpt;
}

// What a physics ray from `camera` through a screen point (pixels, y from the bottom) hits
// first; empty without a camera or a hit.
std::optional<sq::RaycastHit> HitUnderScreenPoint(const sq::Scene& scene, const sq::Camera* camera,
                                                  sq::Vec2 screenPosition);

class TouchController : public sq::Component {
 public:
  // What lies under a screen point (pixels, y from the bottom) seen from the router's camera:
  // the deformer on the hit collider's object or its nearest ancestor (or null), and the hit
  // (empty when nothing was hit: no camera, no collider, null collider, or a UI graphic that
  // catches the pointer lies in front).
  std::pair<Squeezer::SqueezerOpt*, sq::RaycastHit> GetHit(sq::Vec2 screenPosition) const;

  // Set-up in code (templates set the same fields from their JSON).
  void SetSqueezer(Squeezer::SqueezerOpt* toy) { squeezer = toy; }
  Squeezer::SqueezerOpt* Squeezer() const { return squeezer.Get(); }
  void SetCamera(sq::Camera* cam) { camera = cam; }
  void SetRouteMouse(bool route) { routeMouse = route; }
  // The mouse's touch record: empty with finger id 3 from the start, then the mouse's touch of
  // the last frame in which it was routed.
  const sq::Touch& MouseTouch() const { return mouseTouch; }

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  friend struct TouchControllerFields;

  // `camera`, else the scene's main camera; null without either.
  const sq::Camera* RayCamera() const;
  void UpdateTouch(const sq::Touch& touch);
  void TouchBegan(const sq::Touch& touch);
  void TouchHold(const sq::Touch& touch);
  void TouchEnded(const sq::Touch& touch);

  sq::Ref<sq::Camera> camera;
  sq::Ref<Squeezer::SqueezerOpt> squeezer;
  sq::Touch mouseTouch;
  bool routeMouse = true;
};
