#pragma once
// SdlEventPump: feeds SDL's window, touch, mouse and keyboard events into an Input.
//
// - Finger events: SDL's normalised coordinates become pixels of the drawable area (x from the
//   left, y from the bottom); each finger gets the lowest free small id (see input.h).
// - Mouse: the left button acts as finger 3. Mouse events that SDL makes up from touches, and
//   touch events it makes up from the mouse, are ignored, so one finger is never seen twice.
//   Window coordinates are scaled to drawable pixels on high-DPI screens.
// - Keys (auto-repeat ignored) and typed text; losing the window focus cancels every touch and
//   releases every key; a quit request (closing the window) sets Input::QuitRequested.
// - Window size changes update the screen size.
// Main thread only, like SDL's event queue.

#include "engine/event/event.h"
#include "engine/input/input.h"

union SDL_Event;
struct SDL_Window;

namespace sq {

class SdlEventPump {
 public:
  // `window` may be null (no window: the screen size comes only from resize events).
  SdlEventPump(Input& input, SDL_Window* window);
  ~SdlEventPump();
  SdlEventPump(const SdlEventPump&) = delete;
  SdlEventPump& operator=(const SdlEventPump&) = delete;

  // Makes Input::BeginFrame pump SDL's queue first, so the events of a frame are read at the
  // Input point of that frame.
  void Attach();
  void Detach();

  // Polls every event SDL has queued and handles each.
  void Pump();
  // Handles one event: feeds the input, then raises onEvent with it.
  void Handle(const SDL_Event& event);

  // Every event polled, after the input has seen it (for the app and the UI).
  Event<const SDL_Event&> onEvent;

 private:
  void UpdateScreenSize();
  Vec2 MousePixel(int x, int y) const;

  Input& input_;
  SDL_Window* window_;
  bool attached_ = false;
};

// The key for an SDL key code; Key::Unknown for keys the engine does not name.
Key KeyFromSdl(int sdlKeycode);

}  // namespace sq
