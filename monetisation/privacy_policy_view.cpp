/*
 * Drives the overlay from injection to removal. Construct hides the banner and wires the controls,
 * the toggle gates the accept button, and a valid accept stores the answer and calls Close. The
 * handlers use the pointers that Construct sets, so it must run before them.
 */
#include "monetisation/privacy_policy_view.h"

#include "engine/trace/trace.h"
#include "packages/tween/tween.h"

void PrivacyPolicyView::Construct(PrivacyPolicyController& privacyPolicyController,
                                  AdvertisementController& advertisementController,
                                  AsyncProcessor& asyncProcessor) {
  this->privacyPolicyController = &privacyPolicyController;
  this->advertisementController = &advertisementController;
  this->asyncProcessor = &asyncProcessor;
  if (auto* t = sq::trace::Current())
    t->Write("config", {{"what", "PrivacyPolicyView"},
                        {"values", {{"fadeTime", sq::trace::Decimal(fadeTime)}}}});
  // The object goes at the end of the frame; the steps below still run.
  if (privacyPolicyController.WasAccepted()) GetScene().Destroy(Object());
  advertisementController.HideBanner();
  if (textContainer) textContainer->SetActive(false);
  if (acceptToggle)
    acceptToggle->onValueChanged.AddListener([this](bool on) { OnAcceptToggleValueChanged(on); });
  if (acceptBtn) acceptBtn->onClick.AddListener([this] { OnAcceptBtnClick(); });
  if (privacyBtn) privacyBtn->onClick.AddListener([this] { OnPrivacyBtnClick(); });
}

void PrivacyPolicyView::OnAcceptToggleValueChanged(bool newValue) {
  if (acceptBtn) acceptBtn->SetInteractable(newValue);
}

void PrivacyPolicyView::OnAcceptBtnClick() {
  // Checked again because the button's state follows the toggle only when the toggle changes, so
  // its initial state is whatever the scene gave it. With no toggle assigned, accepting does
  // nothing.
  if (!acceptToggle || !acceptToggle->IsOn()) return;
  // Stored before the animation starts, so quitting during the fade does not lose the acceptance.
  privacyPolicyController->Accept();
  Close();
}

void PrivacyPolicyView::OnPrivacyBtnClick() {
  if (textContainer) textContainer->SetActive(true);
  if (privacyBtn) privacyBtn->Object().SetActive(false);
}

void PrivacyPolicyView::Close() {
  if (canvasGroup) {
    // Stops further clicks while the overlay fades.
    canvasGroup->interactable = false;
    sq::tween::Fade(*canvasGroup, 0.0f, fadeTime);
  }
  sq::tween::Scale(GetTransform(), 0.0f, fadeTime);
  GetScene().Destroy(Object(), fadeTime);
  // The pointer is copied so that the delayed action does not capture `this`: the overlay is
  // destroyed after the same fadeTime.
  AdvertisementController* ads = advertisementController;
  asyncProcessor->DoWithDelay([ads] { ads->ShowBanner(); }, fadeTime);
}
