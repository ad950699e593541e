#pragma once
// OnPreviewItemClickSignal: the app's one signal, fired on the container's signal bus when the
// player takes the toy of the new-toy screen by tapping its preview. The soft-toy flow hears it
// and opens the game screen with ItemSettings().

#include "shell/settings/game_item_settings.h"

namespace Main::Scripts {

class OnPreviewItemClickSignal {
 public:
  explicit OnPreviewItemClickSignal(Settings::GameItemSettings* itemSettings)
      : itemSettings(itemSettings) {}

  Settings::GameItemSettings* ItemSettings() const { return itemSettings; }

 private:
  Settings::GameItemSettings* itemSettings;
};

}  // namespace Main::Scripts
