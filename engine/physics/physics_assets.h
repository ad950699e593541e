#pragma once
// The physics module in asset files: the components Collider (abstract), SphereCollider,
// BoxCollider, MeshCollider and PointerEventLogger.

namespace sq {

class TypeRegistry;

// Registers the physics types in `registry`.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace sq
