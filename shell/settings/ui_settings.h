#pragma once
// The UI settings assets: the templates of every screen, the full-screen view container they are
// made under, the UI input dispatcher and the consent prompts. Each variant has its own kind;
// the soft-toy kind adds the new-toy screen and the privacy-policy overlay. Read only.

#include "core/create_menu.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/settings_asset.h"
#include "engine/scene/scene.h"

namespace sq {
class TypeRegistry;
}

namespace Main::Scripts::Settings::UISettings {

class UISettings : public sq::SettingsAsset {
 public:
  // Empty references give null.
  const sq::Template* EventSystem() const { return eventSystem.Get(); }
  const sq::Template* UiViewContainer() const { return uiViewContainer.Get(); }
  const sq::Template* GdprView() const { return gdprView.Get(); }
  const sq::Template* AppTrackingTransparencyView() const {
    return appTrackingTransparencyView.Get();
  }
  const sq::Template* HomeView() const { return homeView.Get(); }
  const sq::Template* GameView() const { return gameView.Get(); }
  const sq::Template* GalleryView() const { return galleryView.Get(); }
  const sq::Template* LoadingView() const { return loadingView.Get(); }
  const sq::Template* FadeView() const { return fadeView.Get(); }

 protected:
  UISettings() = default;

 private:
  friend struct UISettingsFields;
  sq::AssetRef<sq::Template> eventSystem;
  sq::AssetRef<sq::Template> uiViewContainer;
  sq::AssetRef<sq::Template> gdprView;                     // may be empty
  sq::AssetRef<sq::Template> appTrackingTransparencyView;  // may be empty
  sq::AssetRef<sq::Template> homeView;
  sq::AssetRef<sq::Template> gameView;
  sq::AssetRef<sq::Template> galleryView;
  sq::AssetRef<sq::Template> loadingView;
  sq::AssetRef<sq::Template> fadeView;
};

class SqueezerUISettings final : public UISettings {
 public:
  static constexpr Ostvale::GameCore::CreateMenuEntry createMenu{"Settings/Squeezer/UI",
                                                                  "SqueezerUISettings"};

  const sq::Template* NewItemView() const { return newItemView.Get(); }
  const sq::Template* PrivacyPolicyView() const { return privacyPolicyView.Get(); }

 private:
  friend struct UISettingsFields;
  sq::AssetRef<sq::Template> newItemView;
  sq::AssetRef<sq::Template> privacyPolicyView;
};

class RadioUISettings final : public UISettings {
 public:
  static constexpr Ostvale::GameCore::CreateMenuEntry createMenu{"Settings/Radio/UI",
                                                                  "RadioUISettings"};
};

void RegisterUISettingsTypes(sq::TypeRegistry& registry);

}  // namespace Main::Scripts::Settings::UISettings
