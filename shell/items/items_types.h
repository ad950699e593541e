#pragma once
// The new-toy reveal's and the play area's component types.

namespace sq {
class TypeRegistry;
}

namespace Main::Scripts {

void RegisterItemsTypes(sq::TypeRegistry& registry);

}  // namespace Main::Scripts
