#pragma once
// The soft-body module in asset files: the components SqueezerOpt, TouchController,
// DecalDrawer, ToySwitcher, SettingsUI, SettingsPanelToggle and Element, the settings class
// SqueezerSettings, and the loader of vertex caches (.cache.json).

namespace sq {
class TypeRegistry;
}

namespace Squeezer {

// Registers the soft-body types in `registry` and sets the default loader of vertex caches.
void RegisterSoftbodyTypes(sq::TypeRegistry& registry);

}  // namespace Squeezer
