#pragma once

namespace sq::detail {

// True once the render component types and loaders are registered; referencing it keeps their
// registration linked into every program that uses the renderer.
bool RenderAssetTypesRegistered();

}  // namespace sq::detail
