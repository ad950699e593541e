#pragma once
// MainCamera: names the main camera of a scene and its BloomController, for the services that
// reach the camera through the container.

#include "effects/bloom_controller.h"
#include "engine/render/camera.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"

class MainCamera : public sq::Component {
 public:
  sq::Ref<sq::Camera> camera;
  sq::Ref<::BloomController> bloomController;

  // Null when unset or destroyed.
  sq::Camera* Camera() const { return camera.Get(); }
  ::BloomController* BloomController() const { return bloomController.Get(); }
};
