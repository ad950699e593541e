#include "monetisation/advertisement_controller.h"

#include <utility>

AdvertisementController::AdvertisementController(Main::Scripts::UI::LoadingView& loadingView,
                                                 AdvertisementSettings& advertisementSettings,
                                                 sq::ads::Advertisements& advertisements,
                                                 AsyncProcessor& asyncProcessor,
                                                 GdprController& gdprController)
    : loadingView(loadingView),
      advertisementSettings(advertisementSettings),
      advertisements(advertisements),
      asyncProcessor(asyncProcessor),
      gdprController(gdprController) {
  if (gdprController.IsSelected())
    InitAdvertisement(gdprController.IsPersonalized());
  else
    gdprController.AskPersonal([this](bool isPersonalData) { InitAdvertisement(isPersonalData); });
  loadingView.Hide();
}

void AdvertisementController::InitAdvertisement(bool isPersonalData) {
  advertisements.SetUserConsent(isPersonalData);
  advertisements.Initialize();
}

void AdvertisementController::ShowAvailable(std::function<void()> onComplete) {
  advertisements.ShowInterstitial([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void AdvertisementController::ShowInterstitial(std::function<void()> onComplete) {
  if (advertisements.IsInterstitialAvailable()) {
    ShowAvailable(std::move(onComplete));
    return;
  }
  loadingView.Show();
  asyncProcessor.DoWithDelay(
      [this, onComplete = std::move(onComplete)]() mutable {
        loadingView.Hide();
        if (advertisements.IsInterstitialAvailable())
          ShowAvailable(std::move(onComplete));
        else if (onComplete)
          onComplete();
      },
      advertisementSettings.AdvLoadingTime());
}

void AdvertisementController::ShowPaced(int& skipped, int skipCount,
                                        std::function<void()> onComplete) {
  if (skipped == 0) {
    ShowInterstitial(std::move(onComplete));
    skipped = skipCount + 1;
  } else if (onComplete) {
    onComplete();
  }
  --skipped;
}

void AdvertisementController::ShowBeforeNewItemInterstitial(std::function<void()> onComplete) {
  ShowPaced(beforeNewItemAdvSkipped, advertisementSettings.SkipAdvsBeforeToyCount(),
            std::move(onComplete));
}

void AdvertisementController::ShowGameGalleryInterstitial(std::function<void()> onComplete) {
  ShowPaced(gameGalleryAdvSkipped, advertisementSettings.SkipAdvsGameGalleryCount(),
            std::move(onComplete));
}

void AdvertisementController::ShowBanner() {
  asyncProcessor.StartRoutine(BannerRoutine(advertisements));
}

sq::Routine AdvertisementController::BannerRoutine(sq::ads::Advertisements& advertisements) {
  for (;;) {
    if (!advertisements.IsBannerOnScreen())
      advertisements.ShowBanner(sq::ads::BannerPosition::Bottom, sq::ads::BannerKind::SmartBanner);
    co_await sq::WaitSeconds{0.5f};
  }
}

void AdvertisementController::HideBanner() {
  if (advertisements.IsBannerOnScreen()) advertisements.HideBanner();
}
