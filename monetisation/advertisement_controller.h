#pragma once
// AdvertisementController: the one way the screens reach the ad network. Each operation takes a
// completion that runs exactly once, with or without an ad; two points are paced by skip
// counters so that only every (N+1)-th passage tries an ad. When no interstitial is ready the
// loading cover is shown for the settings' loading time, then the network is looked at once more.
// The controller also starts the network once the personalised-ads choice is known, and keeps a
// banner at the bottom of the screen. Main thread only.

#include <functional>

#include "monetisation/advertisement_settings.h"
#include "monetisation/async_processor.h"
#include "monetisation/gdpr_controller.h"
#include "packages/ads/advertisements.h"
#include "packages/di/container.h"
#include "shell/ui/loading_view.h"

class AdvertisementController {
 public:
  using Inject = sq::di::Args<Main::Scripts::UI::LoadingView&, AdvertisementSettings&,
                              sq::ads::Advertisements&, AsyncProcessor&, GdprController&>;
  // Starts the network at once from a stored choice, or asks for one; hides the loading cover.
  AdvertisementController(Main::Scripts::UI::LoadingView& loadingView,
                          AdvertisementSettings& advertisementSettings,
                          sq::ads::Advertisements& advertisements, AsyncProcessor& asyncProcessor,
                          GdprController& gdprController);

  // Shows the ready interstitial (onComplete when it is closed); with none ready, shows the
  // loading cover for the loading time and looks once more.
  void ShowInterstitial(std::function<void()> onComplete);
  // Paced by SkipAdvsBeforeToyCount: one passage tries an ad, the next N go through at once.
  void ShowBeforeNewItemInterstitial(std::function<void()> onComplete);
  // Paced by SkipAdvsGameGalleryCount, independently of the new-toy point.
  void ShowGameGalleryInterstitial(std::function<void()> onComplete);
  // Starts a routine on the AsyncProcessor that asks for a bottom banner whenever none is on
  // screen, every 0.5 s of game time, for as long as the processor lives. Each call starts one.
  void ShowBanner();
  // Takes a shown banner away; running banner routines ask for it again at their next pass.
  void HideBanner();

 private:
  void InitAdvertisement(bool isPersonalData);
  // `call`: the public operation, for the trace.
  void ShowPaced(const char* call, int& skipped, int skipCount, std::function<void()> onComplete);
  void ShowAvailable(std::function<void()> onComplete);
  static sq::Routine BannerRoutine(sq::ads::Advertisements& advertisements);

  Main::Scripts::UI::LoadingView& loadingView;
  AdvertisementSettings& advertisementSettings;
  sq::ads::Advertisements& advertisements;
  AsyncProcessor& asyncProcessor;
  GdprController& gdprController;
  int beforeNewItemAdvSkipped = 0;
  int gameGalleryAdvSkipped = 0;
};
