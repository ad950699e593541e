#include "app/packages.h"

#include <memory>

#include "engine/app/app.h"
#include "engine/random/random.h"
#include "packages/ads/house_advertisements.h"
#include "packages/di/scene_containers.h"
#include "packages/flashlight/screen_torch.h"
#include "packages/tween/tween.h"

void InstallPackages(sq::App& app) {
  app.Keep(std::make_shared<sq::TweenRunner>(app.GetWorld()));
  // The desktop has no camera torch: it glows on the screen instead.
  app.Keep(std::make_shared<sq::ScreenTorch>(&app.GetRenderer()));
  // The desktop's ad network shows house ads for the other toys; an assets folder without its
  // settings (a test's own) runs without ads.
  if (auto houseAds = app.Assets().Load<sq::ads::HouseAdSettings>("settings/house_ads.json")) {
    app.Keep(houseAds.asset);
    app.Keep(std::make_shared<sq::ads::HouseAdvertisements>(app.GetWorld(), *houseAds.asset,
                                                            sq::Random::Default()));
  }
  app.SetSceneInstallation(std::make_unique<sq::di::SceneContainers>(app.GetWorld()));
}
