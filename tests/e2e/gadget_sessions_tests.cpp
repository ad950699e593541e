// The gadget toys' scripted sessions, each run headless through the app's own session runner
// with the packages the `squish` command installs (tweens, the on-screen torch): presses, clicks
// and drags on the 3D controls through the real pointer path, checked in the screenshots' pixels,
// in the null audio device's voices and in the recording written to the data folder.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/packages.h"
#include "engine/app/app.h"
#include "engine/app/session.h"
#include "engine/app/session_runner.h"
#include "engine/assets/scenes.h"
#include "engine/audio/audio.h"
#include "engine/audio/null/null_audio_device.h"
#include "engine/render/texture.h"
#include "packages/flashlight/flashlight.h"
#include "packages/recorder/microphone_recorder.h"
#include "tests/e2e/headless_app.h"
#include "tests/e2e/pixels.h"

namespace {

namespace fs = std::filesystem;

using e2e::Brightness;
using e2e::Difference;
using e2e::Patch;

// A session script is played in slices, and the live app is inspected between them. Start parses
// the script, gives the run an emptied output folder, installs the packages and loads the scene;
// Through then plays on to a named screenshot and returns its picture. While the script is paused
// there, the tests read the audio voices, the torch and the recorder as they stand at that shot.
// The cursor next_ only moves forward, so screenshots have to be asked for in script order. Most
// picture checks compare small patches with the first shot, which serves as the baseline.
class GadgetSession : public ::testing::Test {
 protected:
  void Start(const std::string& name) {
    const sq::SessionParse parsed = sq::LoadSessionScript(
        fs::path(SQUISH_SOURCE_DIR) / "assets" / "sessions" / (name + ".json"));
    ASSERT_TRUE(parsed) << parsed.error;
    script_ = *parsed.script;
    dir_ = fs::path(SQUISH_SESSIONS_OUT) / name;
    // Emptied first, so that a picture or recording left by an earlier run cannot pass for one of
    // this run.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    std::string error;
    app_ = e2e::HeadlessApp("Squish session " + name, script_.width, script_.height, &error,
                            {.dataDir = dir_ / "data"});
    if (!app_) GTEST_SKIP() << "no offscreen OpenGL here: " << error;
    // Goes before the scene load, so that the packages are in place from the scene's first frame.
    InstallPackages(*app_);
    ASSERT_TRUE(app_->Scenes().LoadScene(script_.scene)) << script_.scene;
  }

  // Runs the next steps up to and including the screenshot `file`, and loads it.
  sq::Image Through(const std::string& file) {
    // The steps played are the half-open range from next_ to end. The increment inside the loop
    // leaves end one past the matching step: with next_ at 0 and the shot at index 2, end becomes
    // 3, steps 0 to 2 run and the next call begins at 3. A name that does not lie ahead plays
    // everything that is left.
    std::size_t end = next_;
    while (end < script_.steps.size()) {
      const auto* shot = std::get_if<sq::SessionScript::Screenshot>(&script_.steps[end++]);
      if (shot && shot->file == file) break;
    }
    // A copy of the whole script keeps its other settings, such as the frame step, and only the
    // steps are replaced.
    sq::SessionScript part = script_;
    part.steps.assign(script_.steps.begin() + static_cast<std::ptrdiff_t>(next_),
                      script_.steps.begin() + static_cast<std::ptrdiff_t>(end));
    next_ = end;
    const sq::SessionResult r = sq::RunSessionSteps(*app_, part, dir_);
    // EXPECT and not ASSERT, since gtest's fatal checks return without a value and do not compile
    // in a function that returns an image.
    EXPECT_TRUE(r.ok) << r.error;
    sq::Image img = sq::Image::LoadPng(dir_ / file);
    EXPECT_FALSE(img.Empty()) << "no screenshot " << file;
    return img;
  }

  // Runs frames for `seconds` of game time, outside the script.
  void RunFor(double seconds) {
    // Leaves next_ alone, so the script resumes where it stopped.
    sq::SessionScript part = script_;
    part.steps = {sq::SessionScript::Seconds{seconds}};
    const sq::SessionResult r = sq::RunSessionSteps(*app_, part, dir_);
    EXPECT_TRUE(r.ok) << r.error;
  }

  // The cast is unchecked and holds only while the app is created with the null audio device.
  sq::NullAudioDevice& Audio() { return static_cast<sq::NullAudioDevice&>(app_->GetAudio().Device()); }
  // The voice playing a clip whose name holds `clip`, if one plays now.
  std::optional<sq::NullAudioDevice::VoiceInfo> Playing(const std::string& clip) {
    // Gives a copy of the first match, so a voice has to be looked up again after more steps to
    // see its new volume or mute state.
    for (const auto& v : Audio().Voices())
      if (v.clip && v.clip->Name().find(clip) != std::string::npos) return v;
    return std::nullopt;
  }
  // Searches the clips played so far instead of the current voices, which also finds a sound that
  // ended between two screenshots.
  bool WasStarted(const std::string& clip) {
    const auto& played = Audio().Played();
    return std::any_of(played.begin(), played.end(), [&](const auto& p) {
      return p.clip && p.clip->Name().find(clip) != std::string::npos;
    });
  }
  sq::Flashlight* Torch() { return app_->GetWorld().Service<sq::Flashlight>(); }

