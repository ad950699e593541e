#pragma once
// Advertisements: the ad network as the game sees it. The player's consent is set before the
// network starts; after Initialize interstitials and banners become available as the network
// loads them. Every callback is run on the main thread. Main thread only.
//
// Two networks implement it: HouseAdvertisements (house_advertisements.h), the desktop build's
// own house ads for the other toys, and ScriptedAdvertisements (below), driven by tests.

#include <functional>
#include <string>
#include <vector>

namespace sq::ads {

enum class BannerPosition { Bottom, Top };
enum class BannerKind { SmartBanner, Banner };

class Advertisements {
 public:
  virtual ~Advertisements() = default;

  // Whether ads may be personalised; recorded for the network before it starts.
  virtual void SetUserConsent(bool personalised) = 0;
  // Starts the network. A second call does nothing.
  virtual void Initialize() = 0;
  // True when an interstitial is loaded and may be shown at once.
  virtual bool IsInterstitialAvailable() const = 0;
  // Shows the loaded interstitial and runs `onClosed` (if any) once, when the player closes it.
  // With none available `onClosed` runs at once, so a caller is always answered.
  virtual void ShowInterstitial(std::function<void()> onClosed) = 0;
  // Asks for a banner of `kind` at `position`; it is on screen once the network has filled it.
  virtual void ShowBanner(BannerPosition position, BannerKind kind) = 0;
  // Takes the banner away; afterwards IsBannerOnScreen reads false.
  virtual void HideBanner() = 0;
  virtual bool IsBannerOnScreen() const = 0;
};

const char* ToString(BannerPosition position);
const char* ToString(BannerKind kind);

// A network whose availability, fill and closing are set by the test. It remembers every call in
// order, as text: "SetUserConsent(true)", "Initialize", "ShowInterstitial",
// "ShowBanner(Bottom, SmartBanner)", "HideBanner".
class ScriptedAdvertisements final : public Advertisements {
 public:
  void SetUserConsent(bool personalised) override;
  void Initialize() override;
  bool IsInterstitialAvailable() const override { return available_; }
  // Takes the ready interstitial (it is no longer available) and keeps `onClosed` until
  // CloseInterstitial.
  void ShowInterstitial(std::function<void()> onClosed) override;
  // Fills at once while the fill is on (the default); otherwise the request stays unfilled.
  void ShowBanner(BannerPosition position, BannerKind kind) override;
  void HideBanner() override;
  bool IsBannerOnScreen() const override { return bannerOnScreen_; }

  // ---- Driven by the test ----
  void SetInterstitialAvailable(bool available) { available_ = available; }
  void SetBannerFill(bool fill) { bannerFill_ = fill; }
  // The player closes the interstitial on screen: its callback runs. False when none is shown.
  bool CloseInterstitial();
  // The banner goes away on the network's side (a refresh that found nothing).
  void DropBanner() { bannerOnScreen_ = false; }

  bool IsInterstitialShown() const { return shown_; }
  bool IsInitialized() const { return initialized_; }
  bool Consent() const { return consent_; }
  const std::vector<std::string>& Calls() const { return calls_; }
  // How many calls begin with `prefix` ("ShowBanner" counts every banner request).
  int CountCalls(const std::string& prefix) const;

 private:
  std::vector<std::string> calls_;
  std::function<void()> onClosed_;
  bool shown_ = false;
  bool available_ = false;
  bool bannerFill_ = true;
  bool bannerOnScreen_ = false;
  bool initialized_ = false;
  bool consent_ = false;
};

}  // namespace sq::ads
