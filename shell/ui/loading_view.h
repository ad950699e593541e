#pragma once
// LoadingView: the cover the ad pacer shows while it waits for an interstitial. Shown and
// hidden by the ad pacer only.

#include "shell/ui/menu_item.h"

namespace Main::Scripts::UI {

class LoadingView final : public MenuItem {
 public:
  void Show() override {
    if (!Object().ActiveInHierarchy()) Trace("Show");
    MenuItem::Show();
  }
  void Hide() override {
    if (Object().ActiveInHierarchy()) Trace("Hide");
    MenuItem::Hide();
  }

 private:
  static void Trace(const char* op) {
    if (auto* t = sq::trace::Current()) t->Write("loading", {{"op", op}});
  }
};

}  // namespace Main::Scripts::UI
