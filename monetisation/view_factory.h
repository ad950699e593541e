#pragma once
// ViewFactory<View>: makes a screen from its template under the view container, through the
// container so that the new screen receives its injections. The template is bound for the
// factory alone: `c.Bind<sq::Template>().FromInstance(t).WhenInjectedInto<GdprView::Factory>()`.
// A factory derives from it and lists the three fields as its InjectFields.

#include "engine/log/log.h"
#include "packages/di/container.h"
#include "shell/ui/ui_view_container.h"

template <typename View>
class ViewFactory {
 public:
  // A new screen, or null (with the reason logged) when the copy has no View.
  View* Create() {
    if (!gdprViewPrefab || !container) {
      sq::Log::Error("A screen factory has no template or no container to make its screen with");
      return nullptr;
    }
    return container->template InstantiateTemplateForComponent<View>(
        *gdprViewPrefab, uiViewContainer ? &uiViewContainer->Object() : nullptr);
  }

 protected:
  sq::Template* gdprViewPrefab = nullptr;
  sq::di::Container* container = nullptr;
  Main::Scripts::UI::UIViewContainer* uiViewContainer = nullptr;
};
