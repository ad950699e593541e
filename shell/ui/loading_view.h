#pragma once
// LoadingView: the cover the ad pacer shows while it waits for an interstitial. Shown and
// hidden by the ad pacer only.

#include "shell/ui/menu_item.h"

namespace Main::Scripts::UI {

class LoadingView final : public MenuItem {};

}  // namespace Main::Scripts::UI
