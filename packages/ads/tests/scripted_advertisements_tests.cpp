/*
 * Checks the scripted ads through their public calls alone: flags are set, an ad is requested, and
 * the state, callback counts and recorded calls are compared. No World or clock is needed, because
 * nothing changes between calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packages/ads/advertisements.h"

namespace {

using sq::ads::ScriptedAdvertisements;

TEST(ScriptedAdvertisements, ShowsOnlyAReadyInterstitialAndRunsItsCallbackOnceOnClose) {
  ScriptedAdvertisements ads;
  int closed = 0;
  ads.ShowInterstitial([&] { ++closed; });
  EXPECT_EQ(closed, 1) << "nothing to show answers at once";
  EXPECT_FALSE(ads.CloseInterstitial());

  ads.SetInterstitialAvailable(true);
  // Both requests share one counter, so it stays at 1 while this ad is open and reaches 2 on
  // close.
  ads.ShowInterstitial([&] { ++closed; });
  EXPECT_TRUE(ads.IsInterstitialShown());
  EXPECT_FALSE(ads.IsInterstitialAvailable()) << "the shown ad is used up";
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(ads.CloseInterstitial());
  EXPECT_FALSE(ads.CloseInterstitial());
  EXPECT_EQ(closed, 2);
}

TEST(ScriptedAdvertisements, BannerFollowsFillAndHide) {
  ScriptedAdvertisements ads;
  ads.SetBannerFill(false);
  ads.ShowBanner(sq::ads::BannerPosition::Bottom, sq::ads::BannerKind::SmartBanner);
  EXPECT_FALSE(ads.IsBannerOnScreen());
  ads.SetBannerFill(true);
  ads.ShowBanner(sq::ads::BannerPosition::Top, sq::ads::BannerKind::Banner);
  EXPECT_TRUE(ads.IsBannerOnScreen());
  ads.HideBanner();
  EXPECT_FALSE(ads.IsBannerOnScreen());
  // The unfilled request is recorded too: the list holds what was asked for, not what was shown.
  EXPECT_EQ(ads.Calls(), (std::vector<std::string>{"ShowBanner(Bottom, SmartBanner)",
                                                   "ShowBanner(Top, Banner)", "HideBanner"}));
  EXPECT_EQ(ads.CountCalls("ShowBanner"), 2);
}

}  // namespace
