#pragma once
// The UI module in asset files: the components RectTransform, Canvas, CanvasGroup, Image, Text,
// Button, Toggle, InputField and GridLayoutGroup, their records and enums. Sprites load through
// the render module's picture loader (RegisterRenderTypes).

namespace sq {

class TypeRegistry;

// Registers the UI types in `registry`.
void RegisterUiTypes(TypeRegistry& registry);

}  // namespace sq
