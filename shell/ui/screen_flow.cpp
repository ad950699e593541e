/*
 * Runs a screen change as a chain of callbacks: fade, optional ad step, swap, unfade.
 */
#include "shell/ui/screen_flow.h"

namespace Main::Scripts::UI {

void ScreenFlow::Start(LoadingView& loadingView) {
  fadeView.Object().SetAsLastSibling();
  loadingView.Object().SetAsLastSibling();
  advertisementController.ShowBanner();
}

void ScreenFlow::Change(AdStep ad, Settings::GameItemSettings* item, IMenuItem& from,
                        IMenuItem& to) {
  ShowFadeEffect([this, ad, item, &from, &to] {
    // May run in a later frame, after Change has returned, so it holds the screens themselves by
    // reference and the item by pointer; all of them must outlive the chain.
    auto swap = [this, item, &from, &to] {
      if (item) itemsManager.SelectItem(item);
      from.Hide();
      to.Show();
      ShowUnfadeEffect(nullptr);
    };
    if (ad)
      (advertisementController.*ad)(swap);
    else
      swap();
  });
}

}  // namespace Main::Scripts::UI
