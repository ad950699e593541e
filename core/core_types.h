#pragma once
// The shared core library in asset files: the settings class BuildPipelineSettings and the
// record DynamicPrefab<SceneObject> (plain templates). DynamicPrefab records of component
// kinds are registered by the modules that own those components (RegisterDynamicPrefab).

namespace sq {
class TypeRegistry;
}

namespace Ostvale::GameCore {

void RegisterCoreTypes(sq::TypeRegistry& registry);

}  // namespace Ostvale::GameCore
