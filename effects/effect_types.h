#pragma once
// The effects module in asset files: VertexDrawer, PressMarkers, LightningArc, PingMaterial,
// MaterialInOut, SlideAnimation, MenuController, Move, FPSDisplay and Test, and the classic
// deformer's Squeezer and ClassicTouchController.

namespace sq {
class TypeRegistry;
}

// Registers the effect component types in `registry`, the classic deformer's among them.
void RegisterEffectTypes(sq::TypeRegistry& registry);
