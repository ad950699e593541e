#pragma once
// The screen size the UI lays out against.

#include "engine/scene/scene.h"
#include "math/vec.h"

namespace sq::detail {

// Pixels: the World's Renderer screen, else the Input's screen when it is known, else
// 1280 x 720.
Vec2 UiScreenSize(const World& world);

}  // namespace sq::detail

namespace sq::detail {

// True once the UI's asset types are registered (referenced so that linking the UI keeps them).
bool UiAssetTypesRegistered();

}  // namespace sq::detail
