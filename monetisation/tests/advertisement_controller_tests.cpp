/*
 * Checks the controller against a scripted network, an in-memory store and a world stepped by
 * hand, so that time moves only when a test asks. PacerRig builds these parts; tests set the
 * stored consent first, then call Make, then drive the controller and read back the network's
 * recorded calls. Table tests build a new rig for each case, so no counter or stored value carries
 * over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/storage/stored_settings.h"
#include "monetisation/advertisement_controller.h"
#include "packages/ads/advertisements.h"

namespace {

using Main::Scripts::UI::LoadingView;
using Calls = std::vector<std::string>;

// An eighth of a second is exact in binary, so sums of frames can be compared with times such as
// 1.0 and 3.0 without rounding error.
constexpr double kFrame = 0.125;

// A scene with the loading cover and the AsyncProcessor, a scripted network and a store; the
// controller is made by Make so that each test (or each case of a table) picks its settings and
// stored consent first.
struct PacerRig {
  GdprController& MakeConsent() {
    // Both prompt factories are null, so a question with nothing stored is answered "not
    // personalised" inside the call.
    gdpr = std::make_unique<GdprController>(nullptr, nullptr, store);
    return *gdpr;
  }
  AdvertisementController& Make(AdvertisementSettings values = {}) {
    settings = values;
    // A test that needs to inspect consent before the controller exists calls MakeConsent itself,
    // and that object is then kept.
    if (!gdpr) MakeConsent();
    controller =
        std::make_unique<AdvertisementController>(loading, settings, ads, processor, *gdpr);
    // Each Make adds a subscription, so a second call on the same rig would count every cover
    // twice.
    loading.onShown.Subscribe([this] { ++loadingShown; });
    return *controller;
  }
  void RunFor(double seconds) {
    // The small margin keeps rounding from adding a frame; RunFor(2) makes 16 steps.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) world.Step(kFrame);
  }
  bool LoadingOnScreen() const { return loading.Object().ActiveSelf(); }

  // Declared first because the references below are initialised from it, and so destroyed after
  // the controllers that use its objects.
  sq::World world;
  LoadingView& loading =
      world.CurrentScene().CreateObject("LoadingView").AddComponent<LoadingView>();
  AsyncProcessor& processor =
      world.CurrentScene().CreateObject("AsyncProcessor").AddComponent<AsyncProcessor>();
  sq::ads::ScriptedAdvertisements ads;
  sq::MemoryStoredSettings store;
  AdvertisementSettings settings;
  std::unique_ptr<GdprController> gdpr;
  std::unique_ptr<AdvertisementController> controller;
  int loadingShown = 0;
};

class AdvertisementControllerTest : public ::testing::Test, protected PacerRig {};

TEST_F(AdvertisementControllerTest, StartsTheNetworkFromTheConsentAndHidesTheLoadingCover) {
  struct Case {
    const char* what;
    bool stored;
    int value;
    Calls calls;
    int storedAfter;
  };
  const Case cases[] = {
      {"stored 1: personalised, no prompt", true, 1, {"SetUserConsent(true)", "Initialize"}, 1},
      {"stored 0", true, 0, {"SetUserConsent(false)", "Initialize"}, 0},
      {"stored 7 is not 1", true, 7, {"SetUserConsent(false)", "Initialize"}, 7},
      {"nothing stored, no prompt template: 0 is written",
       false,
       0,
       {"SetUserConsent(false)", "Initialize"},
       0},
  };
  for (const Case& c : cases) {
    PacerRig r;
    if (c.stored) r.store.SetInt("GDPR", c.value);
    GdprController& consent = r.MakeConsent();
    EXPECT_EQ(consent.IsSelected(), c.stored) << c.what;
    // Personalised takes exactly 1: a stored 7 counts as a choice made, but as a refusal.
    EXPECT_EQ(consent.IsPersonalized(), c.stored && c.value == 1) << c.what;
    r.Make();
    EXPECT_EQ(r.ads.Calls(), c.calls) << c.what;
    EXPECT_TRUE(consent.IsSelected()) << c.what;
    EXPECT_EQ(r.store.GetInt("GDPR"), c.storedAfter) << c.what;
    EXPECT_FALSE(r.LoadingOnScreen()) << c.what;
  }
}

// Six passages of each paced point, a plain ShowInterstitial between them; 'x' marks a passage
// that tried an ad (shown, or the loading cover when none was ready), '.' one let through.
TEST_F(AdvertisementControllerTest, PacedPointsTryAnAdEveryNPlusOneFromTheirOwnCounters) {
  struct Case {
    int toySkip, gallerySkip;
    bool ready;  // an interstitial is ready at every passage; otherwise the fallback path runs
    std::string toy, gallery;
  };
  // With a skip of 2, passages 1 and 4 try an ad. With 0 each one does. With -1 the counter leaves
  // 0 after the first passage and does not return within the six.
  const Case cases[] = {
      {0, 2, true, "xxxxxx", "x..x.."},  {2, 0, true, "x..x..", "xxxxxx"},
      {1, 2, false, "x.x.x.", "x..x.."}, {2, 1, false, "x..x..", "x.x.x."},
      {-1, 0, true, "x.....", "xxxxxx"},
  };
  for (const Case& c : cases) {
    PacerRig r;
    r.store.SetInt("GDPR", 0);
    // A loading time of 0 makes the fallback finish inside the call, so no frames need stepping.
    AdvertisementController& pacer = r.Make(AdvertisementSettings(c.toySkip, c.gallerySkip, 0.0f));
    sq::ads::ScriptedAdvertisements& network = r.ads;
    const int& covers = r.loadingShown;

    // Runs one passage; returns 'x' or '.', and checks that it completed exactly once.
    auto passage = [&](auto show) {
      network.SetInterstitialAvailable(c.ready);
      // One of the two counts rises for an attempt: the network's when an ad is ready, the cover's
      // when none is. The sum therefore detects both paths.
      const int before = network.CountCalls("ShowInterstitial") + covers;
      int completed = 0;
      show([&] { ++completed; });
      // Ends a shown ad so that its completion runs; with none shown it has nothing to close.
      network.CloseInterstitial();
      EXPECT_EQ(completed, 1);
      return network.CountCalls("ShowInterstitial") + covers > before ? 'x' : '.';
    };
    std::string toy, gallery;
    for (int i = 0; i < 6; ++i) {
      toy += passage([&](auto done) { pacer.ShowBeforeNewItemInterstitial(done); });
      // A plain request always tries an ad, and the unchanged patterns around it show that it
      // leaves both paced counters alone.
      EXPECT_EQ(passage([&](auto done) { pacer.ShowInterstitial(done); }), 'x');
      gallery += passage([&](auto done) { pacer.ShowGameGalleryInterstitial(done); });
    }
    const std::string what = "skips " + std::to_string(c.toySkip) + "/" +
                             std::to_string(c.gallerySkip) + (c.ready ? " ready" : " fallback");
    EXPECT_EQ(toy, c.toy) << what;
    EXPECT_EQ(gallery, c.gallery) << what;
  }
}

TEST_F(AdvertisementControllerTest, AReadyInterstitialShowsWithoutTheCoverAndCompletesOnClose) {
  store.SetInt("GDPR", 1);
  AdvertisementController& pacer = Make();
  ads.SetInterstitialAvailable(true);
  int completed = 0;
  pacer.ShowInterstitial([&] { ++completed; });
  EXPECT_EQ(loadingShown, 0);
  EXPECT_TRUE(ads.IsInterstitialShown());
  // Five seconds outlasts the default loading time of 3, so a timed completion would be caught
  // here.
  RunFor(5);
  EXPECT_EQ(completed, 0) << "the flow waits for the player to close the ad";
  EXPECT_TRUE(ads.CloseInterstitial());
  // The second close finds no ad, and the count below confirms that the completion did not run
  // again.
  EXPECT_FALSE(ads.CloseInterstitial());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(loadingShown, 0);

  ads.SetInterstitialAvailable(true);
  pacer.ShowInterstitial({});
  EXPECT_TRUE(ads.CloseInterstitial()) << "an empty completion is allowed";
}

TEST_F(AdvertisementControllerTest, WithNothingReadyTheCoverWaitsTheLoadingTimeThenLooksOnce) {
  struct Case {
    const char* what;
    double readyAt;  // game seconds after the call; < 0: never
    bool adShown;
  };
  // The second look comes at 3.0 s, frame 24. An ad ready at 1.0 is found by it; one ready at 3.5
  // is not shown, which proves there is no third look.
  const Case cases[] = {
      {"nothing comes", -1, false},
      {"an ad is loaded during the wait", 1.0, true},
      {"an ad is loaded only after the second look", 3.5, false},
  };
  for (const Case& c : cases) {
    PacerRig r;
    r.store.SetInt("GDPR", 1);
    AdvertisementController& pacer = r.Make(AdvertisementSettings(0, 0, 3.0f));
    sq::ads::ScriptedAdvertisements& network = r.ads;
    LoadingView& cover = r.loading;

    int completed = 0;
    double completedAt = -1, coverHiddenAt = -1, t = 0;
    // Captures `t` by reference, so it records the time of the frame in which the completion runs.
    pacer.ShowInterstitial([&] {
      ++completed;
      completedAt = t;
    });
    EXPECT_TRUE(cover.Object().ActiveSelf()) << c.what;
    // 48 frames are 6 s, well past both the second look and the late ad at 3.5 s.
    for (int frame = 1; frame <= 48; ++frame) {
      t = frame * kFrame;
      // Set before the step, so the ad is ready when that frame's actions run.
      if (c.readyAt >= 0 && t == c.readyAt) network.SetInterstitialAvailable(true);
      r.world.Step(kFrame);
      if (coverHiddenAt < 0 && !cover.Object().ActiveSelf()) coverHiddenAt = t;
    }
    EXPECT_DOUBLE_EQ(coverHiddenAt, 3.0) << c.what;
    EXPECT_EQ(network.IsInterstitialShown(), c.adShown) << c.what;
    if (c.adShown) {
      EXPECT_EQ(completed, 0) << c.what;
      network.CloseInterstitial();
    } else {
      EXPECT_DOUBLE_EQ(completedAt, 3.0) << c.what;
    }
    EXPECT_EQ(completed, 1) << c.what;
    EXPECT_EQ(network.CountCalls("ShowInterstitial"), c.adShown ? 1 : 0) << c.what;
  }
}

TEST_F(AdvertisementControllerTest, ANonPositiveLoadingTimeShowsAndHidesTheCoverInTheCall) {
  store.SetInt("GDPR", 0);
  AdvertisementController& pacer = Make(AdvertisementSettings(0, 0, 0.0f));
  int completed = 0;
  pacer.ShowInterstitial([&] { ++completed; });
  // The cover is seen only through its event count, because it is already hidden when the call
  // returns.
  EXPECT_EQ(loadingShown, 1);
  EXPECT_FALSE(LoadingOnScreen());
  EXPECT_EQ(completed, 1);
}

TEST_F(AdvertisementControllerTest, TheBannerRoutineAsksAgainWithinHalfASecondOfHideBanner) {
  store.SetInt("GDPR", 0);
  AdvertisementController& pacer = Make();
  pacer.HideBanner();
  EXPECT_EQ(ads.CountCalls("HideBanner"), 0) << "no banner, nothing to hide";

  pacer.ShowBanner();
  EXPECT_TRUE(ads.IsBannerOnScreen()) << "the first pass runs inside the call";
  EXPECT_EQ(ads.Calls().back(), "ShowBanner(Bottom, SmartBanner)");
  // Hides the banner midway between two passes, at 0.25 s, so the routine's next pass at 0.5 s has
  // to bring it back.
  RunFor(0.25);
  pacer.HideBanner();
  EXPECT_FALSE(ads.IsBannerOnScreen());
  double back = -1;
  // Gives up after 8 frames, one second, leaving `back` at -1 so that the check below fails
  // instead of looping on.
  for (int frame = 1; frame <= 8 && back < 0; ++frame) {
    world.Step(kFrame);
    if (ads.IsBannerOnScreen()) back = frame * kFrame;
  }
  EXPECT_GT(back, 0);
  EXPECT_LE(back, 0.5);
  EXPECT_EQ(ads.CountCalls("ShowBanner"), 2) << "a banner on screen is not asked for again";

  // Unfilled requests are repeated every half second, by each routine started.
  ads.SetBannerFill(false);
  ads.DropBanner();
  const int before = ads.CountCalls("ShowBanner");
  RunFor(2);
  // One routine passes four times in 2 s, and each pass asks because no banner appears.
  EXPECT_EQ(ads.CountCalls("ShowBanner") - before, 4);
  pacer.ShowBanner();
  RunFor(2);
  // The 4 are from before; the second routine asks once inside ShowBanner, then two routines make
  // four passes each in 2 s, giving 8.
  EXPECT_EQ(ads.CountCalls("ShowBanner") - before, 4 + 1 + 8);
}

}  // namespace
