#pragma once
// HouseAdvertisements: the desktop build's own ad network, showing house ads for the game's
// other toys. After Initialize an interstitial loads for loadTime seconds; the fill rate decides
// (with the given random source) whether the load brings an ad, else the next load starts. A
// shown interstitial is a full-screen card in front of everything, whose close button `closeBtn`
// appears after closeCountdown seconds; the closed callback runs when the player taps it. No two
// interstitials are shown less than frequencyCap seconds apart: in between the network reports
// none available. A banner request fills (or not) after loadTime and puts a strip `banner` at the
// bottom (or top) edge. With personalised ads allowed the ads marked personalised are chosen,
// otherwise the others; each choice is logged. All times are real seconds, so a paused game does
// not hold an ad on screen. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/random/random.h"
#include "engine/render/texture.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "packages/ads/advertisements.h"

namespace sq {
class TypeRegistry;
}

namespace sq::ads {

// One house ad: a toy of the game with its icon and line.
struct HouseAd {
  std::string name;
  std::string headline;
  AssetRef<Texture> icon;
  // Chosen when personalised ads are allowed (the line speaks to the player's own play).
  bool personalised = false;
};

// The network's settings asset ("settings/house_ads.json").
class HouseAdSettings {
 public:
  float fillRate = 0.9f;        // share of loads that bring an ad, 0 to 1
  float loadTime = 2.0f;        // seconds a load takes
  float closeCountdown = 3.0f;  // seconds before the card's close button appears
  float frequencyCap = 30.0f;   // least seconds from one interstitial to the next
  // The card (full screen, with Icon, Name, Headline, Countdown and closeBtn below its root) and
  // the banner strip (named banner, with Icon and Name).
  AssetRef<Template> card;
  AssetRef<Template> bannerStrip;
  float bannerHeight = 160.0f;  // canvas units of the strip's canvas
  std::vector<HouseAd> ads;
};

class HouseAdvertisements final : public Advertisements {
 public:
  // Becomes `world`'s Advertisements service. The card and the banner are made in its current
  // scene; `random` decides the fill and the choice of ad. Both must outlive the network.
  HouseAdvertisements(World& world, const HouseAdSettings& settings, Random& random);
  ~HouseAdvertisements() override;
  HouseAdvertisements(const HouseAdvertisements&) = delete;
  HouseAdvertisements& operator=(const HouseAdvertisements&) = delete;

  void SetUserConsent(bool personalised) override { personalised_ = personalised; }
  void Initialize() override;
  bool IsInterstitialAvailable() const override;
  void ShowInterstitial(std::function<void()> onClosed) override;
  void ShowBanner(BannerPosition position, BannerKind kind) override;
  void HideBanner() override;
  bool IsBannerOnScreen() const override { return static_cast<bool>(banner_); }

  bool IsInterstitialShown() const { return static_cast<bool>(card_); }
  // The card on screen, or null.
  SceneObject* Card() const { return card_.Get(); }

 private:
  void Update();
  void StartLoad();
  void CloseInterstitial();
  const HouseAd* Choose();
  void Fill(SceneObject& root, const HouseAd& ad) const;
  double Now() const;

  World& world_;
  const HouseAdSettings& settings_;
  Random& random_;
  std::uint64_t hook_ = 0;
  bool personalised_ = false;
  bool initialized_ = false;
  bool loaded_ = false;
  double loadEndsAt_ = -1;  // < 0: no load running
  double lastShownAt_ = -1;
  double closeAt_ = 0;
  Ref<SceneObject> card_;
  std::function<void()> onClosed_;
  bool bannerRequested_ = false;
  double bannerFillsAt_ = 0;
  BannerPosition bannerPosition_ = BannerPosition::Bottom;
  BannerKind bannerKind_ = BannerKind::SmartBanner;
  Ref<SceneObject> banner_;
};

// Registers HouseAd and HouseAdSettings.
void RegisterAdsTypes(TypeRegistry& registry);

}  // namespace sq::ads
