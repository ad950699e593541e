/*
 * Wires the home screen's buttons to their actions, with Construct supplying the link controller
 * and rating object that the handlers use later.
 */
#include "shell/ui/home_view.h"

#include "engine/app/app_services.h"
#include "engine/log/log.h"
#include "shell/ui/rate_prompt.h"
#include "shell/ui/screen_buttons.h"

namespace Main::Scripts::UI {

void HomeView::Construct(LinkController& links, sq::rating::RateGame& rate) {
  // Both pointers are set before any button is attached, because the handlers dereference them
  // without a null check.
  linkController = &links;
  rateGame = &rate;
  AttachButton(*this, playBtn, "playBtn", [this] { OnPlayBtnClick(); });
  AttachButton(*this, moreAppBtn, "moreAppBtn", [this] { OnMoreAppBtnClick(); });
  AttachButton(*this, rateAppBtn, "rateAppBtn", [this] { OnRateBtnClick(); });
  AttachButton(*this, exitBtn, "exitBtn", [this] { OnExitBtnClick(); });
  // Attached directly rather than through AttachButton, since an absent privacy button is allowed
  // and needs no log entry.
  if (privacyBtn) privacyBtn->onClick.AddListener([this] { OnPrivacyClick(); });
}

void HomeView::OnRateBtnClick() {
  OpenRatePrompt(*this, isRateShown, *rateGame);
}

void HomeView::OnExitBtnClick() {
  if (auto* services = GetWorld().Service<sq::AppServices>()) {
    services->Quit();
    return;
  }
  sq::Log::Error("{0}: there are no application services to quit with", Object().Name());
}

}  // namespace Main::Scripts::UI
