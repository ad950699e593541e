/*
 * Edits a line of UTF-8 text from the frame's keystrokes while the field has the focus, which the
 * UiSystem holds for one field at a time. OnUpdate sends typed text to Insert and editing keys to
 * the caret and delete steps; each edit ends in Changed, which refreshes the shown text and then
 * notifies listeners. The caret is a byte offset that must stay on a code point boundary, so every
 * step moves over whole characters.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace sq {

namespace {

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The code points of UTF-8 text, each with its bytes; malformed bytes come out one at a time
// as U+FFFD.
struct CodePoint {
  char32_t value;
  std::string bytes;
};

std::vector<CodePoint> Decode(const std::string& s) {
  std::vector<CodePoint> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the string is malformed too, and this test keeps the next
    // loop within bounds.
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) ok = IsContinuation(static_cast<unsigned char>(s[i + k]));
    if (!ok) {
      out.push_back({U'\uFFFD', "\xEF\xBF\xBD"});
      ++i;
      continue;
    }
    // Keeps the lead byte's payload, then appends six bits per following byte: C3 A9 gives 3, then
    // 3 * 64 + 0x29 = 0xE9.
    char32_t v = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back({v, s.substr(i, static_cast<std::size_t>(len))});
    i += static_cast<std::size_t>(len);
  }
  return out;
}

std::size_t CountCodePoints(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return n;
}

}  // namespace

void InputField::SetText(std::string text) {
  // Setting the same text only moves the caret to the end and raises no event.
  if (text == text_) {
    caret_ = text_.size();
    return;
  }
  text_ = std::move(text);
  caret_ = text_.size();
  Changed();
}

void InputField::SetTextWithoutNotify(std::string text) {
  text_ = std::move(text);
  caret_ = text_.size();
  ShowText();
}

bool InputField::IsFocused() const {
  // A destroyed field counts as unfocused, and its World is not asked for.
  const UiSystem* ui = IsDestroyed() ? nullptr : UiSystem::Of(GetWorld());
  return ui && ui->FocusedField() == this;
}

void InputField::Focus() {
  if (IsFocused() || !IsInteractable()) return;
  UiSystem* ui = UiSystem::Of(GetWorld());
  if (!ui) return;
  // The old field ends its edit, raising its onEndEdit, before this one takes the focus.
  if (InputField* old = ui->FocusedField(); old && old != this) old->Unfocus();
  ui->SetFocused(this);
  focusTime_ = GetWorld().Time().UnscaledTime();
  caret_ = text_.size();
  ApplyTint();
}

void InputField::Unfocus() {
  if (!IsFocused()) return;
  // Focus is cleared before the event, so a listener that calls Unfocus again returns at once
  // instead of raising onEndEdit twice. The UiSystem exists here because IsFocused found it.
  UiSystem::Of(GetWorld())->SetFocused(nullptr);
  ApplyTint();
  onEndEdit.Raise(text_);
}

void InputField::OnPointerPress(const PointerEvent& e) {
  Selectable::OnPointerPress(e);
  Focus();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  ShowText();
}

void InputField::OnDisable() {
  // Comes first because Unfocus applies a state tint, and the base class must have the last word
  // with the normal colour.
  Unfocus();
  Selectable::OnDisable();
}

void InputField::OnUpdate() {
  Selectable::OnUpdate();
  if (!IsFocused()) return;
  // Ends the edit when the field or a canvas group above it stops being interactable.
  if (!IsInteractable()) {
    Unfocus();
    return;
  }
  const Input* input = GetWorld().Service<Input>();
  if (!input) return;
  // In the order typed: "End, Backspace, 7" is not "7, Backspace, End".
  for (const Input::Keystroke& k : input->Keystrokes()) {
    // Return, Escape or a listener may drop the focus partway through; the remaining keystrokes
    // are then ignored.
    if (!IsFocused()) break;
    if (!k.text.empty()) {
      Insert(k.text);
      continue;
    }
    switch (k.key) {
      case Key::Backspace:
        Backspace();
        break;
      case Key::Delete:
        DeleteForward();
        break;
      case Key::Left:
        if (caret_ > 0) {
          // Steps back until a lead byte: in a text of one 1-byte and one 2-byte character, the
          // caret goes from 3 to 1.
          do --caret_;
          while (caret_ > 0 && IsContinuation(static_cast<unsigned char>(text_[caret_])));
        }
        break;
      case Key::Right:
        if (caret_ < text_.size()) {
          do ++caret_;
          while (caret_ < text_.size() &&
                 IsContinuation(static_cast<unsigned char>(text_[caret_])));
        }
        break;
      case Key::Home:
        caret_ = 0;
        break;
      case Key::End:
        caret_ = text_.size();
        break;
      // Both keys keep the text as it stands; Escape does not restore the earlier one.
      case Key::Return:
      case Key::Escape:
        Unfocus();
        break;
      default:
        break;
    }
  }
}

// Judges one typed character against the current text and caret, so unfinished numbers such as "-"
// or "1e" can stand in the field. Text given to SetText does not pass through here.
bool InputField::Accepts(char32_t c) const {
  if (c < 0x20 || c == 0x7F) return false;
  switch (contentType) {
    case InputContentType::Standard:
      return true;
    case InputContentType::IntegerNumber:
    case InputContentType::DecimalNumber:
      if (c >= U'0' && c <= U'9') return true;
      // A minus sign goes only at the very start, and only if none is there yet.
      if (c == U'-' && caret_ == 0) return text_.empty() || text_[0] != '-';
      if (contentType == InputContentType::DecimalNumber) {
        // An exponent: one 'e' after the mantissa's digits, then an optional sign.
        const bool hasExponent = text_.find_first_of("eE") != std::string::npos;
        const char before = caret_ > 0 ? text_[caret_ - 1] : '\0';
        // The point is refused once an exponent exists, wherever the caret is. Typing 1.5e-3
        // passes: the e follows a digit and the minus follows the e.
        if (c == U'.') return text_.find('.') == std::string::npos && !hasExponent;
        if (c == U'e' || c == U'E')
          return !hasExponent && ((before >= '0' && before <= '9') || before == '.');
        if (c == U'-' || c == U'+') return before == 'e' || before == 'E';
      }
      return false;
  }
  return false;
}

void InputField::Insert(const std::string& typed) {
  bool changed = false;
  for (CodePoint cp : Decode(typed)) {
    // A decimal comma is turned into a point before the check, so "1,5" is stored as "1.5".
    if (contentType == InputContentType::DecimalNumber && cp.value == U',') cp = {U'.', "."};
    // A refused character is skipped and the rest still goes in: "12a3" in an integer field gives
    // "123".
    if (!Accepts(cp.value)) continue;
    // The limit counts characters, not bytes, and 0 or less means no limit.
    if (characterLimit > 0 && CountCodePoints(text_) >= static_cast<std::size_t>(characterLimit))
      break;
    text_.insert(caret_, cp.bytes);
    // The caret moves before listeners run, so if one calls SetText, the caret position it sets
    // stands.
    caret_ += cp.bytes.size();
    changed = true;
    // Each character is its own change, so listeners see every intermediate text.
    Changed();
  }
  // Restarts the blink, keeping the caret visible just after typing.
  if (changed) focusTime_ = GetWorld().Time().UnscaledTime();
}

void InputField::Backspace() {
  if (caret_ == 0) return;
  std::size_t start = caret_ - 1;
  while (start > 0 && IsContinuation(static_cast<unsigned char>(text_[start]))) --start;
  text_.erase(start, caret_ - start);
  caret_ = start;
  focusTime_ = GetWorld().Time().UnscaledTime();
  Changed();
}

void InputField::DeleteForward() {
  if (caret_ >= text_.size()) return;
  std::size_t end = caret_ + 1;
  while (end < text_.size() && IsContinuation(static_cast<unsigned char>(text_[end]))) ++end;
  // The caret stays put, as the bytes after it close up to its offset.
  text_.erase(caret_, end - caret_);
  Changed();
}

void InputField::Changed() {
  ShowText();
  onValueChanged.Raise(text_);
}

void InputField::ShowText() {
  if (Text* t = textComponent.Get()) t->text = text_;
  // The placeholder shows only while the text is empty.
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::PaintCaret(Painter2D& painter, float screenHeight, float groupAlpha) const {
  if (!IsFocused()) return;
  const double since = GetWorld().Time().UnscaledTime() - focusTime_;
  // Visible for the first half of each second since the last focus or restart.
  if (std::fmod(since, 1.0) >= 0.5) return;
  const Text* t = textComponent.Get();
  if (!t) return;
  const Font* font = t->ResolvedFont();
  const UiFrame frame = FrameOf(t->Object());
  const UiRect r = frame.ScreenRect();
  const float px = t->fontSize * std::abs(frame.scale.y);
  if (!font || px <= 0) return;
  // Measured at the pixel size the text is painted with, so the caret lines up with the glyphs.
  const float before = font->MeasureText(text_.substr(0, caret_), px).x;
  const float whole = font->MeasureText(text_, px).x;
  const float lineH = font->LineHeight(px);
  const int row = static_cast<int>(t->alignment) / 3, col = static_cast<int>(t->alignment) % 3;
  float x = r.min.x + before;
  // The line is centred as a whole: in a rectangle 200 wide, a text of 80 with 30 before the caret
  // puts it at 60 + 30 = 90.
  if (col == 1) x = r.min.x + (r.Width() - whole) * 0.5f + before;
  if (col == 2) x = r.max.x - whole + before;
  float top = r.max.y;  // y up
  // Centres one line height: a rectangle 40 high with a line of 20 starts 10 below the top.
  if (row == 1) top = r.max.y - (r.Height() - lineH) * 0.5f;
  if (row == 2) top = r.min.y + lineH;
  // At least one pixel wide, so a small canvas scale cannot make the caret vanish.
  const float w = std::max(1.0f, caretWidth * std::abs(frame.scale.x));
  Color4 c = caretColor;
  c.a *= groupAlpha;
  painter.DrawRect({x, screenHeight - top, w, lineH}, c);
}

}  // namespace sq
