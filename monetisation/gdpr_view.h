#pragma once
// GdprView: the personalised-ads prompt. Its two buttons raise onSelected with the choice
// (true: ads may be personalised); it has no way to close without a choice. Destroy shrinks the
// prompt away over half a second and removes it.

#include "engine/event/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/controls.h"
#include "monetisation/view_factory.h"

class GdprView final : public sq::Component {
 public:
  class Factory;

  sq::Event<bool> onSelected;

  // Shrinks the prompt to nothing over 0.5 s and destroys its object then.
  void Destroy();

 protected:
  void OnStart() override;

 private:
  friend struct MonetisationFields;
  sq::Ref<sq::Button> personalBtn;
  sq::Ref<sq::Button> randomBtn;
};

class GdprView::Factory final : public ViewFactory<GdprView> {
 public:
  using InjectFields =
      sq::di::Fields<&Factory::gdprViewPrefab, &Factory::container, &Factory::uiViewContainer>;
};
