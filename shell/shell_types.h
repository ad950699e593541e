#pragma once
// The app shell in asset files: the boot scene's SceneLoader, the toy catalogue
// (GameItemSettings, ItemsCollection, DynamicPrefab<PreviewToyView>), the links' record
// LinkController.Settings, the UrlOpener component and the play scene's installer.

namespace sq {
class TypeRegistry;
}

// Registers the app shell's component and installer types in `registry`.
void RegisterShellTypes(sq::TypeRegistry& registry);
