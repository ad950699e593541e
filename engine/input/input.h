#pragma once
// Input: the touches, keys, typed text and screen size the game reads during a frame.
//
// Screen space is in pixels of the drawable area, x from the left edge and y from the bottom
// edge (the same screen space as the cameras'), so (0, 0) is the lower left corner and
// (width, height) the upper right one.
//
// Events arrive between frames, from the SDL event pump or from the scripted feed below. The
// state the game reads changes only at the Input point of the frame (BeginFrame), so it stays the
// same from the pointer dispatch to the end of the frame:
// - A touch that went down is reported as Began in the first frame after. It is Moved in a
//   frame in which its position changed, Stationary in a frame in which it did not, Ended (or
//   Cancelled) in the frame after it was lifted, and gone from the list in the frame after that.
// - A touch reports one phase a frame. Movements queued behind a press are reported in the frame
//   after Began, and a lift queued behind movements in the frame after Moved, so a tap that went
//   down and up between two frames is still seen as Began, then Ended.
// - Finger ids are small integers, the lowest free one when a finger comes down (0, 1, 2, ...),
//   like a phone's touch indices: the game keeps four finger slots by id.
// - The mouse acts as finger kMouseFingerId (3) while its left button is held: press = Began,
//   drag = Moved, held still = Stationary, release = Ended. Screen touches skip id 3 while the
//   mouse holds it (the next free id is taken). A mouse press while a screen touch holds id 3 is
//   ignored until the button is released (the touch keeps its record).
// - Touches are listed in the order they came down.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/vec.h"

namespace sq {

class World;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

const char* TouchPhaseName(TouchPhase phase);

struct Touch {
  std::int32_t fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;       // pixels, y from the bottom
  Vec2 deltaPosition;  // movement since the previous frame, pixels
  Vec2 startPosition;  // where it came down, pixels
  bool isMouse = false;
};

inline constexpr std::int32_t kMouseFingerId = 3;

// Keys by what they mean, independent of the platform's key codes.
// clang-format off
enum class Key : std::uint16_t {
  Unknown = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Return, Escape, Backspace, Tab, Delete, Home, End,
  Left, Right, Up, Down,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Period, Comma,
  Count
};
// clang-format on

const char* KeyName(Key key);
// The key of a name as KeyName gives it ("A", "Space", "Num1", ...); Unknown when there is none.
Key KeyFromName(std::string_view name);

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Registers BeginFrame at FramePhase::Input and this object as the World's Input service.
  // Uninstalled by the destructor (the World must outlive it, or call Uninstall first).
  void Install(World& world);
  void Uninstall();
  // The World's Input service, or null.
  static Input* Of(const World& world);

  // --- What the game reads; fixed for the whole frame. ---
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  // index from 0 to TouchCount() - 1. Any other index logs a warning and gives a cancelled
  // touch with finger id -1, which presses nothing.
  const Touch& GetTouch(int index) const;
  const std::vector<Touch>& Touches() const { return touches_; }
  // The touch with this finger id in this frame, if there is one.
  std::optional<Touch> FindTouch(std::int32_t fingerId) const;

  // The key went down since the previous frame (key repeats do not count).
  bool GetKeyDown(Key key) const;
  // The key is held at this frame (after the events of the frame).
  bool GetKey(Key key) const;
  // The key was released since the previous frame.
  bool GetKeyUp(Key key) const;
  // UTF-8 text typed since the previous frame (text entry, not key presses).
  const std::string& TextTyped() const { return frameText_; }
  // One step of typing: a key that went down (text empty) or text typed (key Unknown).
  struct Keystroke {
    Key key = Key::Unknown;
    std::string text;
  };
  // The key downs and the text typed since the previous frame, in the order they arrived (every
  // press counts, also a key pressed twice in one frame). What a text editor applies in turn.
  const std::vector<Keystroke>& Keystrokes() const { return frameKeystrokes_; }

  // Screen size in pixels; updated immediately when the window changes.
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  Vec2 ScreenSize() const { return {float(screenWidth_), float(screenHeight_)}; }
  void SetScreenSize(int width, int height);

