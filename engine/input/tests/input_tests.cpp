/*
 * Checks the frame-by-frame view of touches, keys and typed text that Input builds from events fed
 * between calls to BeginFrame. Touch behaviour is a table of cases: each step feeds events,
 * advances one frame and compares the frame's touches, flattened to a string, with the expected
 * one, so ids, phases, positions and order are checked together. Other tests cover touch lookups,
 * key edges, text and installation in a World. The SDL tests send hand-made events through SDL's
 * queue or straight to the pump. They have no window, so a resize event has to come first for
 * finger and mouse positions to become pixels.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/sdl_event_pump.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"

namespace sq {
namespace {

// The frame's touches as "id:phase@x,y" joined by spaces, mouse records marked with "m".
std::string Describe(const Input& input) {
  std::string out;
  for (const Touch& t : input.Touches()) {
    if (!out.empty()) out += ' ';
    // The casts drop fractions, so expected strings hold whole pixels. The "m" tells the mouse
    // from a screen touch that has id 3: "3m:began@8,8" against "3:began@1,1".
    out += std::to_string(t.fingerId) + (t.isMouse ? "m" : "") + ":" + TouchPhaseName(t.phase) +
           "@" + std::to_string(int(t.position.x)) + "," + std::to_string(int(t.position.y));
  }
  return out;
}

// One step of a case: the feed runs, BeginFrame follows, then the touches are compared. An empty
// expected string is a check too: the frame must have no touches at all.
struct Frame {
  std::function<void(Input&)> feed;  // events before the frame
  std::string expected;              // touches in the frame
};

// The frames run in order on one Input, so each starts from the state the previous one left. The
// name becomes part of the GoogleTest test name, so it must be unique in the table and use only
// letters, digits and underscores.
struct PhaseCase {
  const char* name;
  std::vector<Frame> frames;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PhaseCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PhaseCase& c, std::ostream* os) {
  *os << c.name;
}

class Phases : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(Phases, OverFrames) {
  Input input;
  int n = 0;
  for (const Frame& f : GetParam().frames) {
    if (f.feed) f.feed(input);
    input.BeginFrame();
    // EXPECT rather than ASSERT lets the remaining frames run after a mismatch, and the frame
    // number tells which step went wrong.
    EXPECT_EQ(Describe(input), f.expected) << "frame " << n;
    ++n;
  }
}

// A frame without events still advances the input: a touch that began turns stationary, an ended
// one disappears, and phases held back from an earlier frame come out.
const auto kNothing = [](Input&) {};

INSTANTIATE_TEST_SUITE_P(
    Table, Phases,
    ::testing::Values(
        PhaseCase{"press_hold_move_lift",
                  {{[](Input& i) {
                      // The press shows as Began in the frame after it is fed. The touch then
                      // stays listed in each frame up to and including the one that reports Ended,
                      // and is gone in the next.
                      i.TouchDown(0, {10, 20});
                    },
                    "0:began@10,20"},
                   {kNothing, "0:stationary@10,20"},
                   {[](Input& i) {
                      i.TouchMove(0, {15, 20});
                    },
                    "0:moved@15,20"},
                   {kNothing, "0:stationary@15,20"},
                   {[](Input& i) {
                      i.TouchUp(0, {15, 20});
                    },
                    "0:ended@15,20"},
                   {kNothing, ""}}},
        // Several moves between two frames are one Moved at the last position.
        PhaseCase{"moves_coalesce",
                  {{[](Input& i) {
                      i.TouchDown(1, {0, 0});
                    },
                    "1:began@0,0"},
                   {[](Input& i) {
                      i.TouchMove(1, {1, 1});
                      i.TouchMove(1, {2, 2});
                      i.TouchMove(1, {3, 4});
                    },
                    "1:moved@3,4"}}},
        // A move back to the same point is no movement.
        PhaseCase{"move_to_same_point_is_stationary",
                  {{[](Input& i) {
                      i.TouchDown(0, {5, 5});
                    },
                    "0:began@5,5"},
                   {[](Input& i) {
                      i.TouchMove(0, {5, 5});
                    },
                    "0:stationary@5,5"}}},
        // A tap between two frames is still seen whole, one phase a frame.
        PhaseCase{"tap_within_one_frame",
                  {{[](Input& i) {
                      i.TouchDown(0, {10, 10});
                      i.TouchUp(0, {10, 10});
                    },
                    "0:began@10,10"},
                   {kNothing, "0:ended@10,10"},
                   {kNothing, ""}}},
        // Down, drag and lift between two frames: began, moved, ended.
        PhaseCase{"swipe_within_one_frame",
                  {{[](Input& i) {
                      i.TouchDown(0, {0, 0});
                      i.TouchMove(0, {30, 0});
                      // The lift at 40 is not merged into the move to 30. Each keeps its own
                      // position and frame, so the last frame reports Ended at 40,0.
                      i.TouchUp(0, {40, 0});
                    },
                    "0:began@0,0"},
                   {kNothing, "0:moved@30,0"},
                   {kNothing, "0:ended@40,0"},
                   {kNothing, ""}}},
        // The same id coming down again right after a lift: ended first, then a new Began.
        PhaseCase{"lift_and_press_again",
                  {{[](Input& i) {
                      i.TouchDown(0, {1, 1});
                    },
                    "0:began@1,1"},
                   {[](Input& i) {
                      i.TouchUp(0, {1, 1});
                      // One id has one phase a frame, so this press waits: the frame shows the
                      // lift at 1,1, and the Began at 9,9 follows a frame later with no further
                      // event.
                      i.TouchDown(0, {9, 9});
                    },
                    "0:ended@1,1"},
                   {kNothing, "0:began@9,9"},
                   {kNothing, "0:stationary@9,9"}}},
        PhaseCase{"cancel",
                  {{[](Input& i) {
                      // TouchCancel takes no position, so the Cancelled touch below is reported
                      // where it last was, at 1,1.
                      i.TouchDown(2, {1, 1});
                    },
                    "2:began@1,1"},
                   {[](Input& i) { i.TouchCancel(2); }, "2:cancelled@1,1"},
                   {kNothing, ""}}},
        // Touches are listed in the order they came down, whatever their ids.
        PhaseCase{"two_fingers_in_press_order",
                  {{[](Input& i) {
                      i.TouchDown(2, {1, 1});
                    },
                    "2:began@1,1"},
                   {[](Input& i) {
                      i.TouchDown(0, {5, 5});
                      // Finger 0's press is fed before this move, yet finger 2 is still listed
                      // first: order follows the presses, not the latest events.
                      i.TouchMove(2, {2, 2});
                    },
                    "2:moved@2,2 0:began@5,5"},
                   {[](Input& i) {
                      i.TouchUp(2, {2, 2});
                    },
                    "2:ended@2,2 0:stationary@5,5"},
                   {kNothing, "0:stationary@5,5"}}},
        // Moves and lifts of an id that is not down change nothing.
        PhaseCase{"stray_events_ignored",
                  {{[](Input& i) {
                      i.TouchMove(0, {1, 1});
                      i.TouchUp(1, {1, 1});
                      i.TouchCancel(2);
                    },
                    ""}}},
        // A second press of a held id moves it.
        PhaseCase{"press_of_held_id_moves_it",
                  {{[](Input& i) {
                      i.TouchDown(0, {1, 1});
                    },
                    "0:began@1,1"},
                   {[](Input& i) {
                      i.TouchDown(0, {7, 7});
                    },
                    "0:moved@7,7"}}},
        // The mouse as finger 3: press, drag, hold, release.
        PhaseCase{"mouse_as_finger_3",
                  {{[](Input& i) {
                      i.MouseMove({4, 4});
                    },
                    ""},  // hovering is no touch
                   {[](Input& i) {
                      i.MouseDown({5, 6});
                    },
                    "3m:began@5,6"},
                   {[](Input& i) {
                      i.MouseMove({8, 6});
                    },
                    "3m:moved@8,6"},
                   {kNothing, "3m:stationary@8,6"},
                   {[](Input& i) {
                      i.MouseUp({8, 6});
                    },
                    "3m:ended@8,6"},
                   {[](Input& i) {
                      // With the button up again, motion is hovering and brings no touch back.
                      i.MouseMove({9, 9});
                    },
                    ""}}},
        // Platform fingers get the lowest free ids and skip the mouse's id 3.
        PhaseCase{"platform_ids_skip_mouse",
                  {{[](Input& i) {
                      // The mouse holds id 3 from the start. The platform ids 1000, 77, -5 and 9
                      // then become 0, 1, 2 and 4 in order of arrival; their own values, negative
                      // ones included, play no part.
                      i.MouseDown({0, 0});
                      i.PlatformTouchDown(1000, {1, 1});
                      i.PlatformTouchDown(77, {2, 2});
                      i.PlatformTouchDown(-5, {3, 3});
                      i.PlatformTouchDown(9, {4, 4});
                    },
                    "3m:began@0,0 0:began@1,1 1:began@2,2 2:began@3,3 4:began@4,4"},
                   {[](Input& i) {
                      // Id 1 is freed and taken again before the same frame, so that frame shows
                      // only its end at 2,2. The new finger's Began comes a frame later, listed
                      // last because it came down last.
                      i.PlatformTouchUp(77, {2, 2});
                      i.PlatformTouchDown(12, {6, 6});  // takes the freed id 1
                    },
                    "3m:stationary@0,0 0:stationary@1,1 1:ended@2,2 2:stationary@3,3 "
                    "4:stationary@4,4"},
                   {kNothing,
                    "3m:stationary@0,0 0:stationary@1,1 2:stationary@3,3 4:stationary@4,4 "
                    "1:began@6,6"}}},
        // A mouse press while a screen touch holds id 3 is ignored until it is released.
        PhaseCase{"mouse_press_while_touch_holds_3",
                  {{[](Input& i) {
                      i.TouchDown(3, {1, 1});
                    },
                    "3:began@1,1"},
                   {[](Input& i) {
                      // Id 3 is taken by a screen touch, so neither this press nor the move after
                      // it may disturb that touch: it stays stationary at 1,1.
                      i.MouseDown({5, 5});
                      i.MouseMove({6, 6});
                    },
                    "3:stationary@1,1"},
                   {[](Input& i) {
                      i.TouchUp(3, {1, 1});
                      i.MouseMove({7, 7});  // still the ignored press
                    },
                    "3:ended@1,1"},
                   {[](Input& i) {
                      // Lifting the screen touch did not turn the ignored press into a touch. The
                      // button has to go up here first, and then the next press can begin as
                      // finger 3.
                      i.MouseUp({7, 7});
                    },
                    ""},
                   {[](Input& i) {
                      i.MouseDown({8, 8});
                    },
                    "3m:began@8,8"}}},
        // A platform finger whose id was ended by the script does not move the id's next touch.
        PhaseCase{"scripted_end_of_platform_finger",
                  {{[](Input& i) {
                      i.PlatformTouchDown(50, {1, 1});
                    },
                    "0:began@1,1"},
                   {[](Input& i) {
                      // Platform finger 50 was given id 0, and this ends that id directly, behind
                      // the platform finger's back.
                      i.TouchUp(0, {1, 1});
                    },
                    "0:ended@1,1"},
                   {[](Input& i) {
                      i.TouchDown(0, {5, 5});
                      // Finger 50 no longer leads to id 0, so its late move and lift find nothing
                      // to act on. The new touch with that id begins at 5,5 and stays there
                      // instead of jumping to 9,9 or ending.
                      i.PlatformTouchMove(50, {9, 9});
                      i.PlatformTouchUp(50, {9, 9});
                    },
                    "0:began@5,5"},
                   {kNothing, "0:stationary@5,5"}}},
        // Losing focus cancels the held touches.
        PhaseCase{"cancel_all",
                  {{[](Input& i) {
                      i.TouchDown(0, {1, 1});
                      i.MouseDown({2, 2});
                    },
                    "0:began@1,1 3m:began@2,2"},
                   {[](Input& i) { i.CancelAll(); }, "0:cancelled@1,1 3m:cancelled@2,2"},
                   {[](Input& i) {
                      // The real button is still released some time after the cancel. That release
                      // must not report the touch a second time.
                      i.MouseUp({2, 2});
                    },
                    ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputTouch, DeltaAndStartPosition) {
  Input input;
  input.TouchDown(0, {10, 10});
  input.BeginFrame();
  input.TouchMove(0, {13, 6});
  input.BeginFrame();
  // GetTouch takes an index into the frame's list, not a finger id; here both happen to be 0.
  const Touch t = input.GetTouch(0);
  // The delta is measured from the previous frame: (13 - 10, 6 - 10) = (3, -4). The start position
  // stays at the press.
  EXPECT_EQ(t.deltaPosition, (Vec2{3, -4}));
  EXPECT_EQ(t.startPosition, (Vec2{10, 10}));
  ASSERT_TRUE(input.FindTouch(0));
  EXPECT_FALSE(input.FindTouch(1));
  // A frame without a move brings the delta back to zero instead of repeating the last one.
  input.BeginFrame();
  EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vec2{0, 0}));
}

struct BadIndex {
  int touches;  // fingers down in the frame
  int index;
};

class BadTouchIndices : public ::testing::TestWithParam<BadIndex> {};

TEST_P(BadTouchIndices, WarnAndGiveATouchThatPressesNothing) {
  const BadIndex c = GetParam();
  Input input;
  for (int id = 0; id < c.touches; ++id) input.TouchDown(id, {10, 10});
  input.BeginFrame();
  // Capturing starts after the touches are set up, so the log holds only what GetTouch writes. The
  // comparison below is exact: one warning and nothing else, for example "no touch at index -1 (2
  // this frame)".
  ScopedLogCapture log;
  const Touch& t = input.GetTouch(c.index);
  EXPECT_EQ(t.fingerId, -1);
  EXPECT_EQ(t.phase, TouchPhase::Cancelled);
  EXPECT_EQ(log.Lines(), (std::vector<LogLine>{
                             {LogLevel::Warning, "Input::GetTouch: no touch at index " +
                                                     std::to_string(c.index) + " (" +
                                                     std::to_string(c.touches) + " this frame)"}}));
  EXPECT_EQ(input.TouchCount(), c.touches) << "the frame's touches are untouched";
}

// The indices lie just below the range, just past its end, in a frame with no touches, and far
// beyond it.
INSTANTIATE_TEST_SUITE_P(Indices, BadTouchIndices,
                         ::testing::Values(BadIndex{2, -1}, BadIndex{2, 2}, BadIndex{0, 0},
                                           BadIndex{2, 1 << 30}));

TEST(InputKeys, DownHeldUpOverFrames) {
  Input input;
  input.KeyDown(Key::Space);
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyDown(Key::Space));
  EXPECT_TRUE(input.GetKey(Key::Space));
  EXPECT_FALSE(input.GetKeyDown(Key::R));

  input.KeyDown(Key::Space);  // a repeat of a held key is not a new press
  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyDown(Key::Space));
  EXPECT_TRUE(input.GetKey(Key::Space));

  input.KeyUp(Key::Space);
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyUp(Key::Space));
  EXPECT_FALSE(input.GetKey(Key::Space));
  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyUp(Key::Space));

  // A press and release between two frames still counts as went down in the next frame.
  input.KeyPress(Key::R);
  input.BeginFrame();
  // Both edges show in one frame while the key does not count as held. A touch tap differs: its
  // two phases are spread over two frames.
  EXPECT_TRUE(input.GetKeyDown(Key::R));
  EXPECT_TRUE(input.GetKeyUp(Key::R));
  EXPECT_FALSE(input.GetKey(Key::R));
  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyDown(Key::R));

  // Focus loss releases held keys, also ones pressed just before it.
  input.KeyDown(Key::A);
  input.BeginFrame();
  input.KeyDown(Key::B);
  input.CancelAll();
  input.BeginFrame();
  EXPECT_FALSE(input.GetKey(Key::A));
  EXPECT_FALSE(input.GetKey(Key::B));
  // Cancelling counts as a release, so A, which was held in the previous frame, reports its up
  // edge.
  EXPECT_TRUE(input.GetKeyUp(Key::A));
}

TEST(InputKeys, NamesRoundTrip) {
  // Each key needs a name of its own: if two shared one, the name would lead back to just one of
  // them and the other would fail here.
  for (int i = 1; i < int(Key::Count); ++i)
    EXPECT_EQ(KeyFromName(KeyName(Key(i))), Key(i)) << KeyName(Key(i));
  EXPECT_EQ(KeyFromName("NoSuchKey"), Key::Unknown);
  // SDL gives letters, digits and space their character codes but builds the code for F12 from its
  // scancode, so both kinds are sampled.
  EXPECT_EQ(KeyFromSdl(SDLK_r), Key::R);
  EXPECT_EQ(KeyFromSdl(SDLK_7), Key::Num7);
  EXPECT_EQ(KeyFromSdl(SDLK_F12), Key::F12);
  EXPECT_EQ(KeyFromSdl(SDLK_SPACE), Key::Space);
}

TEST(InputText, TypedTextLastsOneFrame) {
  Input input;
  input.TypeText("0.");
  input.TypeText("25");
  input.BeginFrame();
  // Pieces typed before the same frame are joined in order. The next frame starts with empty text.
  EXPECT_EQ(input.TextTyped(), "0.25");
  input.BeginFrame();
  EXPECT_EQ(input.TextTyped(), "");
}

TEST(InputWorld, InstalledAtTheInputPointOfTheFrame) {
  World world;
  Input input;
  input.Install(world);
  EXPECT_EQ(Input::Of(world), &input);
  std::string seenAtPointer;
  // The hook records what a Pointer-phase reader sees, so the input must already have advanced
  // when it runs within the same Step.
  world.AddFrameHook(FramePhase::Pointer, [&] { seenAtPointer = Describe(input); });
  input.TouchDown(0, {3, 4});
  world.Step(1.0 / 60);
  EXPECT_EQ(seenAtPointer, "0:began@3,4");
  input.Uninstall();
  EXPECT_EQ(world.Service<Input>(), nullptr);
  // The hook still runs and describes the input again. Had this step advanced the input, the touch
  // would now read "0:stationary@3,4".
  world.Step(1.0 / 60);
  EXPECT_EQ(seenAtPointer, "0:began@3,4");  // no longer advanced
}

// The SDL pump, fed through SDL's own event queue (no window: sizes from resize events).
class Pump : public ::testing::Test {
 protected:
  // Only SDL's event subsystem is started, so no display is needed. Starting and quitting SDL
  // around each test keeps events left in the queue from reaching the next one.
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }

  // SDL copies the event into its queue, so passing the address of the parameter is fine. A result
  // of 1 means queued; 0 means an event filter dropped it. A failed ASSERT leaves only this
  // helper, and the test itself goes on.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // The position is normalised, from 0 to 1 with y counted from the top, as SDL reports fingers.
  static SDL_Event Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // The position is in window coordinates with y counted from the top. `which` names the mouse, or
  // SDL_TOUCH_MOUSEID for an event made up from a touch.
  static SDL_Event Button(Uint32 type, Uint32 which, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event Resize(int w, int h) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
  }
};

TEST_F(Pump, FingersMouseKeysAndQuit) {
  Input input;
  SdlEventPump pump(input, nullptr);
  // From here on BeginFrame polls the queue itself, so the test only pushes events and never calls
  // Pump.
  pump.Attach();
  int forwarded = 0;
  pump.onEvent.Subscribe([&](const SDL_Event&) { ++forwarded; });

  // Events are handled in queue order, so the size has to go in before the positions that are
  // scaled by it.
  Push(Resize(800, 600));
  // Normalised (0.25, 0.25) from the top left is pixel (200, 450) from the bottom left.
  Push(Finger(SDL_FINGERDOWN, 1, 555, 0.25f, 0.25f));
  // Touches made up from the mouse and mouse events made up from touches are not seen twice.
  Push(Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f));
  Push(Button(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, 200, 150));
  // The real mouse, right button ignored, left button as finger 3.
  Push(Button(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_RIGHT, 10, 10));
  // The y axis is flipped: 100 from the top of 600 pixels is 500 from the bottom.
  Push(Button(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 100, 100));
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  Push(key);
  input.BeginFrame();
  EXPECT_EQ(input.ScreenWidth(), 800);
  EXPECT_EQ(input.ScreenHeight(), 600);
  EXPECT_EQ(Describe(input), "0:began@200,450 3m:began@100,500");
  EXPECT_TRUE(input.GetKeyDown(Key::Space));
  // Ignored events are forwarded as well: one resize, two finger, three button and one key event
  // make 7.
  EXPECT_EQ(forwarded, 7);

  key.key.repeat = 1;  // auto-repeat is not a new press
  Push(key);
  // The point is on the bottom edge, half way across: x is 0.5 * 800 = 400 and y is 600 - 1.0 *
  // 600 = 0.
  Push(Finger(SDL_FINGERMOTION, 1, 555, 0.5f, 1.0f));
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 120;
  motion.motion.y = 100;
  Push(motion);
  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyDown(Key::Space));
  EXPECT_EQ(Describe(input), "0:moved@400,0 3m:moved@120,500");

  Push(Finger(SDL_FINGERUP, 1, 555, 0.5f, 1.0f));
  Push(Button(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT, 120, 100));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  // The quit event is still waiting in SDL's queue; it is seen only once BeginFrame pumps.
  EXPECT_FALSE(input.QuitRequested());
  input.BeginFrame();
  EXPECT_EQ(Describe(input), "0:ended@400,0 3m:ended@120,500");
  EXPECT_TRUE(input.QuitRequested());
}

TEST_F(Pump, FocusLossCancels) {
  Input input;
  SdlEventPump pump(input, nullptr);
  // Handle is called directly here, without Attach or the queue. A 100 by 100 screen puts the
  // finger at (0.5, 0.5) on pixel 50,50.
  pump.Handle(Resize(100, 100));
  pump.Handle(Finger(SDL_FINGERDOWN, 1, 42, 0.5f, 0.5f));
  input.BeginFrame();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // Losing the focus reports the held finger as Cancelled, not Ended, at its last position.
  pump.Handle(focus);
  input.BeginFrame();
  EXPECT_EQ(Describe(input), "0:cancelled@50,50");
  // The cancelled finger's later lift changes nothing.
  pump.Handle(Finger(SDL_FINGERUP, 1, 42, 0.5f, 0.5f));
  input.BeginFrame();
  EXPECT_EQ(Describe(input), "");
}

}  // namespace
}  // namespace sq
