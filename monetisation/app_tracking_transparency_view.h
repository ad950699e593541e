#pragma once
// AppTrackingTransparencyView: the screen for platforms that ask through the system's tracking
// prompt. This build never opens it: nothing wires okBtn and nothing raises onSelected.
// AppTrackingTransparencyExample is an empty component that such screens' scenes carry.

#include "engine/event/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/controls.h"
#include "monetisation/view_factory.h"

class AppTrackingTransparencyView final : public sq::Component {
 public:
  class Factory;

  sq::Event<bool> onSelected;

 private:
  friend struct MonetisationFields;
  sq::Ref<sq::Button> okBtn;
};

class AppTrackingTransparencyView::Factory final : public ViewFactory<AppTrackingTransparencyView> {
 public:
  using InjectFields =
      sq::di::Fields<&Factory::gdprViewPrefab, &Factory::container, &Factory::uiViewContainer>;
};

class AppTrackingTransparencyExample final : public sq::Component {};
