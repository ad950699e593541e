#pragma once
// The registration functions of the soft-body sources, called by RegisterSoftbodyTypes.

namespace sq {
class TypeRegistry;
}

void RegisterDecalDrawerTypes(sq::TypeRegistry& registry);
void RegisterTouchControllerTypes(sq::TypeRegistry& registry);
void RegisterToySwitcherTypes(sq::TypeRegistry& registry);
void RegisterSettingsUiTypes(sq::TypeRegistry& registry);
void RegisterToyFramingTypes(sq::TypeRegistry& registry);

namespace Squeezer {
void RegisterSqueezerTypes(sq::TypeRegistry& registry);
}  // namespace Squeezer
