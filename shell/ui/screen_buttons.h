#pragma once
// Attaching a screen's required buttons to its handlers.

#include <functional>
#include <string_view>

#include "engine/log/log.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/controls.h"

namespace Main::Scripts::UI {

// Adds `handler` to the button's clicks; a required button that is missing is logged as an
// error naming the screen and the field, and left out.
inline void AttachButton(const sq::Component& screen, const sq::Ref<sq::Button>& button,
                         std::string_view field, std::function<void()> handler) {
  if (!button) {
    sq::Log::Error("{0}: the button '{1}' is missing", screen.Object().Name(), field);
    return;
  }
  button->onClick.AddListener(std::move(handler));
}

}  // namespace Main::Scripts::UI
