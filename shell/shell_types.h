#pragma once
// The app shell in asset files: the boot scene's SceneLoader, the toy catalogue
// (GameItemSettings, ItemsCollection, DynamicPrefab<PreviewToyView>), the links' record
// LinkController.Settings and the UrlOpener component.

namespace sq {
class TypeRegistry;
}

// Registers the app shell's types in `registry`.
void RegisterShellTypes(sq::TypeRegistry& registry);
