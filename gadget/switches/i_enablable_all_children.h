#pragma once
// IEnablableAllChildren: enables or disables, as one, every IEnablable on its own object and on
// the descendants that are active when it is created (in hierarchy order, its own object first;
// itself left out). The list is fixed then: a child activated later stays outside it. A nested
// group is in the list like any other enablable, so what lies below it gets each call twice.
// Main thread only.

#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "gadget/controls/wiring.h"
#include "gadget/switches/i_enablable.h"

class IEnablableAllChildren final : public sq::Component,
                                    public Main::Scripts::IEnablable::IEnablable,
                                    public gadget::Wired {
 public:
  void Enable() override;
  void Disable() override;
  // The gathered enablables still there, in list order.
  std::vector<Main::Scripts::IEnablable::IEnablable*> Enablables() const;
  void AppendCalls(bool on, std::vector<gadget::WiringCall>& out) const override;

 protected:
  void OnCreate() override;

 private:
  struct Gathered {
    sq::Ref<sq::Component> component;  // reads empty once a child is destroyed
    Main::Scripts::IEnablable::IEnablable* enablable;
  };
  std::vector<Gathered> enablables;
};
