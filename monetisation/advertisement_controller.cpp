/*
 * Sends interstitial requests through one readiness check and one way of showing, and traces the
 * calls, answers and completions while a trace is active. A paced point either completes at once
 * or enters ShowInterstitial, which shows a ready ad or raises the cover and leaves a second look
 * to the AsyncProcessor. The caller's completion is moved along that path and run by the step that
 * ends it. Banners run apart from this, in a polling routine.
 */
#include "monetisation/advertisement_controller.h"

#include <optional>
#include <utility>

#include "engine/trace/trace.h"

namespace {

// A call into the pacer begins or its completion runs; `counter` is a paced point's count after
// the call.
void TraceAd(const char* call, const char* state, std::optional<int> counter = std::nullopt) {
  if (auto* t = sq::trace::Current()) {
    sq::trace::Fields fields = {{"call", call}, {"state", state}};
    // Tests presence, not value, so a counter of 0 is still written.
    if (counter) fields["counter"] = *counter;
    t->Write("ad", fields);
  }
}

// The pacer calls the network, or the network reports a close; `value` is the argument or the
// answer, null for none.
void TraceNetwork(const char* op, const sq::trace::Fields& value = nullptr) {
  if (auto* t = sq::trace::Current())
    t->Write("network", value.is_null() ? sq::trace::Fields{{"op", op}}
                                        : sq::trace::Fields{{"op", op}, {"value", value}});
}

// `onComplete`, saying first in the trace that the completion of `call` runs.
std::function<void()> Completing(const char* call, std::function<void()> onComplete) {
  // Without a trace an empty completion stays empty; with one it becomes a non-empty wrapper, so
  // its end is still traced.
  if (!sq::trace::Current()) return onComplete;
  return [call, onComplete = std::move(onComplete)] {
    TraceAd(call, "complete");
    if (onComplete) onComplete();
  };
}

bool Available(const sq::ads::Advertisements& advertisements) {
  const bool available = advertisements.IsInterstitialAvailable();
  TraceNetwork("IsInterstitialAvailable", available);
  return available;
}

}  // namespace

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
  if (auto* t = sq::trace::Current())
    t->Write("config",
             {{"what", "AdvertisementSettings"},
              {"values",
               {{"skipAdvsBeforeToyCount", advertisementSettings.SkipAdvsBeforeToyCount()},
                {"skipAdvsGameGalleryCount", advertisementSettings.SkipAdvsGameGalleryCount()},
                {"advLoadingTime", sq::trace::Decimal(advertisementSettings.AdvLoadingTime())}}}});
  // On the asking path the network starts only when the answer arrives, inside this call or much
  // later. The callback holds `this`, so the controller must still exist then. The cover is hidden
  // below without waiting for the answer.
  if (gdprController.IsSelected())
    InitAdvertisement(gdprController.IsPersonalized());
  else
    gdprController.AskPersonal([this](bool isPersonalData) { InitAdvertisement(isPersonalData); });
  loadingView.Hide();
}

void AdvertisementController::InitAdvertisement(bool isPersonalData) {
  TraceAd("InitAdvertisement", "call");
  TraceNetwork("SetUserConsent", isPersonalData);
  // Consent is passed before Initialize, so the network starts with the choice already known.
  advertisements.SetUserConsent(isPersonalData);
  TraceNetwork("Initialize");
  advertisements.Initialize();
}

void AdvertisementController::ShowAvailable(std::function<void()> onComplete) {
  TraceNetwork("ShowInterstitial");
  advertisements.ShowInterstitial([onComplete = std::move(onComplete)] {
    TraceNetwork("InterstitialClosed");
    if (onComplete) onComplete();
  });
}

void AdvertisementController::ShowInterstitial(std::function<void()> onComplete) {
  TraceAd("ShowInterstitial", "call");
  // A completion from a paced call is already wrapped, so the trace shows ShowInterstitial
  // complete first, then the paced call, and then the caller's function runs.
  onComplete = Completing("ShowInterstitial", std::move(onComplete));
  if (Available(advertisements)) {
    ShowAvailable(std::move(onComplete));
    return;
  }
  loadingView.Show();
  // The lambda is mutable so that the completion can be moved out of it, which works because the
  // action runs once.
  asyncProcessor.DoWithDelay(
      [this, onComplete = std::move(onComplete)]() mutable {
        loadingView.Hide();
        if (Available(advertisements))
          ShowAvailable(std::move(onComplete));
        else if (onComplete)
          onComplete();
      },
      advertisementSettings.AdvLoadingTime());
}

void AdvertisementController::ShowPaced(const char* call, int& skipped, int skipCount,
                                        std::function<void()> onComplete) {
  TraceAd(call, "call", skipped == 0 ? skipCount : skipped - 1);
  onComplete = Completing(call, std::move(onComplete));
  // `skipped` counts the passages still to let through. With skipCount 2 an ad sets it to 3 and
  // the decrement leaves 2; the next two passages bring it to 0, and the fourth tries again. With
  // -1 it ends at -1 and moves away from 0, so later passages go straight through.
  if (skipped == 0) {
    ShowInterstitial(std::move(onComplete));
    skipped = skipCount + 1;
  } else if (onComplete) {
    onComplete();
  }
  --skipped;
}

void AdvertisementController::ShowBeforeNewItemInterstitial(std::function<void()> onComplete) {
  ShowPaced("ShowBeforeNewItemInterstitial", beforeNewItemAdvSkipped,
            advertisementSettings.SkipAdvsBeforeToyCount(), std::move(onComplete));
}

void AdvertisementController::ShowGameGalleryInterstitial(std::function<void()> onComplete) {
  ShowPaced("ShowGameGalleryInterstitial", gameGalleryAdvSkipped,
            advertisementSettings.SkipAdvsGameGalleryCount(), std::move(onComplete));
}

void AdvertisementController::ShowBanner() {
  TraceAd("ShowBanner", "call");
  asyncProcessor.StartRoutine(BannerRoutine(advertisements));
}

// Static and given the network alone, so a running routine does not use the controller; the
// network object must outlive it.
sq::Routine AdvertisementController::BannerRoutine(sq::ads::Advertisements& advertisements) {
  for (;;) {
    if (!advertisements.IsBannerOnScreen()) {
      TraceNetwork("ShowBanner");
      advertisements.ShowBanner(sq::ads::BannerPosition::Bottom, sq::ads::BannerKind::SmartBanner);
    }
    co_await sq::WaitSeconds{0.5f};
  }
}

void AdvertisementController::HideBanner() {
  TraceAd("HideBanner", "call");
  if (!advertisements.IsBannerOnScreen()) return;
  TraceNetwork("HideBanner");
  advertisements.HideBanner();
}
