#pragma once
// LightButton: a UI button that switches a toy's light. On, the toy's own material emits
// ("_UseEmission" 1), the background turns dark and the main camera blooms; off, the emission
// stops, the background turns light and the bloom is switched off.
//
// Created, it reads the state from the material ("_UseEmission" exactly 1 is on) and shows the
// matching sprite, leaving the background and bloom alone. Each click flips the state and sets
// the light. Destroyed, it returns the background to light and switches the bloom off, leaving
// the toy's emission and the button picture as they were. The background and bloom are reached
// through Mediator::Instance(); without one, a click switches only the toy and the picture.
// Main thread only.

#include <memory>

#include "effects/bloom_controller.h"
#include "engine/event/event.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/controls.h"

class LightButton : public sq::Component {
 public:
  sq::Ref<sq::MeshRenderer> squeezerRenderer;
  // Its target graphic, an image, shows the state.
  sq::Ref<sq::Button> button;
  std::shared_ptr<const sq::Texture> onSprite;
  std::shared_ptr<const sq::Texture> offSprite;
  BloomController::BloomSettings bloomSettings;
  bool isLightOn = false;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void ButtonOnClick();
  void SetLight(bool value);
  void ShowSprite();

  sq::Ref<sq::Button> subscribed_;
  sq::SubscriptionId subscription_{};
};
