/*
 * Turns touch and key events that arrive at any time into a state that changes once a frame. The
 * feed methods append to queues, one per finger id and others for keys, text and keystrokes;
 * BeginFrame drains them and rebuilds what the getters return. downAtEvents tells whether a finger
 * is down after all its queued events, while inFrame tells whether the game sees it now, and the
 * two may differ for several frames. The feed decides by the first, Advance by the second.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/log/log.h"
#include "engine/scene/scene.h"

namespace sq {

namespace {

// clang-format off
constexpr std::array<const char*, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "Unknown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "Space", "Return", "Escape", "Backspace", "Tab", "Delete", "Home", "End",
    "Left", "Right", "Up", "Down",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Minus", "Period", "Comma"};
// clang-format on

}  // namespace

const char* TouchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Cancelled:
      return "cancelled";
  }
  return "?";
}

// The table is indexed by the enum's value, so both must keep the same order; a value past the end
// gives Unknown.
const char* KeyName(Key key) {
  const auto i = static_cast<std::size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i] : "Unknown";
}

Key KeyFromName(std::string_view name) {
  for (std::size_t i = 1; i < kKeyNames.size(); ++i)
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  return Key::Unknown;
}

Input::Input() = default;

Input::~Input() {
  Uninstall();
}

// Uninstalls first, so a second call moves the hook instead of leaving two that would each advance
// the phases.
void Input::Install(World& world) {
  Uninstall();
  world_ = &world;
  hookId_ = world.AddFrameHook(FramePhase::Input, [this] { BeginFrame(); });
  world.SetService<Input>(this);
}

Input* Input::Of(const World& world) {
  return world.Service<Input>();
}

void Input::Uninstall() {
  if (!world_) return;
  world_->RemoveFrameHook(hookId_);
  // Another Input may have become the service since; it must keep its place.
  if (world_->Service<Input>() == this) world_->SetService<Input>(nullptr);
  world_ = nullptr;
}

const Touch& Input::GetTouch(int index) const {
  if (index >= 0 && index < TouchCount()) return touches_[static_cast<std::size_t>(index)];
  Log::Warning("Input::GetTouch: no touch at index {0} ({1} this frame)", index, TouchCount());
  // Static, because the method returns a reference that must outlive the call.
  static const Touch kNone = [] {
    Touch t;
    t.fingerId = -1;
    t.phase = TouchPhase::Cancelled;
    return t;
  }();
  return kNone;
}

std::optional<Touch> Input::FindTouch(std::int32_t fingerId) const {
  for (const Touch& t : touches_)
    if (t.fingerId == fingerId) return t;
  return std::nullopt;
}

bool Input::GetKeyDown(Key key) const {
  const int i = static_cast<int>(key);
  return i > 0 && i < kKeyCount && down_[i];
}

bool Input::GetKey(Key key) const {
  const int i = static_cast<int>(key);
  return i > 0 && i < kKeyCount && held_[i];
}

bool Input::GetKeyUp(Key key) const {
  const int i = static_cast<int>(key);
  return i > 0 && i < kKeyCount && up_[i];
}

void Input::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(0, width);
  screenHeight_ = std::max(0, height);
}

Input::Finger* Input::FindFinger(std::int32_t id) {
  for (Finger& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

Input::Finger& Input::GetFinger(std::int32_t id) {
  if (Finger* f = FindFinger(id)) return *f;
  Finger& f = fingers_.emplace_back();
  f.id = id;
  return f;
}

// Goes by the queued events and not by the frame, so an id is free as soon as its lift is queued,
// even while the game still sees the old touch.
bool Input::IdInUse(std::int32_t id) const {
  for (const Finger& f : fingers_)
    if (f.id == id && f.downAtEvents) return true;
  return false;
}

// With 0 and 1 down it gives 2; with 0, 1 and 2 down and the mouse holding 3 it gives 4.
std::int32_t Input::LowestFreeId() const {
  std::int32_t id = 0;
  while (IdInUse(id)) ++id;
  return id;
}

// A new press of an id whose lift is still queued goes behind it in the same queue, so the old
// touch is finished before the new one begins.
void Input::Queue(std::int32_t id, Kind kind, Vec2 position, bool isMouse) {
  Finger& f = GetFinger(id);
  f.queue.push_back({kind, position, isMouse});
  f.downAtEvents = kind == Kind::Down || kind == Kind::Move;
}

void Input::TouchDown(std::int32_t fingerId, Vec2 position) {
  if (IdInUse(fingerId)) {
    Queue(fingerId, Kind::Move, position);
    return;
  }
  Queue(fingerId, Kind::Down, position);
}

void Input::TouchMove(std::int32_t fingerId, Vec2 position) {
  if (IdInUse(fingerId)) Queue(fingerId, Kind::Move, position);
}

void Input::TouchUp(std::int32_t fingerId, Vec2 position) {
  if (!IdInUse(fingerId)) return;
  // Without this a later event of that platform finger would still reach the id, which may by then
  // belong to another touch.
  ForgetPlatformId(fingerId);
  // When the mouse's touch is ended by id, MouseUp must not queue a second lift. mouseHeld_ stays
  // true until the button itself is released.
  if (fingerId == kMouseFingerId && mouseOwnsId_) mouseOwnsId_ = false;
  Queue(fingerId, Kind::Up, position);
}

void Input::TouchCancel(std::int32_t fingerId) {
  if (!IdInUse(fingerId)) return;
  ForgetPlatformId(fingerId);
  if (fingerId == kMouseFingerId && mouseOwnsId_) mouseOwnsId_ = false;
  Queue(fingerId, Kind::Cancel, {});
}

void Input::ForgetPlatformId(std::int32_t fingerId) {
  std::erase_if(platformIds_, [&](const auto& e) { return e.second == fingerId; });
}

std::int32_t Input::PlatformTouchDown(std::int64_t platformId, Vec2 position) {
  for (const auto& [pid, id] : platformIds_)
    if (pid == platformId) {
      // A second down without an up counts as a movement, so the finger keeps its id.
      Queue(id, Kind::Move, position);
      return id;
    }
  const std::int32_t id = LowestFreeId();
  platformIds_.emplace_back(platformId, id);
  Queue(id, Kind::Down, position);
  return id;
}

std::int32_t Input::PlatformTouchMove(std::int64_t platformId, Vec2 position) {
  for (const auto& [pid, id] : platformIds_)
    if (pid == platformId) {
      Queue(id, Kind::Move, position);
      return id;
    }
  return -1;
}

std::int32_t Input::PlatformTouchUp(std::int64_t platformId, Vec2 position) {
  for (auto it = platformIds_.begin(); it != platformIds_.end(); ++it)
    if (it->first == platformId) {
      const std::int32_t id = it->second;
      platformIds_.erase(it);
      Queue(id, Kind::Up, position);
      return id;
    }
  return -1;
}

void Input::MouseDown(Vec2 position) {
  if (mouseHeld_) return;
  mouseHeld_ = true;
  if (IdInUse(kMouseFingerId)) return;  // a screen touch holds id 3: this press is ignored
  mouseOwnsId_ = true;
  Queue(kMouseFingerId, Kind::Down, position, true);
}

void Input::MouseMove(Vec2 position) {
  if (mouseOwnsId_) Queue(kMouseFingerId, Kind::Move, position);
}

void Input::MouseUp(Vec2 position) {
  if (!mouseHeld_) return;
  mouseHeld_ = false;
  if (!mouseOwnsId_) return;
  mouseOwnsId_ = false;
  Queue(kMouseFingerId, Kind::Up, position);
}

void Input::KeyDown(Key key) {
  if (key == Key::Unknown || key >= Key::Count) return;
  keyEvents_.emplace_back(key, true);
  pendingKeystrokes_.push_back({key, {}});
}

void Input::KeyUp(Key key) {
  if (key != Key::Unknown && key < Key::Count) keyEvents_.emplace_back(key, false);
}

void Input::KeyPress(Key key) {
  KeyDown(key);
  KeyUp(key);
}

void Input::TypeText(const std::string& utf8) {
  if (utf8.empty()) return;
  pendingText_ += utf8;
  pendingKeystrokes_.push_back({Key::Unknown, utf8});
}

void Input::CancelAll() {
  // Queue finds the existing entry here, so fingers_ does not grow while it is being walked.
  for (Finger& f : fingers_)
    if (f.downAtEvents) Queue(f.id, Kind::Cancel, {});
  platformIds_.clear();
  mouseHeld_ = false;
  mouseOwnsId_ = false;
  // Release every key that is held once the queued key events are applied.
  bool held[kKeyCount];
  // Works on a copy because held_ still shows the last frame: a key pressed since then needs a
  // release, one already released does not.
  std::copy(std::begin(held_), std::end(held_), held);
  for (const auto& [key, isDown] : keyEvents_) held[static_cast<int>(key)] = isDown;
  for (int i = 1; i < kKeyCount; ++i)
    if (held[i]) keyEvents_.emplace_back(static_cast<Key>(i), false);
}

// Takes from the queue as much as one phase can report. Down at x 10, Move to 12 and Up at 15
// between two frames give Began at 10, then Moved to 12, then Ended at 15 with a delta of 3.
void Input::Advance(Finger& f) {
  std::size_t used = 0;
  auto take = [&]() -> const Pending& { return f.queue[used++]; };
  Touch& t = f.touch;

  if (!f.inFrame) {
    // Only a press starts a record; anything queued before it belongs to a record already gone.
    while (used < f.queue.size() && f.queue[used].kind != Kind::Down) ++used;
    if (used < f.queue.size()) {
      const Pending& down = take();
      t = Touch{.fingerId = f.id,
                .phase = TouchPhase::Began,
                .position = down.position,
                .deltaPosition = {},
                .startPosition = down.position,
                .isMouse = down.isMouse};
      f.inFrame = true;
      // Order comes from a growing counter, since the place in fingers_ may date from an earlier
      // touch with the same id.
      f.order = nextOrder_++;
    }
  } else {
    const Vec2 before = t.position;
    Vec2 at = before;
    bool moved = false;
    while (used < f.queue.size() && f.queue[used].kind == Kind::Move) {
      at = take().position;
      moved = true;
    }
    // A lift stays queued if the position changed. Moves that return to where they began count as
    // no movement, so a lift behind them is reported at once.
    if (moved && !(at.x == before.x && at.y == before.y)) {
      t.phase = TouchPhase::Moved;
      t.position = at;
    } else if (used < f.queue.size() && f.queue[used].kind == Kind::Up) {
      t.phase = TouchPhase::Ended;
      t.position = take().position;
    } else if (used < f.queue.size() && f.queue[used].kind == Kind::Cancel) {
      // A cancel carries no position, so the touch stays where it was.
      take();
      t.phase = TouchPhase::Cancelled;
    } else {
      t.phase = TouchPhase::Stationary;
    }
    t.deltaPosition = t.position - before;
  }
  f.queue.erase(f.queue.begin(), f.queue.begin() + static_cast<std::ptrdiff_t>(used));
}

void Input::BeginFrame() {
  if (eventSource_) eventSource_();

  // Records that ended in the previous frame are gone now.
  for (Finger& f : fingers_)
    if (f.inFrame && (f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Cancelled))
      f.inFrame = false;
  // A finger whose record was just dropped may start a new one here if another press was waiting.
  for (Finger& f : fingers_) Advance(f);
  std::erase_if(fingers_,
                [](const Finger& f) { return !f.inFrame && !f.downAtEvents && f.queue.empty(); });

  std::vector<const Finger*> listed;
  for (const Finger& f : fingers_)
    if (f.inFrame) listed.push_back(&f);
  std::sort(listed.begin(), listed.end(),
            [](const Finger* a, const Finger* b) { return a->order < b->order; });
  touches_.clear();
  for (const Finger* f : listed) touches_.push_back(f->touch);

  std::fill(std::begin(down_), std::end(down_), false);
  std::fill(std::begin(up_), std::end(up_), false);
  for (const auto& [key, isDown] : keyEvents_) {
    const int i = static_cast<int>(key);
    // held_ changes with each event, so a press and release in one frame set both down_ and up_
    // and leave the key not held.
    if (isDown && !held_[i]) down_[i] = true;
    if (!isDown && held_[i]) up_[i] = true;
    held_[i] = isDown;
  }
  keyEvents_.clear();
  frameText_ = std::move(pendingText_);
  pendingText_.clear();
  frameKeystrokes_ = std::move(pendingKeystrokes_);
  pendingKeystrokes_.clear();
}

}  // namespace sq