  sq::SessionScript script_;
  std::unique_ptr<sq::App> app_;
  fs::path dir_;
  std::size_t next_ = 0;
};

// A control has moved or a lamp changed where two frames differ this much over its patch.
constexpr double kMoved = 0.02;
// Close to one step of an 8-bit colour channel (1/255 is about 0.0039). A difference between kSame
// and kMoved proves neither change nor stillness; several lamps that go dark again are held only
// to the looser kMoved.
constexpr double kSame = 0.004;

TEST_F(GadgetSession, RadioPowersUpTunesSlidesMutesAndPowersDown) {
  ASSERT_NO_FATAL_FAILURE(Start("gadget_radio"));
  // A patch is centre x, centre y counted from the top, and half its side: powerKey reaches from x
  // 56 to 100.
  const Patch lamp{78, 470, 5}, powerKey{78, 537, 22}, needle{86, 407, 4}, slider{244, 556, 8};
  const sq::Image off = Through("off.png");
  EXPECT_FALSE(Playing("hum"));

  const sq::Image on = Through("on.png");
  EXPECT_GT(Brightness(on, lamp), Brightness(off, lamp) + 0.15) << "the power lamp lights";
  EXPECT_GT(Difference(off, on, powerKey), kMoved) << "the power key stays down";
  const auto hum = Playing("hum");
  ASSERT_TRUE(hum) << "the hum plays while the power is on";
  EXPECT_TRUE(hum->params.loop);

  const sq::Image station = Through("station.png");
  EXPECT_FALSE(Playing("hum"));
  // The second click has already replaced this station by the time of the shot, so only the play
  // history can show it.
  EXPECT_TRUE(WasStarted("station_1"));
  EXPECT_TRUE(Playing("station_2")) << "two clicks step the speaker two stations on";
  EXPECT_GT(Difference(on, station, needle), kMoved) << "the needle left its first place";

  const sq::Image loud = Through("loud.png");
  // Fatal on purpose: the next lines dereference the optional, which is undefined when no voice
  // matches.
  ASSERT_TRUE(Playing("station_2"));
  EXPECT_FLOAT_EQ(Playing("station_2")->params.volume, 0.9f);
  EXPECT_GT(Difference(station, loud, slider), kMoved) << "the volume knob slid up";

  // Called for its steps alone; the mute is read from the voice and not from the picture.
  Through("muted.png");
  ASSERT_TRUE(Playing("station_2")) << "muting leaves the station playing";
  EXPECT_TRUE(Playing("station_2")->params.mute);

  const sq::Image offAgain = Through("off_again.png");
  EXPECT_FALSE(Playing("station_2"));
  EXPECT_LT(Difference(off, offAgain, lamp), kMoved) << "the lamp is dark again";
  EXPECT_LT(Difference(off, offAgain, powerKey), kSame) << "the power key is back up";
}

TEST_F(GadgetSession, TorchSlideLightsTheTorchAndTheBeaconBlinks) {
  ASSERT_NO_FATAL_FAILURE(Start("gadget_torch"));
  // The top patch covers the rows just under the screen's upper edge, away from the lens, so the
  // on-screen glow is measured apart from the toy's own light.
  const Patch lens{270, 360, 30}, beacon{270, 222, 6}, strobe{206, 572, 26}, top{270, 12, 10};
  const sq::Image off = Through("off.png");
  ASSERT_NE(Torch(), nullptr);

  const sq::Image locked = Through("locked.png");
  EXPECT_LT(Difference(off, locked, strobe), kSame) << "the locked strobe button did not sink";
  EXPECT_FALSE(Torch()->IsOn());

  const sq::Image on = Through("on.png");
  EXPECT_TRUE(Torch()->IsOn()) << "the slide switches the torch on";
  EXPECT_GT(Brightness(on, top), Brightness(off, top) + 0.05) << "the torch glows on the screen";
  EXPECT_GT(Brightness(on, lens), Brightness(off, lens) + 0.05) << "the lens lights";
  const sq::Image blink = Through("blink.png");
  // Compares two shots taken while the torch is on, so the session's waits must put them in
  // different phases of the blink.
  EXPECT_GT(Difference(on, blink, beacon), kMoved) << "the beacon blinks";

  const sq::Image strobing = Through("strobe.png");
  EXPECT_GT(Difference(off, strobing, strobe), kMoved) << "the unlocked strobe button sinks";

  const sq::Image offAgain = Through("off_again.png");
  EXPECT_FALSE(Torch()->IsOn());
  EXPECT_LT(Difference(off, offAgain, lens), kSame);
  EXPECT_LT(Difference(off, offAgain, beacon), kMoved);
}

TEST_F(GadgetSession, RecorderRecordsWhileHeldAndPlaysBackWithTheReelsTurning) {
  ASSERT_NO_FATAL_FAILURE(Start("gadget_recorder"));
  const Patch recLamp{181, 490, 5}, playLamp{359, 490, 5}, reel{205, 383, 30};
  const sq::Image idle = Through("idle.png");

  const sq::Image recording = Through("recording.png");
  ASSERT_NE(sq::MicrophoneRecorder::Instance(), nullptr);
  // Read while the script is paused at the shot, with the key still held down; the release comes
  // in the next slice.
  EXPECT_TRUE(sq::MicrophoneRecorder::Instance()->IsRecording());
  EXPECT_GT(Brightness(recording, recLamp), Brightness(idle, recLamp) + 0.1) << "the rec lamp lights";
  EXPECT_TRUE(WasStarted("beep"));

  const sq::Image playing = Through("playing.png");
  EXPECT_FALSE(sq::MicrophoneRecorder::Instance()->IsRecording());
  const fs::path wav = dir_ / "data" / "Microphone_record.wav";
  ASSERT_TRUE(fs::exists(wav)) << "the recording is saved in the data folder";
  // Zeroed because libsndfile expects an empty format field when it opens a file for reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(wav.string().c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  sf_close(file);
  // The format field also carries the sample encoding; the mask leaves just the container type.
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
  // The recorder counts real time; the key was held for half a second of game time.
  const double seconds = static_cast<double>(info.frames) / info.samplerate;
  // Frames divided by the sample rate give seconds, so 22050 frames at 44100 Hz are 0.5. There is
  // only a lower bound, because a slow run stretches the real time that the recorder counts.
  EXPECT_GE(seconds, 0.45) << "as long as the key was held";
  EXPECT_TRUE(Playing("Microphone_record")) << "the recording plays back on release";
  EXPECT_GT(Difference(idle, playing, reel), kMoved) << "the reels turn";
  EXPECT_GT(Brightness(playing, playLamp), Brightness(idle, playLamp) + 0.1) << "the play lamp lights";

  // The playback runs for the clip's length of game time; wait that out before the last shot.
  RunFor(seconds);
  const sq::Image stopped = Through("stopped.png");
  EXPECT_FALSE(Playing("Microphone_record"));
  // Compared with the idle shot, so the reels must not only stop but look as they did before the
  // recording.
  EXPECT_LT(Difference(idle, stopped, reel), kSame) << "the reels stop when the playback ends";
  EXPECT_LT(Difference(idle, stopped, playLamp), kMoved);
}

TEST_F(GadgetSession, PanelMasterUnlocksTheKeysWhoseLampsBlinkAndLocksThemAgain) {
  ASSERT_NO_FATAL_FAILURE(Start("gadget_panel"));
  // Keys and lamps share an index: key[k] belongs to lamp[k] above it, and the columns are 104
  // pixels apart.
  const Patch master{108, 392, 30}, key[4] = {{114, 547, 26}, {218, 547, 26}, {322, 547, 26}, {426, 547, 26}};
  const Patch lamp[4] = {{113, 469, 5}, {217, 469, 5}, {322, 469, 5}, {426, 469, 5}};
  const sq::Image off = Through("off.png");

  const sq::Image locked = Through("locked.png");
  EXPECT_LT(Difference(off, locked, key[0]), kSame) << "a locked key does not sink";
  EXPECT_LT(Difference(off, locked, lamp[0]), kSame);

  const sq::Image on = Through("keys_on.png");
  EXPECT_GT(Difference(off, on, master), kMoved) << "the master key is down and lit";
  EXPECT_GT(Difference(off, on, key[0]), kMoved) << "key 1 sank";
  // The arrays count from 0 and the messages from 1, so key[1] is reported as key 2.
  for (int k : {1, 2, 3}) EXPECT_LT(Difference(off, on, key[k]), kSame) << "key " << k + 1 << " stayed up";
  EXPECT_GT(Brightness(on, lamp[0]), Brightness(off, lamp[0]) + 0.1) << "lamp 1 starts in its on phase";
  const sq::Image blink = Through("keys_blink.png");
  EXPECT_GT(Difference(on, blink, lamp[0]), kMoved) << "lamp 1 blinks on its loop";

  const sq::Image cleared = Through("cleared.png");
  for (const Patch& p : key) EXPECT_LT(Difference(off, cleared, p), kSame) << "clear lifts every key";
  for (const Patch& p : lamp) EXPECT_LT(Difference(off, cleared, p), kMoved) << "and darkens its lamp";

  const sq::Image all = Through("all_on.png");
  // Lamps are left out here, since a blinking one may be dark at the moment of the shot.
  for (const Patch& p : key) EXPECT_GT(Difference(off, all, p), kMoved) << "all sinks every key";

  const sq::Image masterOff = Through("master_off.png");
  EXPECT_LT(Difference(off, masterOff, master), kSame);
  for (const Patch& p : key) EXPECT_LT(Difference(off, masterOff, p), kSame) << "master off lifts the keys";
  for (const Patch& p : lamp) EXPECT_LT(Difference(off, masterOff, p), kMoved);
}

}  // namespace
