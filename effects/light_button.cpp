/*
 * Carries one flag, isLightOn, out to the toy's material, the button picture and the shared scene
 * effects. A click flips the flag and passes it to SetLight. Destruction passes false without
 * changing the flag, so only the background and bloom are reset.
 */
#include "effects/light_button.h"

#include "effects/mediator.h"
#include "engine/ui/graphic.h"

namespace {
constexpr const char* kUseEmission = "_UseEmission";
}

void LightButton::OnCreate() {
  if (sq::Button* b = button.Get()) {
    subscription_ = b->onClick.AddListener([this] { ButtonOnClick(); });
    // The button subscribed to is remembered because `button` is public and may point elsewhere by
    // the time OnDestroy removes the listener.
    subscribed_ = b;
  }
  if (sq::MeshRenderer* r = squeezerRenderer.Get())
    if (auto material = r->InstanceMaterial()) isLightOn = material->GetFloat(kUseEmission) == 1.0f;
  ShowSprite();
}

void LightButton::OnDestroy() {
  if (sq::Button* b = subscribed_.Get()) b->onClick.RemoveListener(subscription_);
  SetLight(false);
}

void LightButton::ButtonOnClick() {
  isLightOn = !isLightOn;
  SetLight(isLightOn);
}

// The toy and the picture follow isLightOn, the shared background and bloom follow `value`.
void LightButton::SetLight(bool value) {
  if (sq::MeshRenderer* r = squeezerRenderer.Get())
    if (auto material = r->InstanceMaterial())
      material->SetFloat(kUseEmission, isLightOn ? 1.0f : 0.0f);
  ShowSprite();

  const Mediator* mediator = Mediator::Instance();
  if (!mediator) return;
  MainCamera* mainCamera = mediator->MainCamera();
  BloomController* bloom = mainCamera ? mainCamera->BloomController() : nullptr;
  BackgroundController* background = mediator->BackgroundController();
  if (bloom) bloom->SetBloomSettings(bloomSettings);
  if (value) {
    if (background) background->ToDark();
    if (bloom) bloom->Enable();
  } else {
    if (background) background->ToLight();
    if (bloom) bloom->Disable();
  }
}

void LightButton::ShowSprite() {
  sq::Button* b = button.Get();
  // The cast gives null when the target graphic is not an image, and the picture is then left
  // alone.
  if (auto* image = b ? dynamic_cast<sq::UiImage*>(b->TargetGraphic()) : nullptr)
    image->SetSprite(isLightOn ? onSprite : offSprite);
}
