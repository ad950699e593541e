/*
 * Feeds an Input from SDL's event queue. Once attached, Pump runs at the start of
 * Input::BeginFrame, takes events until the queue is empty and passes each to Handle, which
 * converts positions to pixels with y from the bottom and key codes to Key values. Conversions use
 * the screen size held by the Input, so a resize affects the events handled after it.
 */
#include "engine/input/sdl_event_pump.h"

#include <SDL.h>

namespace sq {

// The three ranges rely on the codes and the Key values both being consecutive: SDLK_c is SDLK_a +
// 2 and becomes Key::A + 2, which is Key::C. Unknown is ignored by KeyDown and KeyUp.
Key KeyFromSdl(int code) {
  if (code >= SDLK_a && code <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
  if (code >= SDLK_F1 && code <= SDLK_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  switch (code) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;  // the phone's back button
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftControl;
    case SDLK_RCTRL:
      return Key::RightControl;
    case SDLK_LALT:
      return Key::LeftAlt;
    case SDLK_RALT:
      return Key::RightAlt;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return Key::Minus;
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD:
      return Key::Period;
    case SDLK_COMMA:
      return Key::Comma;
    default:
      return Key::Unknown;
  }
}

SdlEventPump::SdlEventPump(Input& input, SDL_Window* window) : input_(input), window_(window) {
  UpdateScreenSize();
}

SdlEventPump::~SdlEventPump() {
  Detach();
}

void SdlEventPump::Attach() {
  input_.SetEventSource([this] { Pump(); });
  attached_ = true;
}

// The source captures this, so it must be removed before the pump goes away. The flag keeps a pump
// that is not attached from removing a source set elsewhere.
void SdlEventPump::Detach() {
  if (attached_) input_.SetEventSource(nullptr);
  attached_ = false;
}

void SdlEventPump::UpdateScreenSize() {
  if (!window_) return;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  input_.SetScreenSize(w, h);
}

// SDL gives the mouse in window units, which differ from pixels on a high density display. With a
// 400 by 300 window of 800 by 600 pixels, the point (100, 10) becomes (200, 580).
Vec2 SdlEventPump::MousePixel(int x, int y) const {
  float sx = 1, sy = 1;
  if (window_) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww > 0 && wh > 0) {
      sx = float(input_.ScreenWidth()) / float(ww);
      sy = float(input_.ScreenHeight()) / float(wh);
    }
  }
  return {float(x) * sx, float(input_.ScreenHeight()) - float(y) * sy};
}

void SdlEventPump::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

void SdlEventPump::Handle(const SDL_Event& e) {
  const Vec2 screen = input_.ScreenSize();
  // SDL finger positions run from 0 to 1 with y from the top, so y 0.25 on a height of 600 gives
  // 450.
  auto fingerPixel = [&](const SDL_TouchFingerEvent& f) {
    return Vec2{f.x * screen.x, (1.0f - f.y) * screen.y};
  };
  switch (e.type) {
    // SDL can make touch events from the mouse and mouse events from touches; the id checks here
    // and below drop those, or one press would arrive as two fingers.
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
        input_.PlatformTouchDown(e.tfinger.fingerId, fingerPixel(e.tfinger));
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
        input_.PlatformTouchMove(e.tfinger.fingerId, fingerPixel(e.tfinger));
      break;
    case SDL_FINGERUP:
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
        input_.PlatformTouchUp(e.tfinger.fingerId, fingerPixel(e.tfinger));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        input_.MouseDown(MousePixel(e.button.x, e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        input_.MouseUp(MousePixel(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) input_.MouseMove(MousePixel(e.motion.x, e.motion.y));
      break;
    case SDL_KEYDOWN:
      // Repeats are dropped here because KeyDown would record each as a keystroke.
      if (!e.key.repeat) input_.KeyDown(KeyFromSdl(e.key.keysym.sym));
      break;
    case SDL_KEYUP:
      input_.KeyUp(KeyFromSdl(e.key.keysym.sym));
      break;
    case SDL_TEXTINPUT:
      input_.TypeText(e.text.text);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          if (window_)
            UpdateScreenSize();
          else
            input_.SetScreenSize(e.window.data1, e.window.data2);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Releases may not reach this window once the focus is lost, so nothing is left held.
          input_.CancelAll();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          input_.RequestQuit();
          break;
        default:
          break;
      }
      break;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      input_.RequestQuit();
      break;
    default:
      break;
  }
  // Raised after the Input has the event, and also for events ignored above.
  onEvent.Raise(e);
}

}  // namespace sq
