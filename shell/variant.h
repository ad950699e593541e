#pragma once
// The two games one build holds. The main scene's installer asset ("settings/GameInstaller.json")
// names the soft-toy root settings; choosing the gadget game points that one shared installer
// object at the gadget root settings before the main scene is loaded:
//   "soft"   -> "settings/soft/SqueezerGameSettings.json"
//   "gadget" -> "settings/gadget/RadioGameSettings.json"
// `squish play --variant` and a session's "variant" go through here.

#include <string_view>

namespace sq {
class AssetDatabase;
}

// The root settings path of `variant`, empty for an unknown variant.
std::string_view VariantRootSettings(std::string_view variant);
// Points the main scene's installer at the root settings of `variant`; false (an error logged)
// when the variant is unknown or an asset can't be loaded.
bool SelectVariant(sq::AssetDatabase& assets, std::string_view variant);
