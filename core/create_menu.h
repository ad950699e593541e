#pragma once
// Where the authoring tool's create menu offers a settings asset kind, and the name it gives a
// new asset of that kind. Kinds carry it as `static constexpr CreateMenuEntry createMenu`.

#include <string_view>

namespace Ostvale::GameCore {

struct CreateMenuEntry {
  std::string_view menuName;  // "Settings/Items/Item"
  std::string_view fileName;  // "gameItem"
};

}  // namespace Ostvale::GameCore
