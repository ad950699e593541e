/*
 * Runs the house ads against a real World stepped by hand and checks when ads appear, how they
 * close and which one is chosen. Settings builds short timings around the shipped templates, Until
 * steps frames and measures the wait, and Find looks up the objects an ad puts in the scene. The
 * tests build their own World and a Random with a fixed seed, so simulated time starts at zero and
 * results repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "packages/ads/house_advertisements.h"

namespace {

using sq::ads::BannerKind;
using sq::ads::BannerPosition;
using sq::ads::HouseAdSettings;
using sq::ads::HouseAdvertisements;

// An eighth of a second is exact in binary, so sums of frames such as 8 * 0.125 = 1.0 carry no
// rounding error and times can be compared exactly.
constexpr double kFrame = 0.125;

// The shipped card and banner with the test's own timings and two ads, one of each kind.
HouseAdSettings Settings(float fill, float load, float countdown, float cap) {
  // Static, so the database is built on the first call and reused by later ones.
  static sq::AssetDatabase db(std::string(SQUISH_SOURCE_DIR) + "/assets");
  HouseAdSettings s;
  s.fillRate = fill;
  s.loadTime = load;
  s.closeCountdown = countdown;
  s.frequencyCap = cap;
  s.card = {"ui/house_ad_card.json", db.Get<sq::Template>("ui/house_ad_card.json")};
  s.bannerStrip = {"ui/house_ad_banner.json", db.Get<sq::Template>("ui/house_ad_banner.json")};
  s.ads = {{"Ball", "for everyone", {}, false}, {"Jelly", "for you", {}, true}};
  return s;
}

// Searches depth first with its own stack and returns the first match, or null when no live object
// has the name.
sq::SceneObject* Find(sq::Scene& scene, const std::string& name) {
  for (sq::SceneObject* root : scene.Roots()) {
    std::vector<sq::SceneObject*> stack{root};
    while (!stack.empty()) {
      sq::SceneObject* o = stack.back();
      stack.pop_back();
      // An object marked for destruction can still be in the tree until a later step, so it must
      // not count as found.
      if (o->Name() == name && !o->IsDestroyPending()) return o;
      for (sq::SceneObject* c : o->Children()) stack.push_back(c);
    }
  }
  return nullptr;
}

// Seconds after the call until `ready` holds, stepping frames; < 0 when not within `limit`.
template <typename F>
double Until(sq::World& world, F ready, double limit = 20) {
  // The condition is checked before the first step, so one that already holds gives 0. With the
  // default limit the last check is at frame 160, which is 20 s.
  for (int frame = 0; frame * kFrame <= limit; ++frame) {
    if (ready()) return frame * kFrame;
    world.Step(kFrame);
  }
  return -1;
}

TEST(HouseAdvertisements, AnInterstitialLoadsForTheLoadTimeAndTheFillRateDecides) {
  struct Case {
    const char* what;
    float fill;
    bool initialize;
    double availableAt;  // < 0: never within 20 s
  };
  const Case cases[] = {
      {"always fills: after one load", 1.0f, true, 2.0},
      {"never fills", 0.0f, true, -1},
      {"not started", 1.0f, false, -1},
  };
  for (const Case& c : cases) {
    sq::World world;
    sq::Random random(1);
    const HouseAdSettings settings = Settings(c.fill, 2, 3, 30);
    HouseAdvertisements ads(world, settings, random);
    // Without this call no load may start, which the third case checks by expecting -1.
    if (c.initialize) ads.Initialize();
    EXPECT_DOUBLE_EQ(Until(world, [&] { return ads.IsInterstitialAvailable(); }), c.availableAt)
        << c.what;
  }
  // With part fill each load that comes back empty starts the next one.
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    sq::World world;
    sq::Random random(seed);
    const HouseAdSettings settings = Settings(0.5f, 2, 3, 30);
    HouseAdvertisements ads(world, settings, random);
    ads.Initialize();
    // Half of the loads may come back empty, so the limit is raised to 200 s, enough for 100 loads
    // of 2 s.
    const double at = Until(
        world, [&] { return ads.IsInterstitialAvailable(); }, 200);
    EXPECT_GE(at, 2.0) << seed;
    // An ad can arrive only at the end of a load: two empty loads and a filled one give 6.0, and
    // fmod(6.0, 2.0) is 0.
    EXPECT_DOUBLE_EQ(std::fmod(at, 2.0), 0.0) << seed;
  }
}

TEST(HouseAdvertisements, TheCloseButtonAppearsAfterTheCountdownAndTheCapSpacesInterstitials) {
  sq::World world;
  sq::Random random(3);
  const HouseAdSettings settings = Settings(1, 1, 3, 10);
  HouseAdvertisements ads(world, settings, random);
  ads.Initialize();
  // Greater than 0 rejects both a timeout (-1) and an ad that is there before any load.
  ASSERT_GT(Until(world, [&] { return ads.IsInterstitialAvailable(); }), 0);

  int closed = 0;
  ads.ShowInterstitial([&] { ++closed; });
  ASSERT_TRUE(ads.IsInterstitialShown());
  sq::SceneObject* close = Find(world.CurrentScene(), "closeBtn");
  ASSERT_NE(close, nullptr);
  // The button exists from the start but is inactive, so the wait is measured on its active flag.
  EXPECT_DOUBLE_EQ(Until(world, [&] { return close->ActiveSelf(); }), 3.0);
  EXPECT_FALSE(ads.IsInterstitialAvailable()) << "the next one is loaded but capped";
  EXPECT_EQ(closed, 0);

  int other = 0;
  // The first ad is still open here, and its callback must stay untouched by this second request.
  ads.ShowInterstitial([&] { ++other; });
  EXPECT_EQ(other, 1) << "none available answers at once";

  close->GetComponent<sq::Button>()->Press();
  // A second press before the next step must not run the callback again.
  close->GetComponent<sq::Button>()->Press();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ads.IsInterstitialShown());
  // This frame is part of the sum below: 3.0 + 0.125 s have passed since the ad was shown, so
  // 6.875 s of the 10 s cap remain.
  world.Step(kFrame);
  EXPECT_EQ(Find(world.CurrentScene(), "closeBtn"), nullptr);
  // Shown at 0, closed at 3: available again 10 s after it was shown.
  EXPECT_DOUBLE_EQ(3.0 + kFrame + Until(world, [&] { return ads.IsInterstitialAvailable(); }),
                   10.0);
}

TEST(HouseAdvertisements, TheConsentChoosesWhichHouseAdsAreShownAndTheLogSaysSo) {
  for (bool personalised : {false, true}) {
    sq::World world;
    sq::Random random(5);
    // No countdown and no cap, so four interstitials can follow each other with only the load time
    // between them.
    const HouseAdSettings settings = Settings(1, 1, 0, 0);
    HouseAdvertisements ads(world, settings, random);
    // Created anew for each consent value, so the count below covers one value only.
    sq::ScopedLogCapture log;
    ads.SetUserConsent(personalised);
    ads.Initialize();
    for (int shown = 0; shown < 4; ++shown) {
      ASSERT_GE(Until(world, [&] { return ads.IsInterstitialAvailable(); }), 0);
      ads.ShowInterstitial({});
      sq::SceneObject* name = Find(world.CurrentScene(), "Name");
      ASSERT_NE(name, nullptr);
      // Settings has one ad of each kind, so the consent alone fixes the name, whatever the random
      // numbers are.
      EXPECT_EQ(name->GetComponent<sq::Text>()->GetText(), personalised ? "Jelly" : "Ball");
      world.Step(kFrame);
      Find(world.CurrentScene(), "closeBtn")->GetComponent<sq::Button>()->Press();
    }
    const std::string expected = personalised ? "House ads: interstitial 'Jelly' (personalised)"
                                              : "House ads: interstitial 'Ball' (non-personalised)";
    int lines = 0;
    for (const sq::LogLine& l : log.Lines()) lines += l.message == expected ? 1 : 0;
    EXPECT_EQ(lines, 4) << personalised;
  }
}

TEST(HouseAdvertisements, ABannerStripFillsAtTheBottomEdgeAfterTheLoadTimeUntilHidden) {
  sq::World world;
  sq::Random random(2);
  const HouseAdSettings settings = Settings(1, 1, 3, 30);
  HouseAdvertisements ads(world, settings, random);
  ads.ShowBanner(BannerPosition::Bottom, BannerKind::SmartBanner);
  // Waits 3 s, three times the load time, so a banner that was merely slow would be noticed.
  EXPECT_LT(Until(
                world, [&] { return ads.IsBannerOnScreen(); }, 3),
            0)
      << "no banner before the network starts";

  ads.Initialize();
  // Asked for again after the start; the 1.0 s below is counted from this call.
  ads.ShowBanner(BannerPosition::Bottom, BannerKind::SmartBanner);
  EXPECT_DOUBLE_EQ(Until(world, [&] { return ads.IsBannerOnScreen(); }), 1.0);
  sq::SceneObject* banner = Find(world.CurrentScene(), "banner");
  ASSERT_NE(banner, nullptr);
  const auto* rect = banner->GetComponent<sq::RectTransform>();
  // Anchors from (0, 0) to (1, 0) stretch the strip over the full width and pin it to the bottom
  // edge, leaving its height to sizeDelta.y.
  EXPECT_EQ(rect->anchorMin, (sq::Vec2{0, 0}));
  EXPECT_EQ(rect->anchorMax, (sq::Vec2{1, 0}));
  EXPECT_FLOAT_EQ(rect->sizeDelta.y, settings.bannerHeight);

  ads.HideBanner();
  // The state changes at once, while the object is looked for only after a frame has passed.
  EXPECT_FALSE(ads.IsBannerOnScreen());
  world.Step(kFrame);
  EXPECT_EQ(Find(world.CurrentScene(), "banner"), nullptr);
}

}  // namespace
