#pragma once
// BackgroundController: a full-screen background canvas showing one of two colours, drawn by
// the main camera behind the scene. The container calls Construct once when it makes the
// background, before OnCreate.

#include "effects/main_camera.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "math/math.h"
#include "packages/di/container.h"

class BackgroundController : public sq::Component, public sq::di::Injectable<BackgroundController> {
 public:
  sq::Ref<sq::Canvas> canvas;
  // The full-screen image whose colour is the background colour.
  sq::Ref<sq::UiImage> image;
  // The colour with the light off, and with it on.
  sq::Color4 lightColor = sq::Color4::White();
  sq::Color4 darkColor = sq::Color4::Black();

  // Makes the canvas drawn by the main camera.
  void Construct(MainCamera& mainCamera);
  void ToDark();
  void ToLight();

 private:
  void Show(sq::Color4 color);
};
