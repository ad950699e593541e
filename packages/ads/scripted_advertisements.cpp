/*
 * Imitates an ad network in memory, with no ads behind it. Show, hide, consent and start requests
 * append a line of text to calls_, while flags set by the caller decide whether an ad appears.
 * ShowInterstitial stores the callback and CloseInterstitial runs it, so the caller plays the user
 * who closes the ad.
 */
#include <utility>

#include "packages/ads/advertisements.h"

namespace sq::ads {

const char* ToString(BannerPosition position) {
  return position == BannerPosition::Bottom ? "Bottom" : "Top";
}

const char* ToString(BannerKind kind) {
  return kind == BannerKind::SmartBanner ? "SmartBanner" : "Banner";
}

void ScriptedAdvertisements::SetUserConsent(bool personalised) {
  consent_ = personalised;
  calls_.push_back(personalised ? "SetUserConsent(true)" : "SetUserConsent(false)");
}

void ScriptedAdvertisements::Initialize() {
  calls_.push_back("Initialize");
  initialized_ = true;
}

void ScriptedAdvertisements::ShowInterstitial(std::function<void()> onClosed) {
  calls_.push_back("ShowInterstitial");
  if (!available_ || shown_) {
    // The callback still runs when no ad opens, so code waiting for the close can go on.
    if (onClosed) onClosed();
    return;
  }
  available_ = false;
  shown_ = true;
  onClosed_ = std::move(onClosed);
}

bool ScriptedAdvertisements::CloseInterstitial() {
  if (!shown_) return false;
  shown_ = false;
  // Moved out first, so a callback that shows the next interstitial can store its own callback in
  // onClosed_.
  std::function<void()> onClosed = std::move(onClosed_);
  onClosed_ = nullptr;
  if (onClosed) onClosed();
  return true;
}

void ScriptedAdvertisements::ShowBanner(BannerPosition position, BannerKind kind) {
  calls_.push_back(std::string("ShowBanner(") + ToString(position) + ", " + ToString(kind) + ")");
  if (bannerFill_) bannerOnScreen_ = true;
}

void ScriptedAdvertisements::HideBanner() {
  calls_.push_back("HideBanner");
  bannerOnScreen_ = false;
}

int ScriptedAdvertisements::CountCalls(const std::string& prefix) const {
  int n = 0;
  for (const std::string& call : calls_) n += call.starts_with(prefix) ? 1 : 0;
  return n;
}

}  // namespace sq::ads
