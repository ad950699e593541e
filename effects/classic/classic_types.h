#pragma once
// The classic deformer's component types (Squeezer, ClassicTouchController) for templates and
// scenes; part of the effects module's list (effects/effect_types.h).

namespace sq {
class TypeRegistry;
}

void RegisterClassicTypes(sq::TypeRegistry& registry);
