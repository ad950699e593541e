/*
 * Recolours a single image to switch between dark and light; an unset canvas or image turns the
 * call into a no-op.
 */
#include "effects/background_controller.h"

void BackgroundController::Construct(MainCamera& mainCamera) {
  if (sq::Canvas* c = canvas.Get()) c->worldCamera = mainCamera.Camera();
}

void BackgroundController::ToDark() {
  Show(darkColor);
}

void BackgroundController::ToLight() {
  Show(lightColor);
}

void BackgroundController::Show(sq::Color4 color) {
  if (sq::UiImage* i = image.Get()) i->color = color;
}
