#pragma once
// Internals shared by the UI sources: the screen size, fast component lookups, the live canvases
// and grids.

#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/scene.h"
#include "math/vec.h"

namespace sq {
class Canvas;
class GridLayoutGroup;
}  // namespace sq

namespace sq::detail {

// Pixels: the World's Renderer screen, else the Input's screen when it is known, else
// 1280 x 720.
Vec2 UiScreenSize(const World& world);

}  // namespace sq::detail

namespace sq::detail {

// The live component of exactly type T (a final UI type) on `o`: one type comparison a
// component instead of a dynamic_cast, since the UI looks these up for every object it walks.
template <typename T>
T* FindFinal(const SceneObject& o) {
  static_assert(std::is_final_v<T>);
  for (const auto& c : o.Components())
    if (!c->IsDestroyed() && typeid(*c) == typeid(T)) return static_cast<T*>(c.get());
  return nullptr;
}
template <typename T, typename Fn>
void EachFinal(const SceneObject& o, Fn fn) {
  static_assert(std::is_final_v<T>);
  for (const auto& c : o.Components())
    if (!c->IsDestroyed() && typeid(*c) == typeid(T)) fn(*static_cast<T*>(c.get()));
}

// Canvases and grids that are active and enabled, in every World, in creation order (they add
// themselves when enabled and leave when disabled or destroyed).
std::vector<Canvas*>& LiveCanvases();
std::vector<GridLayoutGroup*>& LiveGrids();

}  // namespace sq::detail
