#pragma once
// The rate button of the home and gallery screens: opens the rating prompt at once unless the
// prompt this screen opened is still open. Each screen keeps its own flag.

#include "engine/scene/scene.h"
#include "packages/rating/rate_game.h"

namespace Main::Scripts::UI {

// Sets `isRateShown` and opens the prompt; its close sets the flag back, unless `owner` is gone
// by then. Does nothing while `isRateShown` is set.
void OpenRatePrompt(const sq::Component& owner, bool& isRateShown, sq::rating::RateGame& rateGame);

}  // namespace Main::Scripts::UI
