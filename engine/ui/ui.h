#pragma once
// The UI module: rect layout, canvases, canvas groups, images, texts, buttons, toggles, input
// fields, grid layout, scroll views and the UI system that draws and hit-tests them.

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"
