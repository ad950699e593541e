/*
 * Reads the stored choice once at construction and otherwise collects it through a single prompt.
 * A set `gdprView` means that a prompt is open, and `waiting` holds the callers it will answer.
 * AskPersonal does not look at the stored choice, so callers check IsSelected first.
 */
#include "monetisation/gdpr_controller.h"

#include <utility>

#include "engine/log/log.h"

GdprController::GdprController(
    GdprView::Factory* gdprViewFactory,
    AppTrackingTransparencyView::Factory* appTrackingTransparencyViewFactory,
    sq::StoredSettings& store)
    : gdprViewFactory(gdprViewFactory),
      appTrackingTransparencyViewFactory(appTrackingTransparencyViewFactory),
      store(store) {
  // HasKey separates a stored refusal (0) from no choice at all; GetInt's value alone decides only
  // the personalised flag.
  if (store.HasKey(saveName)) {
    isSelected = true;
    isPersonalized = store.GetInt(saveName) == 1;
  }
}

void GdprController::AskPersonal(std::function<void(bool)> onComplete) {
  if (gdprView) {
    sq::Log::Error("Ask GDPR called twice. Return random");
    waiting.push_back(std::move(onComplete));
    return;
  }
  ShowDefault(std::move(onComplete));
}

void GdprController::ShowDefault(std::function<void(bool)> onComplete) {
  GdprView* view = gdprViewFactory ? gdprViewFactory->Create() : nullptr;
  if (!view) {
    SetPersonalized(false);
    if (onComplete) onComplete(false);
    return;
  }
  gdprView = sq::Ref<GdprView>(view);
  waiting.push_back(std::move(onComplete));
  view->onSelected.Subscribe([this](bool value) { GdprViewOnSelected(value); });
}

void GdprController::GdprViewOnSelected(bool value) {
  if (!gdprView) return;  // the prompt is already shrinking away
  gdprView->Destroy();
  gdprView = {};
  SetPersonalized(value);
  // The list is emptied before the callbacks run, so one that calls AskPersonal again can open a
  // new prompt and queue itself without disturbing this loop.
  std::vector<std::function<void(bool)>> answered = std::move(waiting);
  waiting.clear();
  for (auto& onComplete : answered)
    if (onComplete) onComplete(value);
}

void GdprController::ShowIOS14(std::function<void(bool)> onComplete) {
  if (appTrackingTransparencyViewFactory) return;
  SetPersonalized(false);
  if (onComplete) onComplete(false);
}

void GdprController::SetPersonalized(bool value) {
  store.SetInt(saveName, value ? 1 : 0);
  isSelected = true;
}

void GdprController::Clear(sq::StoredSettings& store) {
  store.DeleteKey(saveName);
}
