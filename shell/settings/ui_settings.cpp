/*
 * Describes the UI settings classes to the type registry, tying each template reference to the
 * name it has in an asset file. The shared screens are listed once, on UISettings, and the two
 * variants inherit them.
 */
#include "shell/settings/ui_settings.h"

#include "engine/assets/registry.h"

namespace Main::Scripts::Settings::UISettings {

// A struct rather than a free function because the fields are private: both classes that list
// fields name it as their friend.
struct UISettingsFields {
  static void Register(sq::TypeRegistry& registry) {
    sq::SettingsType<UISettings>(registry, "UISettings")
        .Field("eventSystem", &UISettings::eventSystem)
        .Field("uiViewContainer", &UISettings::uiViewContainer)
        .Field("gdprView", &UISettings::gdprView)
        .Field("appTrackingTransparencyView", &UISettings::appTrackingTransparencyView)
        .Field("homeView", &UISettings::homeView)
        .Field("gameView", &UISettings::gameView)
        .Field("galleryView", &UISettings::galleryView)
        .Field("loadingView", &UISettings::loadingView)
        .Field("fadeView", &UISettings::fadeView);
    sq::SettingsType<SqueezerUISettings>(registry, "SqueezerUISettings")
        .Base<UISettings>()
        .Field("newItemView", &SqueezerUISettings::newItemView)
        .Field("privacyPolicyView", &SqueezerUISettings::privacyPolicyView);
    // Has no fields of its own, but still needs its own entry so that an asset can name this
    // class.
    sq::SettingsType<RadioUISettings>(registry, "RadioUISettings").Base<UISettings>();
  }
};

void RegisterUISettingsTypes(sq::TypeRegistry& registry) { UISettingsFields::Register(registry); }

}  // namespace Main::Scripts::Settings::UISettings
