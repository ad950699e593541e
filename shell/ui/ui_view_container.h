#pragma once
// UIViewContainer: marks the root of the full-screen UI. Every screen and consent prompt is made
// as a child of its object; among siblings a later one is drawn in front.

#include "engine/scene/scene.h"

namespace Main::Scripts::UI {

class UIViewContainer final : public sq::Component {};

}  // namespace Main::Scripts::UI
