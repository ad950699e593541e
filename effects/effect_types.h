#pragma once
// The effect components as templates name them.

// Registers the effect component types (VertexDrawer, PressMarkers, LightningArc, PingMaterial,
// MaterialInOut, SlideAnimation, MenuController, Move, FPSDisplay, Test); later calls do nothing.
void RegisterEffectTypes();
