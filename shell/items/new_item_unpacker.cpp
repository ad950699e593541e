/*
 * Carries one toy from the gift box opening to the player's tap. The factory binds the toy and
 * instantiates the template, and Construct stores what the container injects. ShowNewItem then
 * goes through the ad controller to ShowPreview, which subscribes OnItemClick to the new preview.
 * Since the ad callback may come late or more than once, the path checks again at each stage that
 * the unpacker lives and has no preview yet.
 */
#include "shell/items/new_item_unpacker.h"

#include <filesystem>

#include "engine/log/log.h"
#include "engine/trace/trace.h"
#include "shell/items/on_preview_item_click_signal.h"

namespace Main::Scripts {

NewItemUnpacker* NewItemUnpacker::Factory::Create(Settings::GameItemSettings& item) {
  if (!container || !prefab) {
    sq::Log::Error("NewItemUnpacker.Factory has no unpacker template");
    return nullptr;
  }
  // The toy must be bound before the template is instantiated, because Construct receives it
  // during injection. Rebind replaces the toy of the previous Create.
  container->Rebind<Settings::GameItemSettings>().FromInstance(item).WhenInjectedInto<NewItemUnpacker>();
  return container->InstantiateTemplateForComponent<NewItemUnpacker>(*prefab, nullptr);
}

void NewItemUnpacker::Construct(Settings::GameItemSettings& itemSettings_, sq::di::SignalBus& signalBus_,
                                AdvertisementController& advertisementController_,
                                sq::StoredSettings& store_, sq::AssetDatabase& resources_) {
  itemSettings = &itemSettings_;
  signalBus = &signalBus_;
  advertisementController = &advertisementController_;
  store = &store_;
  resources = &resources_;
}

void NewItemUnpacker::ShowNewItem() {
  // A null controller means Construct has not run.
  if (previewToyView || !advertisementController) return;
  // The pacer may call back after the screen was left and this unpacker destroyed.
  sq::Ref<NewItemUnpacker> self(this);
  advertisementController->ShowBeforeNewItemInterstitial([self] {
    if (NewItemUnpacker* unpacker = self.Get()) unpacker->ShowPreview();
  });
}

void NewItemUnpacker::ShowPreview() {
  if (previewToyView) return;  // two reveals called back
  // A toy without a preview template is only logged; the unpacker stays, with nothing to tap.
  if (!itemSettings->PreveiwPrefab().GetPrefab(*resources)) {
    // The asset's object name is its file's stem, as the gallery and the logs know it.
    sq::Log::Info("{0} preveiwPrefab is null",
                  std::filesystem::path(itemSettings->AssetPath()).stem().string());
    return;
  }
  const std::shared_ptr<sq::Template> preview = itemSettings->PreveiwPrefab().GetPrefab(*resources);
  if (!preview) return;
  sq::SceneObject& copy = preview->Instantiate(GetScene());
  if (auto* t = sq::trace::Current())
    t->Write("spawn", {{"obj", copy.Name()}, {"what", "preview"}});
  copy.SetParent(&Object(), true);
  previewToyView = copy.GetComponent<PreviewToyView>();
  if (!previewToyView) {
    sq::Log::Error("Preview template {0} has no PreviewToyView", preview->Name());
    return;
  }
  clickSubscription = previewToyView->onClick.Subscribe([this] { OnItemClick(); });
}

void NewItemUnpacker::OnItemClick() {
  if (PreviewToyView* view = previewToyView.Get()) view->onClick.Unsubscribe(clickSubscription);
  clickSubscription = 0;
  // The unlock is stored before the signal goes out, so handlers that look the toy up already find
  // it unlocked.
  itemSettings->SetUnlocked(*store, true);
  signalBus->Fire(OnPreviewItemClickSignal(itemSettings));
}

void NewItemUnpacker::Destroy() {
  // The trace is written first, while the preview still exists to give its name. Without a preview
  // there is nothing to report.
  if (auto* t = sq::trace::Current(); t && previewToyView)
    t->Write("despawn", {{"obj", previewToyView->Object().Name()}, {"what", "preview"}});
  GetScene().Destroy(Object());
}

}  // namespace Main::Scripts
