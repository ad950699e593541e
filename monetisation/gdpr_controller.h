#pragma once
// GdprController: the player's choice of personalised ads, kept in stored settings under "GDPR"
// (1: allowed, anything else: not allowed). With no stored choice, AskPersonal opens the consent
// prompt and answers with the player's choice, stored at the moment it is made; without a
// prompt template the answer is "not personalised" at once. Main thread only.

#include <functional>
#include <vector>

#include "engine/storage/stored_settings.h"
#include "monetisation/app_tracking_transparency_view.h"
#include "monetisation/gdpr_view.h"
#include "packages/di/container.h"

class GdprController {
 public:
  static constexpr const char* saveName = "GDPR";

  using Inject =
      sq::di::Args<GdprView::Factory*, AppTrackingTransparencyView::Factory*, sq::StoredSettings&>;
  // Either factory may be missing (no template in the UI settings).
  GdprController(GdprView::Factory* gdprViewFactory,
                 AppTrackingTransparencyView::Factory* appTrackingTransparencyViewFactory,
                 sq::StoredSettings& store);

  // A choice exists: stored by an earlier run or made in this one.
  bool IsSelected() const { return isSelected; }
  // The stored choice as read at construction.
  bool IsPersonalized() const { return isPersonalized; }

  // Runs `onComplete` with the choice (true: personalised), once it is made. A request while
  // the prompt is open waits for that prompt's choice; one prompt answers every waiting caller.
  void AskPersonal(std::function<void(bool)> onComplete);

  // Forgets the stored choice, so that the next run asks again.
  static void Clear(sq::StoredSettings& store);

 private:
  void ShowDefault(std::function<void(bool)> onComplete);
  // The path of builds that ask through the system's tracking prompt; this build never takes it.
  void ShowIOS14(std::function<void(bool)> onComplete);
  void SetPersonalized(bool value);
  void GdprViewOnSelected(bool value);

  GdprView::Factory* gdprViewFactory;
  AppTrackingTransparencyView::Factory* appTrackingTransparencyViewFactory;
  sq::StoredSettings& store;
  bool isSelected = false;
  bool isPersonalized = false;
  sq::Ref<GdprView> gdprView;
  sq::Ref<AppTrackingTransparencyView> appTrackingTransparencyView;
  std::vector<std::function<void(bool)>> waiting;  // answered by the open prompt's choice
};
