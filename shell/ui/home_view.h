#pragma once
// HomeView: the home screen. Play is reported as onPlayBtnClick; the other buttons act on their
// own: more apps and privacy open their links, rate opens the rating prompt (once while it is
// open), exit asks the application to quit. The privacy button may be absent; the others are
// required (a missing one is logged and left out). The container calls Construct before
// OnCreate. Main thread only.

#include "engine/event/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/controls.h"
#include "packages/di/container.h"
#include "packages/rating/rate_game.h"
#include "shell/link_controller.h"
#include "shell/ui/menu_item.h"

namespace Main::Scripts::UI {

class HomeView final : public MenuItem, public sq::di::Injectable<HomeView> {
 public:
  sq::Ref<sq::Button> playBtn;
  sq::Ref<sq::Button> moreAppBtn;
  sq::Ref<sq::Button> rateAppBtn;
  sq::Ref<sq::Button> exitBtn;
  sq::Ref<sq::Button> privacyBtn;  // may be empty

  sq::Event<> onPlayBtnClick;

  // Keeps both and attaches the buttons: play, more apps, rate, exit, then privacy if present.
  void Construct(LinkController& linkController, sq::rating::RateGame& rateGame);

  // The rating prompt opened from this screen is still open.
  bool IsRateShown() const { return isRateShown; }

 private:
  void OnPlayBtnClick() { onPlayBtnClick.Raise(); }
  void OnMoreAppBtnClick() { linkController->OpenMoreAppLink(); }
  void OnRateBtnClick();
  void OnExitBtnClick();
  void OnPrivacyClick() { linkController->OpenPrivacy(); }

  LinkController* linkController = nullptr;
  sq::rating::RateGame* rateGame = nullptr;
  bool isRateShown = false;
};

}  // namespace Main::Scripts::UI
