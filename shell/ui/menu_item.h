#pragma once
// IMenuItem: what every screen offers the screen flows. A screen reports its own showing and
// hiding; it never knows the other screens. MenuItem implements the contract for a screen whose
// visibility is the activation of its own scene object. Main thread only.

#include "engine/assets/traced.h"
#include "engine/event/event.h"
#include "engine/scene/scene.h"

namespace Main::Scripts::UI {

class IMenuItem {
 public:
  virtual ~IMenuItem() = default;

  // Raised after the screen became visible, and after it became invisible; only on a real change.
  sq::Event<> onShown;
  sq::Event<> onHided;

  virtual void Show() = 0;
  virtual void Hide() = 0;
};

// A screen on the root object of its template: Show activates the object and raises onShown,
// Hide deactivates it and raises onHided, each doing nothing when the object already is so.
class MenuItem : public sq::Component, public IMenuItem {
 public:
  void Show() override {
    if (Object().ActiveInHierarchy()) return;
    Object().SetActive(true);
    if (auto* t = sq::trace::Current()) t->Write("shown", sq::TracedComponent(*this));
    onShown.Raise();
  }
  void Hide() override {
    if (!Object().ActiveInHierarchy()) return;
    Object().SetActive(false);
    if (auto* t = sq::trace::Current()) t->Write("hidden", sq::TracedComponent(*this));
    onHided.Raise();
  }
};

}  // namespace Main::Scripts::UI
