#pragma once
// InputField: a one-line text box edited with the keyboard.
//
// A press on the field gives it the keyboard focus (one field at a time has it; a press anywhere
// else, on UI or not, takes it away). While focused, in its OnUpdate, the field takes the text
// typed and the keys that went down since the previous frame, one by one in the order they came
// (Input::Keystrokes): Backspace
// deletes the character before the caret, Delete the one after it, Left / Right / Home / End
// move the caret, Return (Enter) ends the edit and drops the focus, Escape drops the focus too.
// The caret is drawn as a blinking bar (real time, 0.5 s on, 0.5 s off) at the caret position,
// for one-line texts.
//
// onValueChanged is raised with the new text after every change of the text: each typed
// character or deletion, and SetText from code when the text differs; never when it stays the
// same. onEndEdit is raised with the text when the edit ends (Return, Escape, focus taken away,
// or the field deactivated while focused).
//
// Content types filter typed characters (SetText is not filtered): IntegerNumber takes digits
// and a leading '-', DecimalNumber adds one '.' (a ',' typed is taken as '.') and an exponent
// ("1e-3": one 'e' or 'E' after the digits, then an optional sign). characterLimit
// (0 = none) caps the number of characters typed.

#include <cstddef>
#include <string>

#include "engine/assets/wired_event.h"
#include "engine/scene/ref.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace sq {

enum class InputContentType { Standard, IntegerNumber, DecimalNumber };

class InputField : public Selectable {
 public:
  // Shows the text (the field keeps its own copy and writes it there).
  Ref<Text> textComponent;
  // Shown while the text is empty.
  Ref<Graphic> placeholder;
  InputContentType contentType = InputContentType::Standard;
  int characterLimit = 0;
  Color4 caretColor{0.2f, 0.2f, 0.2f, 1};
  // Canvas units.
  float caretWidth = 2.0f;

  WiredEventOf<std::string> onValueChanged;
  WiredEventOf<std::string> onEndEdit;

  const std::string& GetText() const { return text_; }
  // Raises onValueChanged when the text differs; the caret goes to the end.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);

  bool IsFocused() const;
  void Focus();
  // Drops the focus and raises onEndEdit (when focused).
  void Unfocus();
  // Caret position as a byte offset into the text, on a character boundary.
  std::size_t CaretPosition() const { return caret_; }

  void OnPointerPress(const PointerEvent& e) override;

  // Caret drawing, by the UI system after the field's text.
  void PaintCaret(Painter2D& painter, float screenHeight, float groupAlpha) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  bool IsSelectedState() const override { return IsFocused(); }

 private:
  friend class UiSystem;
  friend struct UiAssetTypes;
  void Insert(const std::string& typed);
  void Backspace();
  void DeleteForward();
  void Changed();
  void ShowText();
  bool Accepts(char32_t c) const;

  std::string text_;
  std::size_t caret_ = 0;
  double focusTime_ = 0;  // real time the focus came, for the blink
};

}  // namespace sq
