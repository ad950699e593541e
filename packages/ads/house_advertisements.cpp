/*
 * Plays the part of an ad network with the game's own ads, driven by a hook that runs in each
 * frame's LateUpdate. Requests only set flags and deadlines in real seconds; Update compares these
 * with the clock, draws the fill, reveals the close button and puts up the banner. An interstitial
 * goes from load to card to close, and the next load starts as soon as the card is shown. The card
 * and banner are held as references that read empty once their objects are gone, so a scene change
 * does not leave a caller waiting.
 */
#include "packages/ads/house_advertisements.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/assets/registry.h"
#include "engine/log/log.h"
#include "engine/trace/trace.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace sq::ads {

namespace {

// The first object named `name` in `root`'s tree, depth first (the root included).
SceneObject* FindInTree(SceneObject& root, std::string_view name) {
  // The root is tested before its children, so the nearest match on the first branch wins.
  if (root.Name() == name) return &root;
  for (SceneObject* child : root.Children())
    if (SceneObject* found = FindInTree(*child, name)) return found;
  return nullptr;
}

// Null when either the object or the component is missing, which lets callers skip parts a
// template lacks.
template <typename T>
T* ComponentInTree(SceneObject& root, std::string_view name) {
  SceneObject* object = FindInTree(root, name);
  return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace

HouseAdvertisements::HouseAdvertisements(World& world, const HouseAdSettings& settings,
                                         Random& random)
    : world_(world), settings_(settings), random_(random) {
  if (auto* t = trace::Current()) {
    trace::Fields ads = trace::Fields::array();
    for (const HouseAd& ad : settings.ads) ads.push_back(ad.name);
    t->Write("config", {{"what", "HouseAds"},
                        {"values",
                         {{"fillRate", trace::Decimal(settings.fillRate)},
                          {"loadTime", trace::Decimal(settings.loadTime)},
                          {"closeCountdown", trace::Decimal(settings.closeCountdown)},
                          {"frequencyCap", trace::Decimal(settings.frequencyCap)},
                          {"bannerHeight", trace::Decimal(settings.bannerHeight)},
                          {"ads", ads}}}});
  }
  // The hook captures this, so it has to be removed before the object goes; the destructor does
  // that.
  hook_ = world_.AddFrameHook(FramePhase::LateUpdate, [this] { Update(); });
  world_.SetService<Advertisements>(this);
}

HouseAdvertisements::~HouseAdvertisements() {
  world_.RemoveFrameHook(hook_);
  // Clears the service only if it is still this network, so one registered later keeps its place.
  if (world_.Service<Advertisements>() == this) world_.SetService<Advertisements>(nullptr);
}

double HouseAdvertisements::Now() const {
  return world_.Time().UnscaledTime();
}

void HouseAdvertisements::Initialize() {
  // Returning here also keeps a second call from pushing back the load already running.
  if (initialized_) return;
  initialized_ = true;
  Log::Info("House ads: started, {0} ads", personalised_ ? "personalised" : "non-personalised");
  StartLoad();
}

void HouseAdvertisements::StartLoad() {
  loadEndsAt_ = Now() + settings_.loadTime;
}

bool HouseAdvertisements::IsInterstitialAvailable() const {
  // A load may finish while a card is still up, but it is not offered until that card is closed.
  if (!loaded_ || card_) return false;
  // A negative time means none was shown yet. With a cap of 30, an ad shown at second 100 blocks
  // the next until second 130.
  return lastShownAt_ < 0 || Now() - lastShownAt_ >= settings_.frequencyCap;
}

// Picks at random among the ads whose mark equals the consent, or among all ads when none match;
// null only when the list is empty. With three ads, one of them personalised, consent leads to
// that one and refusal to one of the other two. The pointer leads into the settings' list.
const HouseAd* HouseAdvertisements::Choose() {
  std::vector<const HouseAd*> candidates;
  for (const HouseAd& ad : settings_.ads)
    if (ad.personalised == personalised_) candidates.push_back(&ad);
  if (candidates.empty())
    for (const HouseAd& ad : settings_.ads) candidates.push_back(&ad);
  if (candidates.empty()) return nullptr;
  return candidates[static_cast<std::size_t>(
      random_.Range(0, static_cast<int>(candidates.size())))];
}

void HouseAdvertisements::Fill(SceneObject& root, const HouseAd& ad) const {
  if (auto* icon = ComponentInTree<UiImage>(root, "Icon")) icon->SetSprite(ad.icon.Shared());
  if (auto* name = ComponentInTree<Text>(root, "Name")) name->SetText(ad.name);
  if (auto* line = ComponentInTree<Text>(root, "Headline")) line->SetText(ad.headline);
}

void HouseAdvertisements::ShowInterstitial(std::function<void()> onClosed) {
  // Choose is called last, so no random number is drawn when there is nothing to show.
  const HouseAd* ad = IsInterstitialAvailable() && settings_.card ? Choose() : nullptr;
  if (!ad) {
    if (onClosed) onClosed();
    return;
  }
  Log::Info("House ads: interstitial '{0}' ({1})", ad->name,
            personalised_ ? "personalised" : "non-personalised");
  SceneObject& card = settings_.card->Instantiate(world_.CurrentScene());
  Fill(card, *ad);
  if (SceneObject* close = FindInTree(card, "closeBtn")) {
    // Hidden until Update finds the countdown over, though its listener is attached now.
    close->SetActive(false);
    if (auto* button = close->GetComponent<Button>())
      button->onClick.AddListener([this] { CloseInterstitial(); });
  }
  card_ = &card;
  onClosed_ = std::move(onClosed);
  // The loaded ad is used up here, and the load started below is for the next one.
  loaded_ = false;
  lastShownAt_ = Now();
  closeAt_ = lastShownAt_ + settings_.closeCountdown;
  StartLoad();
  // Run at once so the card has the right countdown text from the start; with a countdown of 0 the
  // button appears here.
  Update();
}

void HouseAdvertisements::CloseInterstitial() {
  // A second tap finds no card and does nothing, so the callback is not run twice.
  if (!card_) return;
  world_.CurrentScene().Destroy(*card_);
  card_ = {};
  // Moved out and cleared before the call, so a callback that shows another interstitial can store
  // its own without it being overwritten.
  std::function<void()> onClosed = std::move(onClosed_);
  onClosed_ = nullptr;
  if (onClosed) onClosed();
}

void HouseAdvertisements::ShowBanner(BannerPosition position, BannerKind kind) {
  // A request before Initialize is dropped, not queued. While a banner is up or pending, a new
  // position or kind is ignored until HideBanner.
  if (!initialized_ || banner_ || bannerRequested_ || !settings_.bannerStrip) return;
  bannerRequested_ = true;
  bannerPosition_ = position;
  bannerKind_ = kind;
  bannerFillsAt_ = Now() + settings_.loadTime;
}

void HouseAdvertisements::HideBanner() {
  // Also cancels a request that has not been filled yet.
  bannerRequested_ = false;
  if (!banner_) return;
  world_.CurrentScene().Destroy(*banner_);
  banner_ = {};
}

void HouseAdvertisements::Update() {
  const double now = Now();
  if (loadEndsAt_ >= 0 && now >= loadEndsAt_) {
    // With a fill rate of 0.9, a draw of 0.5 brings an ad, while 0.95 misses and starts another
    // full load.
    if (random_.Value() < settings_.fillRate) {
      loaded_ = true;
      loadEndsAt_ = -1;
    } else {
      StartLoad();
    }
  }
  if (card_) {
    SceneObject* close = FindInTree(*card_, "closeBtn");
    const double left = closeAt_ - now;
    if (close && left <= 0) close->SetActive(true);
    // Rounded up, so 2.2 seconds left reads 3 and the text goes blank only when the button
    // appears.
    if (auto* countdown = ComponentInTree<Text>(*card_, "Countdown"))
      countdown->SetText(left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) : "");
  } else if (onClosed_) {
    // The card went with its scene: the caller is answered all the same.
    std::function<void()> onClosed = std::move(onClosed_);
    // Cleared before the call, as in CloseInterstitial, so the callback may show a new ad.
    onClosed_ = nullptr;
    onClosed();
  }
  if (bannerRequested_ && now >= bannerFillsAt_) {
    // The request is spent whether or not it fills: after a miss the caller must ask again.
    bannerRequested_ = false;
    const HouseAd* ad = random_.Value() < settings_.fillRate ? Choose() : nullptr;
    if (!ad) return;
    SceneObject& strip = settings_.bannerStrip->Instantiate(world_.CurrentScene());
    SceneObject* bar = FindInTree(strip, "banner");
    if (auto* rect = bar ? bar->GetComponent<RectTransform>() : nullptr) {
      // The same y serves as anchor and pivot, so the strip sits against its edge and extends into
      // the screen.
      const float y = bannerPosition_ == BannerPosition::Bottom ? 0.0f : 1.0f;
      const bool smart = bannerKind_ == BannerKind::SmartBanner;
      rect->anchorMin = {smart ? 0.0f : 0.5f, y};
      rect->anchorMax = {smart ? 1.0f : 0.5f, y};
      rect->pivot = {0.5f, y};
      // A smart banner gets its width from anchors at 0 and 1, so it adds none. The other kind is
      // centred with a fixed width of 5 times its height: 800 for a height of 160.
      rect->sizeDelta = {smart ? 0.0f : 5 * settings_.bannerHeight, settings_.bannerHeight};
      rect->anchoredPosition = {0, 0};
      Fill(*bar, *ad);
    }
    banner_ = &strip;
  }
}

// The quoted names are what the registry knows the members by, so they stay as they are when a
// member is renamed.
struct HouseAdFields {
  static void Register(TypeRegistry& registry) {
    RecordType<HouseAd>(registry, "HouseAd")
        .Field("name", &HouseAd::name)
        .Field("headline", &HouseAd::headline)
        .Field("icon", &HouseAd::icon)
        .Field("personalised", &HouseAd::personalised);
    SettingsType<HouseAdSettings>(registry, "HouseAdSettings")
        .Field("fillRate", &HouseAdSettings::fillRate)
        .Field("loadTime", &HouseAdSettings::loadTime)
        .Field("closeCountdown", &HouseAdSettings::closeCountdown)
        .Field("frequencyCap", &HouseAdSettings::frequencyCap)
        .Field("card", &HouseAdSettings::card)
        .Field("bannerStrip", &HouseAdSettings::bannerStrip)
        .Field("bannerHeight", &HouseAdSettings::bannerHeight)
        .Field("ads", &HouseAdSettings::ads);
  }
};

void RegisterAdsTypes(TypeRegistry& registry) {
  HouseAdFields::Register(registry);
}

}  // namespace sq::ads
