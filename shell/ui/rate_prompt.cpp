/*
 * Opens the rating prompt, one at a time per flag.
 */
#include "shell/ui/rate_prompt.h"

#include <memory>

namespace Main::Scripts::UI {

void OpenRatePrompt(const sq::Component& owner, bool& isRateShown, sq::rating::RateGame& rateGame) {
  if (isRateShown) return;
  // Set before ShowNow, so a close reported during that very call still leaves the flag false.
  isRateShown = true;
  const std::weak_ptr<const int> life = owner.Life();
  bool* flag = &isRateShown;
  // The flag belongs to the screen, so it is written only while the owner's life token lasts.
  rateGame.ShowNow([life, flag] {
    if (!life.expired()) *flag = false;
  });
}

}  // namespace Main::Scripts::UI