  // The window was asked to close (or the process got a quit signal).
  bool QuitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

  // --- Feed: events between frames. Positions in pixels, y from the bottom. ---
  // Screen touches by an explicit finger id (scripted sessions and tests). A down for an id that
  // is already down moves it; moves and ups of an id that is not down are ignored.
  void TouchDown(std::int32_t fingerId, Vec2 position);
  void TouchMove(std::int32_t fingerId, Vec2 position);
  void TouchUp(std::int32_t fingerId, Vec2 position);
  void TouchCancel(std::int32_t fingerId);
  // Screen touches by a platform finger id of any value; each gets the lowest free small id
  // while it is down. Returns that id (-1 when the event was ignored).
  std::int32_t PlatformTouchDown(std::int64_t platformId, Vec2 position);
  std::int32_t PlatformTouchMove(std::int64_t platformId, Vec2 position);
  std::int32_t PlatformTouchUp(std::int64_t platformId, Vec2 position);
  // Left mouse button and pointer (finger kMouseFingerId).
  void MouseDown(Vec2 position);
  void MouseMove(Vec2 position);
  void MouseUp(Vec2 position);
  void KeyDown(Key key);
  void KeyUp(Key key);
  // Down and up before the next frame: seen as GetKeyDown and GetKeyUp in that frame.
  void KeyPress(Key key);
  void TypeText(const std::string& utf8);
  // Everything held goes away: touches are Cancelled, keys released (window focus lost).
  void CancelAll();

  // Called at the start of BeginFrame, before the queued events are applied (the event pump).
  void SetEventSource(std::function<void()> source) { eventSource_ = std::move(source); }

  // Applies the events queued since the previous frame and advances the phases. Runs at
  // FramePhase::Input once installed; tests without a World may call it directly.
  void BeginFrame();

 private:
  enum class Kind : std::uint8_t { Down, Move, Up, Cancel };
  struct Pending {
    Kind kind;
    Vec2 position;
    bool isMouse;  // for Down: the record is the mouse's
  };
  // One finger id: its queued events and its record in the frame.
  struct Finger {
    std::int32_t id = 0;
    bool downAtEvents = false;  // down as far as the queued events go
    std::vector<Pending> queue;
    bool inFrame = false;  // `touch` is listed in this frame
    Touch touch;
    std::uint64_t order = 0;
  };
  void Advance(Finger& finger);
  Finger* FindFinger(std::int32_t id);
  Finger& GetFinger(std::int32_t id);
  bool IdInUse(std::int32_t id) const;
  std::int32_t LowestFreeId() const;
  // A touch ended by id: the platform finger that held it no longer maps to it.
  void ForgetPlatformId(std::int32_t fingerId);
  void Queue(std::int32_t id, Kind kind, Vec2 position, bool isMouse = false);

  std::vector<Touch> touches_;
  std::vector<Finger> fingers_;
  std::uint64_t nextOrder_ = 0;
  // Platform finger id -> small id, while down.
  std::vector<std::pair<std::int64_t, std::int32_t>> platformIds_;
  bool mouseHeld_ = false;    // the button is down (whether or not it got id 3)
  bool mouseOwnsId_ = false;  // the held button got finger id 3

  static constexpr int kKeyCount = static_cast<int>(Key::Count);
  std::vector<std::pair<Key, bool>> keyEvents_;  // (key, down) in arrival order
  bool held_[kKeyCount] = {};
  bool down_[kKeyCount] = {};
  bool up_[kKeyCount] = {};
  std::string pendingText_;
  std::string frameText_;
  std::vector<Keystroke> pendingKeystrokes_;
  std::vector<Keystroke> frameKeystrokes_;

  int screenWidth_ = 0;
  int screenHeight_ = 0;
  bool quitRequested_ = false;
  std::function<void()> eventSource_;
  World* world_ = nullptr;
  std::uint64_t hookId_ = 0;
};

}  // namespace sq
