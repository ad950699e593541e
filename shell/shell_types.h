#pragma once
// The app shell in asset files: the boot scene's SceneLoader.

namespace sq {
class TypeRegistry;
}

// Registers the app shell's component types in `registry`.
void RegisterShellTypes(sq::TypeRegistry& registry);
