#pragma once
// The render module in asset files: the components Camera, MeshFilter, MeshRenderer, Light,
// LineRenderer and Bloom, the enum CameraClear, and the loaders of meshes (.glb, .gltf, .obj),
// pictures (.png), shaders (.glsl) and materials (.material.json).

namespace sq {

class TypeRegistry;

// Registers the render types in `registry` and sets the default loaders of their assets.
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace sq
