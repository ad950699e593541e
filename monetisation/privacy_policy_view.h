#pragma once
// PrivacyPolicyView: the overlay that asks the player once to accept the privacy policy. A tick
// box enables the accept button; a button reveals the full policy text. Accepting stores the
// acceptance, then the overlay shrinks and fades away over fadeTime and the bottom banner is
// asked for again at the same moment. When the policy was accepted in an earlier run the
// overlay removes itself as soon as it is made.

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "monetisation/advertisement_controller.h"
#include "monetisation/async_processor.h"
#include "monetisation/privacy_policy_controller.h"
#include "packages/di/container.h"

class PrivacyPolicyView final : public sq::Component, public sq::di::Injectable<PrivacyPolicyView> {
 public:
  void Construct(PrivacyPolicyController& privacyPolicyController,
                 AdvertisementController& advertisementController, AsyncProcessor& asyncProcessor);

 private:
  friend struct MonetisationFields;
  void OnAcceptToggleValueChanged(bool newValue);
  void OnAcceptBtnClick();
  void OnPrivacyBtnClick();
  void Close();

  float fadeTime = 1.0f;
  sq::Ref<sq::CanvasGroup> canvasGroup;
  sq::Ref<sq::Toggle> acceptToggle;
  sq::Ref<sq::Button> acceptBtn;
  sq::Ref<sq::Button> privacyBtn;
  sq::Ref<sq::SceneObject> textContainer;
  PrivacyPolicyController* privacyPolicyController = nullptr;
  AdvertisementController* advertisementController = nullptr;
  AsyncProcessor* asyncProcessor = nullptr;
};
