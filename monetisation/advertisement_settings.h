#pragma once
// AdvertisementSettings: the pacing values designers set for the interstitials, a record inside
// the root settings asset.

class AdvertisementSettings {
 public:
  AdvertisementSettings() = default;
  AdvertisementSettings(int skipAdvsBeforeToyCount, int skipAdvsGameGalleryCount,
                        float advLoadingTime)
      : skipAdvsBeforeToyCount(skipAdvsBeforeToyCount),
        skipAdvsGameGalleryCount(skipAdvsGameGalleryCount),
        advLoadingTime(advLoadingTime) {}

  // Passages of the new-toy point let through without an ad after each one that tried one.
  int SkipAdvsBeforeToyCount() const { return skipAdvsBeforeToyCount; }
  // The same for the game-to-gallery point.
  int SkipAdvsGameGalleryCount() const { return skipAdvsGameGalleryCount; }
  // Seconds of game time the loading cover waits for an interstitial when none is ready.
  float AdvLoadingTime() const { return advLoadingTime; }

 private:
  friend struct MonetisationFields;
  int skipAdvsBeforeToyCount = 0;
  int skipAdvsGameGalleryCount = 0;
  float advLoadingTime = 3.0f;
};
