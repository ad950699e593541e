#pragma once
// The engine's render and physics types as asset files name them: the components MeshFilter,
// MeshRenderer, Camera, Light, LineRenderer, Bloom, SphereCollider, BoxCollider and
// MeshCollider, and the asset loaders for meshes (.obj, .gltf, .glb), shaders (.glsl) and
// materials (JSON, docs/assets.md). Registered once, before the first asset is loaded.

namespace sq {

void RegisterEngineAssetTypes();

}  // namespace sq
