// The UI components, records and enums as templates name them.
#include "engine/ui/ui_assets.h"
#include "engine/assets/registry.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace sq {

// Gives a TypeRegistry the names by which asset files refer to the UI's enums, records and
// components, and ties each name to a C++ enumerator, data member or member function. Enums and
// records are registered first, then the components. Shared bases come ahead of the types that
// build on them: Graphic before Image and Text, Selectable before Button, Toggle and InputField.
// Data flows from asset text through these member pointers into the objects, so renaming a string
// here breaks the assets that use it, while renaming a C++ member does not.
struct UiAssetTypes {
  static void Register(TypeRegistry& registry) {
    // Each string is paired by hand with its enumerator, so a new TextAnchor value can't be named
    // in an asset until it gets an entry here.
    EnumType<TextAnchor>(registry, "TextAnchor",
                         {{"UpperLeft", TextAnchor::UpperLeft},
                          {"UpperCenter", TextAnchor::UpperCenter},
                          {"UpperRight", TextAnchor::UpperRight},
                          {"MiddleLeft", TextAnchor::MiddleLeft},
                          {"MiddleCenter", TextAnchor::MiddleCenter},
                          {"MiddleRight", TextAnchor::MiddleRight},
                          {"LowerLeft", TextAnchor::LowerLeft},
                          {"LowerCenter", TextAnchor::LowerCenter},
                          {"LowerRight", TextAnchor::LowerRight}});
    EnumType<CanvasRenderMode>(registry, "CanvasRenderMode",
                               {{"ScreenOverlay", CanvasRenderMode::ScreenOverlay},
                                {"ScreenCamera", CanvasRenderMode::ScreenCamera}});
    EnumType<CanvasScaleMode>(registry, "CanvasScaleMode",
                              {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                               {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    EnumType<CanvasScreenMatch>(registry, "CanvasScreenMatch",
                                {{"MatchWidthOrHeight", CanvasScreenMatch::MatchWidthOrHeight},
                                 {"Expand", CanvasScreenMatch::Expand}});
    EnumType<InputContentType>(registry, "InputContentType",
                               {{"Standard", InputContentType::Standard},
                                {"IntegerNumber", InputContentType::IntegerNumber},
                                {"DecimalNumber", InputContentType::DecimalNumber}});
    RecordType<ColorBlock>(registry, "ColorBlock")
        .Field("normalColor", &ColorBlock::normalColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor);
    RecordType<Padding>(registry, "Padding")
        .Field("left", &Padding::left)
        .Field("right", &Padding::right)
        .Field("top", &Padding::top)
        .Field("bottom", &Padding::bottom);

    // The five values work together. In a 200 x 100 parent, anchorMin {0, 1}, anchorMax {1, 1},
    // pivot {0.5, 1} and sizeDelta {0, 300} give a rectangle 200 wide and 300 high that hangs from
    // the parent's top edge.
    ComponentType<RectTransform>(registry, "RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("anchoredPosition", &RectTransform::anchoredPosition);
    // sortingOrder ranks a canvas only among those of its own kind, since camera canvases are
    // drawn before overlays whatever their order. planeDistance matters only while the canvas has
    // a render camera.
    ComponentType<Canvas>(registry, "Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("screenMatchMode", &Canvas::screenMatchMode);
    // alpha may be stored outside 0..1: the draw walk clamps it, so 1.5 draws like 1. Setting
    // interactable to false lets the pointer through even where blocksRaycasts is true.
    ComponentType<CanvasGroup>(registry, "CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
        .Method("SetAlpha", &CanvasGroup::SetAlpha);

    // color and raycastTarget are registered once here and reach Image and Text through
    // Base<Graphic>(), which is why neither lists them again.
    ComponentType<Graphic>(registry, "Graphic")
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Method("SetAlpha", &Graphic::SetAlpha);
    // The asset name is "Image" although the class is UiImage. A sprite is a shared pointer to a
    // loaded texture, not a plain value, so its field also needs the value type, a description of
    // the expected input and a reader that fetches the asset.
    ComponentType<UiImage>(registry, "Image")
        .Base<Graphic>()
        .Field<std::shared_ptr<const Texture>>(
            "sprite", "an asset path of a PNG picture",
            SharedAssetReader<Texture, std::shared_ptr<const Texture>>(), &UiImage::sprite)
        .Field("preserveAspect", &UiImage::preserveAspect);
    ComponentType<Text>(registry, "Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Method("SetText", &Text::SetText);

    // The name "interactable" leads straight to the member interactable_, so filling the field
    // does not pass through SetInteractable. The setter is registered separately as a method.
    // Toggle's isOn and InputField's text follow the same pattern.
    ComponentType<Selectable>(registry, "Selectable")
        .Field("interactable", &Selectable::interactable_)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("colors", &Selectable::colors)
        .Method("SetInteractable", &Selectable::SetInteractable);
    ComponentType<Button>(registry, "Button")
        .Base<Selectable>()
        .Field("onClick", &Button::onClick)
        .Method("Press", &Button::Press);
    ComponentType<Toggle>(registry, "Toggle")
        .Base<Selectable>()
        .Field("isOn", &Toggle::isOn_)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Method("SetIsOn", &Toggle::SetIsOn);
    // Without a textComponent the overlay pass paints no caret for the field, even while it has
    // the focus.
    ComponentType<InputField>(registry, "InputField")
        .Base<Selectable>()
        .Field("text", &InputField::text_)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("contentType", &InputField::contentType)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("caretColor", &InputField::caretColor)
        .Field("caretWidth", &InputField::caretWidth)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Method("SetText", &InputField::SetText);
    // These values are not used up once at load: UiSystem calls Apply again on the scene's live
    // grids at every layout pass, so later changes take effect too.
    ComponentType<GridLayoutGroup>(registry, "GridLayoutGroup")
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("padding", &GridLayoutGroup::padding)
        .Field("columns", &GridLayoutGroup::columns)
        .Field("childAlignment", &GridLayoutGroup::childAlignment);
    // The scroll position is offered only as a method, not as a field, because it has to stay
    // within a range that depends on the content. With content 300 high in a viewport 100 high, a
    // larger request stops at 200.
    ComponentType<ScrollRect>(registry, "ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("indicator", &ScrollRect::indicator)
        .Method("SetVerticalOffset", &ScrollRect::SetVerticalOffset);
  }
};

// The header declares this function alone, so callers need neither the struct nor the component
// headers.
void RegisterUiTypes(TypeRegistry& registry) {
  UiAssetTypes::Register(registry);
}

}  // namespace sq
