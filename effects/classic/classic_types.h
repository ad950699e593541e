#pragma once
// Registers the classic deformer's component types (Squeezer, ClassicTouchController) for
// templates and scenes. Call it once at start-up, before loading assets that name them; later
// calls do nothing.

void RegisterClassicTypes();
