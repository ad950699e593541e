/*
 * Tests audio from the pan law up to recordings written to disk. Source behaviour runs on the null
 * device, where stepping the world advances playback by known amounts, so positions and levels can
 * be compared with small tolerances. The SDL output and capture tests use SDL's dummy and disk
 * drivers, which need no sound card, and wait in real time in loops with a fixed limit. Shared
 * helpers make sine clips, temporary folders and scoped environment variables; the variables must
 * be set before a device is opened, since they choose the driver.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/type_info.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_assets.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null/null_audio_device.h"
#include "engine/audio/sdl/sdl_audio_device.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

// A sine of `seconds` at `rate`, `channels` identical channels, peak `amplitude`.
ClipPtr Sine(float seconds, int rate = 48000, int channels = 1, float amplitude = 0.5f,
             float hz = 440) {
  // Rounded rather than truncated, so a float product just below a whole number does not cost a
  // frame.
  const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
  std::vector<float> s(frames * static_cast<std::size_t>(channels));
  for (std::size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      s[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          amplitude *
          static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(f) / rate));
  AudioClipResult r = MakeAudioClip("sine", std::move(s), channels, rate);
  // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns one. On failure the caller gets whatever clip the result holds.
  EXPECT_TRUE(r.Ok()) << r.error;
  return r.clip;
}

// A fresh folder under the system temp folder, removed afterwards.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "squish-audio-XXXXXX").string();
    // mkdtemp replaces the X characters in place and returns the same buffer, which is why the
    // pattern is a mutable string.
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
    return out;
  }
};

// Sets environment variables for the scope and restores the old values.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, std::string>> vars) {
    for (const auto& [name, value] : vars) {
      // The old value is copied into saved_ before setenv runs, because the pointer from getenv
      // may not survive a change to the environment.
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      ::setenv(name, value.c_str(), 1);
    }
  }
  ~ScopedEnv() {
    // A variable that did not exist before is removed again, not left behind as an empty string,
    // which a reader could tell apart from unset.
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// ---- The pan law ----

TEST(PanGains, ConstantPowerForMonoBalanceForStereo) {
  struct Case {
    float pan;
    int channels;
    float left, right;
  };
  // cos 45° = 0.7071, the gain of both sides for a centred mono clip, whose squares add up to 1.
  const float h = std::numbers::sqrt2_v<float> / 2;
  // Pans of -5 and 5 must act like -1 and 1, and NaN like the centre. For stereo at 0.5 the left
  // gain is √2 · cos 67.5° = 0.5412, while the right one stays at 1 instead of rising above it.
  const Case cases[] = {
      {-1, 1, 1, 0}, {0, 1, h, h}, {1, 1, 0, 1}, {-5, 1, 1, 0},         {5, 1, 0, 1},
      {-1, 2, 1, 0}, {0, 2, 1, 1}, {1, 2, 0, 1}, {0.5f, 2, 0.5412f, 1}, {NAN, 1, h, h},
  };
  for (const Case& c : cases) {
    const StereoGains g = PanGains(c.pan, c.channels);
    EXPECT_NEAR(g.left, c.left, 1e-4) << "pan " << c.pan << " channels " << c.channels;
    EXPECT_NEAR(g.right, c.right, 1e-4) << "pan " << c.pan << " channels " << c.channels;
  }
  // Steps of 0.125 are exact in binary, so the loop does reach pan 1. There the second call below
  // gets 1.125, which is clamped, and the comparison holds as an equality.
  for (float pan = -1; pan <= 1; pan += 0.125f) {
    const StereoGains g = PanGains(pan, 1);
    EXPECT_NEAR(g.left * g.left + g.right * g.right, 1, 1e-5) << "pan " << pan;
    EXPECT_LE(PanGains(pan, 1).right, PanGains(pan + 0.125f, 1).right);
  }
}

// ---- Audio sources on the null device ----

struct NullAudio : ::testing::Test {
  // Members are destroyed in reverse order, so the audio service goes before the world it
  // registered with.
  World world;
  Scene& scene = world.CurrentScene();
  NullAudioDevice* device = nullptr;
  std::unique_ptr<Audio> audio;

  explicit NullAudio(int rate = 48000) {
    auto d = std::make_unique<NullAudioDevice>(rate);
    // Borrowed pointer, taken before ownership moves into the Audio service. It stays valid as
    // long as `audio` does and lets tests look at the device behind the service.
    device = d.get();
    audio = std::make_unique<Audio>(world, std::move(d));
  }
  // Each call makes a new object with one source. The returned reference belongs to the scene and
  // must not be used once that object is destroyed.
  AudioSource& Source(ClipPtr clip, AudioSourceSettings s = {}) {
    s.clip = std::move(clip);
    return scene.CreateObject("source").AddComponent<AudioSource>(s);
  }
  // Steps frames of `dt` until `seconds` of game time have passed.
  void Run(double seconds, double dt) {
    // Rounds the step count, since a quotient such as 0.3 / 0.1 comes out just below 3 in doubles
    // and truncation would skip the last step.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) world.Step(dt);
  }
};

// One row of the length test. Clip and device rates are separate so that rows can cover resampling
// in both directions; `name` becomes part of the test name and so may hold just letters, digits
// and underscores.
struct LengthCase {
  const char* name;
  float clipSeconds;
  int clipRate;
  int deviceRate;
  double dt;
};

class PlaysForClipLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(PlaysForClipLength, OnTheGameClock) {
  const LengthCase& c = GetParam();
  World world;
  auto device = std::make_unique<NullAudioDevice>(c.deviceRate);
  // Reference kept because the unique_ptr is moved into the service on the next line.
  NullAudioDevice& d = *device;
  Audio audio(world, std::move(device));
  AudioSource& src = world.CurrentScene().CreateObject("s").AddComponent<AudioSource>(
      AudioSourceSettings{.clip = Sine(c.clipSeconds, c.clipRate)});
  EXPECT_FLOAT_EQ(src.ClipLength(), c.clipSeconds);
  src.Play();
  ASSERT_TRUE(src.IsPlaying());
  double t = 0;
  int frames = 0;
  // The frame limit ends the test with a failure, not a hang, if the voice never finishes.
  while (src.IsPlaying() && frames < 10000) {
    world.Step(c.dt);
    t += c.dt;
    ++frames;
    // The 1e-6 slack absorbs rounding in the sum of steps: 45 steps of 1/60 may land a hair to
    // either side of 0.75, and either way the clip counts as finished.
    if (t < c.clipSeconds - 1e-6) {
      ASSERT_TRUE(src.IsPlaying()) << "stopped early at " << t;
      // The dereference relies on the assertion above: a voice that is not playing gives an empty
      // optional.
      ASSERT_NEAR(d.Voice(src.Voice())->seconds, t, 1e-4);
    }
  }
  EXPECT_FALSE(src.IsPlaying());
  EXPECT_GE(t, c.clipSeconds - 1e-6) << "ends in the frame that reaches the length";
  // Together with the check above this pins the end to one frame. With a 0.2 s clip and 0.5 s
  // steps the voice ends after the first step: t is 0.5 and t - dt is 0.
  EXPECT_LT(t - c.dt, c.clipSeconds - 1e-6) << "ends in the frame that reaches the length";
  EXPECT_TRUE(d.Voices().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaysForClipLength,
    ::testing::Values(LengthCase{"same_rate", 1.0f, 48000, 48000, 0.25},
                      LengthCase{"resampled_up", 0.5f, 24000, 48000, 0.1},
                      LengthCase{"resampled_down", 0.75f, 96000, 48000, 1.0 / 60},
                      LengthCase{"cd_rate_at_60fps", 0.3f, 44100, 44100, 1.0 / 60},
                      LengthCase{"long_frames", 0.2f, 48000, 48000, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NullAudio, StopAndPlayAgainStartFromTheBeginning) {
  AudioSource& src = Source(Sine(1.0f));
  src.Play();
  Run(0.5, 0.1);
  // Kept to show that a restart makes a new voice rather than rewinding the old one.
  const VoiceId first = src.Voice();
  EXPECT_NEAR(device->Voice(first)->seconds, 0.5, 1e-6);

  src.Play();  // restarts while playing
  EXPECT_NE(src.Voice(), first);
  EXPECT_FALSE(device->IsPlaying(first));
  EXPECT_EQ(device->Voices().size(), 1u);
  EXPECT_EQ(device->Voice(src.Voice())->seconds, 0);
  // Brings the total to 1.0 s, when the first voice would have ended. The source still playing
  // shows that the restart began at zero.
  Run(0.5, 0.1);
  EXPECT_TRUE(src.IsPlaying()) << "a restarted clip plays its full length again";

  src.Stop();
  EXPECT_FALSE(src.IsPlaying());
  EXPECT_TRUE(device->Voices().empty());
  // Levels describe the last Update, so a step is needed after Stop before they can read 0.
  world.Step(0.1);
  EXPECT_EQ(device->LastLevels().left, 0);
  src.Stop();  // stopping a stopped source is harmless
  src.Play();
  EXPECT_EQ(device->Voice(src.Voice())->seconds, 0);
  // The first Play, the restart and the Play after Stop; stopping adds no record.
  EXPECT_EQ(device->Played().size(), 3u);
}

TEST_F(NullAudio, MuteSilencesButKeepsPlaying) {
  AudioSource& src = Source(Sine(0.5f));
  src.Play();
  world.Step(0.1);
  const double loud = device->LastLevels().left;
  // The expected level is about 0.25: a sine with peak 0.5 has an RMS of 0.354, and the centre pan
  // gain of 0.7071 applies to a mono clip.
  EXPECT_GT(loud, 0.2);
  src.SetMute(true);
  world.Step(0.1);
  EXPECT_TRUE(src.IsPlaying());
  EXPECT_EQ(device->LastLevels().left, 0);
  EXPECT_EQ(device->LastLevels().right, 0);
  // 0.1 s audible plus 0.1 s muted.
  EXPECT_NEAR(device->Voice(src.Voice())->seconds, 0.2, 1e-6) << "muted playback advances";
  src.SetMute(false);
  world.Step(0.1);
  // Each 0.1 s step covers 44 whole cycles of the 440 Hz sine, so the level does not depend on
  // where in the clip the step falls.
  EXPECT_NEAR(device->LastLevels().left, loud, 0.01);
  // 0.3 s have been played here, so the 0.2 s run below ends exactly at the clip's 0.5 s.
  src.SetMute(true);
  Run(0.2, 0.1);
  EXPECT_FALSE(src.IsPlaying()) << "a muted clip ends at its length";
}

TEST_F(NullAudio, LoopPlaysOnUntilLoopIsCleared) {
  AudioSource& src = Source(Sine(0.4f), {.loop = true});
  EXPECT_TRUE(src.IsLooping());
  src.Play();
  Run(1.0, 0.1);  // 2.5 passes
  ASSERT_TRUE(src.IsPlaying());
  // The position is within the current pass: 1.0 s minus two passes of 0.4 s.
  EXPECT_NEAR(device->Voice(src.Voice())->seconds, 0.2, 1e-6);
  EXPECT_GT(device->LastLevels().left, 0.2);
  // 0.2 s of this pass remain, hence playing after one step of 0.1 s and finished after the
  // second.
  src.SetLoop(false);  // the current pass is the last
  world.Step(0.1);
  EXPECT_TRUE(src.IsPlaying());
  world.Step(0.1);
  EXPECT_FALSE(src.IsPlaying());
}

TEST_F(NullAudio, PanIsClampedAndLandsInItsChannel) {
  struct Case {
    float set, read;
  };
  // Pairs of the value set and the value read back: out-of-range values go to the nearest end and
  // NaN becomes the centre.
  const Case cases[] = {{0.25f, 0.25f}, {-1, -1}, {1, 1}, {2, 1}, {-3, -1}, {NAN, 0}, {0.5f, 0.5f}};
  for (const Case& c : cases) {
    AudioSource& src = Source(Sine(1.0f));
    src.SetPan(c.set);
    EXPECT_EQ(src.Pan(), c.read) << "set " << c.set;
    src.Play();
    // Checks that the device receives the clamped value too, not just that the getter reports it.
    EXPECT_EQ(device->Played().back().params.pan, c.read);
    world.Step(0.1);
    const StereoGains g = PanGains(c.read, 1);
    // The RMS of a sine is its peak over √2, here 0.354, before the pan gain of each side is
    // applied.
    const double rms = 0.5 / std::numbers::sqrt2;  // of the sine
    EXPECT_NEAR(device->LastLevels().left, rms * g.left, 1e-3) << "pan " << c.read;
    EXPECT_NEAR(device->LastLevels().right, rms * g.right, 1e-3) << "pan " << c.read;
    // LastLevels measures the whole mix, so this source has to be gone before the next case starts
    // its own. The step that follows also gives the destruction a frame to finish.
    scene.Destroy(src.Object());
    world.Step(0.1);
  }
}

TEST_F(NullAudio, PanAndVolumeFollowAPlayingSource) {
  AudioSource& src = Source(Sine(1.0f), {.volume = 0.5f});
  src.Play();
  world.Step(0.1);
  EXPECT_NEAR(device->LastLevels().left, device->LastLevels().right, 1e-6);
  // About 0.125: the sine's RMS of 0.354, times volume 0.5, times the centre gain of 0.7071.
  const double half = device->LastLevels().left;
  src.SetPan(-1);
  src.SetVolume(1);
  world.Step(0.1);
  EXPECT_EQ(device->LastLevels().right, 0);
  // Doubling the volume gives a factor of 2, and moving from centre to full left raises the gain
  // from 0.7071 to 1, a factor of √2. The expected level is therefore 0.354.
  EXPECT_NEAR(device->LastLevels().left, half * 2 * std::numbers::sqrt2, 1e-3);
  src.SetVolume(7);
  EXPECT_EQ(src.Volume(), 1);
  src.SetVolume(-1);
  EXPECT_EQ(src.Volume(), 0);
}

TEST_F(NullAudio, StereoClipKeepsItsChannels) {
  // Left channel a sine, right channel silent.
  std::vector<float> s(2 * 4800);
  // Writes the even indices, which are the left samples; the odd ones keep the vector's initial
  // zeros.
  for (std::size_t f = 0; f < 4800; ++f) s[2 * f] = 0.5f * std::sin(0.05f * static_cast<float>(f));
  AudioSource& src = Source(MakeAudioClip("lr", std::move(s), 2, 48000).clip);
  src.Play();
  // Half of the clip's 0.1 s, so the measured window holds no silence from after its end.
  world.Step(0.05);
  EXPECT_GT(device->LastLevels().left, 0.2);
  EXPECT_EQ(device->LastLevels().right, 0);
}

TEST_F(NullAudio, DisablingOrDeactivatingStopsPlayback) {
  AudioSource& src = Source(Sine(1.0f));
  src.Play();
  src.SetEnabled(false);
  EXPECT_FALSE(src.IsPlaying());
  // Play must have no effect while the component is disabled, so the later check needs SetEnabled
  // and another Play.
  src.Play();
  EXPECT_FALSE(src.IsPlaying()) << "a disabled source does not play";
  src.SetEnabled(true);
  src.Play();
  EXPECT_TRUE(src.IsPlaying());
  src.Object().SetActive(false);
  EXPECT_FALSE(src.IsPlaying());
  // Asks the device as well, to show that the voice was stopped and not merely forgotten by the
  // source.
  EXPECT_TRUE(device->Voices().empty());
}

TEST_F(NullAudio, PlayOnAwakePlaysWheneverEnabled) {
  AudioSource& src = Source(Sine(1.0f), {.playOnAwake = true});
  EXPECT_TRUE(src.IsPlaying());
  Run(0.5, 0.1);
  // Switching the object off and on must restart the clip: position 0 below, not the 0.5 s reached
  // before. No world step is needed in between.
  src.Object().SetActive(false);
  src.Object().SetActive(true);
  EXPECT_TRUE(src.IsPlaying());
  EXPECT_EQ(device->Voice(src.Voice())->seconds, 0);
  // The same clip length without playOnAwake, to show that the flag is what starts playback.
  AudioSource& quiet = Source(Sine(1.0f));
  EXPECT_FALSE(quiet.IsPlaying());
}

TEST_F(NullAudio, ChangingTheClipLeavesPlaybackAlone) {
  ClipPtr a = Sine(0.5f), b = Sine(2.0f);
  AudioSource& src = Source(a);
  src.Play();
  world.Step(0.1);
  src.SetClip(b);
  EXPECT_EQ(src.ClipLength(), 2.0f);
  ASSERT_TRUE(src.IsPlaying()) << "the playback in progress goes on";
  EXPECT_EQ(device->Voice(src.Voice())->clip, a);
  // 0.1 s plus 0.4 s is the length of the old clip. Had the source switched to the new one, it
  // would go on until 2 s.
  Run(0.4, 0.1);
  EXPECT_FALSE(src.IsPlaying()) << "and ends with the old clip";
  src.Play();
  EXPECT_EQ(device->Played().back().clip, b);
  src.SetClip(nullptr);
  EXPECT_EQ(src.ClipLength(), 0);
  // The 2 s clip from the Play above is still running at this point, so Play without a clip is
  // expected to end it as well.
  src.Play();
  EXPECT_FALSE(src.IsPlaying()) << "no clip, nothing to play";
}

TEST(AudioSourceAlone, WithoutAnAudioServiceNothingPlaysAndOneWarningIsLogged) {
  ScopedLogCapture log;
  World world;
  auto& src = world.CurrentScene().CreateObject("lonely").AddComponent<AudioSource>(
      AudioSourceSettings{.clip = Sine(0.1f)});
  src.Play();
  // Three Play calls on two sources follow each other here, and together they may log one warning,
  // which names the first source.
  src.Play();
  auto& other = world.CurrentScene().CreateObject("other").AddComponent<AudioSource>(
      AudioSourceSettings{.clip = Sine(0.1f)});
  other.Play();
  EXPECT_FALSE(src.IsPlaying());
  ASSERT_EQ(log.Lines().size(), 1u) << "one warning, not one a sound";
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.Lines()[0].message.find("lonely"), std::string::npos);
}

TEST(AudioService, RegistersItselfAndLeavesCleanly) {
  World world;
  {
    // The inner scope destroys the service while the world lives on, so what it leaves behind can
    // be checked.
    Audio audio(world, std::make_unique<NullAudioDevice>());
    EXPECT_EQ(world.Service<Audio>(), &audio);
    EXPECT_EQ(audio.Device().Name(), "null");
  }
  EXPECT_EQ(world.Service<Audio>(), nullptr);
  // A hook left in the world would call into the destroyed service here.
  world.Step(0.1);  // the frame hook is gone
}

// ---- Copies of an audio-source template ----

TEST_F(NullAudio, TemplateCopiesAreIndependentAndDestroyedAfterTheirClip) {
  ClipPtr clip = Sine(0.5f);
  // The lambda runs for each copy and hands it the same shared clip, so copies differ in their
  // source settings but not in their samples.
  CodeTemplate tmpl("Press", [clip](SceneObject& root) {
    root.AddComponent<AudioSource>(AudioSourceSettings{.clip = clip, .volume = 0.8f});
  });
  const float width = 1000;
  const float touchX[] = {0, 800};
  std::vector<Ref<SceneObject>> copies;
  for (float x : touchX) {
    // As a press sound: copy, pan by the screen position, play, destroy after the clip.
    SceneObject& copy = tmpl.Instantiate(scene);
    auto* src = copy.GetComponent<AudioSource>();
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->Clip(), clip);
    EXPECT_EQ(src->Volume(), 0.8f);
    EXPECT_FALSE(src->IsPlaying());
    // Maps the screen position to a pan from -0.5 to 0.5: x = 0 gives -0.5 and x = 800 gives 0.3,
    // the values checked below.
    src->SetPan(x / width - 0.5f);
    src->Play();
    // The delay is in game time, so it runs on the same clock as the null device and copy and
    // voice end in the same step.
    scene.Destroy(copy, src->ClipLength());
    // A Ref turns false once its object is destroyed, so the test can ask about a copy without
    // touching a dead object.
    copies.emplace_back(copy);
  }
  ASSERT_EQ(device->Played().size(), 2u);
  EXPECT_FLOAT_EQ(device->Played()[0].params.pan, -0.5f);
  EXPECT_FLOAT_EQ(device->Played()[1].params.pan, 0.3f);
  EXPECT_EQ(device->Played()[1].params.volume, 0.8f);
  EXPECT_NE(device->Played()[0].id, device->Played()[1].id);

  // Changes the second copy while both play; the first must keep its own pan.
  copies[1]->GetComponent<AudioSource>()->SetPan(1);
  EXPECT_FLOAT_EQ(copies[0]->GetComponent<AudioSource>()->Pan(), -0.5f);

  // Stops 0.1 s short of the clip length, so both copies must still exist and be playing.
  Run(0.4, 0.1);
  for (auto& c : copies) {
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->GetComponent<AudioSource>()->IsPlaying());
  }
  world.Step(0.1);
  for (auto& c : copies) EXPECT_FALSE(c) << "destroyed once the clip length has passed";
  EXPECT_TRUE(device->Voices().empty());
  EXPECT_EQ(scene.FindComponents<AudioSource>(true).size(), 0u);
}

TEST_F(NullAudio, DestroyingAPlayingCopyStopsIt) {
  // The capture keeps the clip alive for as long as the template exists.
  CodeTemplate tmpl("Music", [clip = Sine(2.0f)](SceneObject& root) {
    root.AddComponent<AudioSource>(
        AudioSourceSettings{.clip = clip, .loop = true, .playOnAwake = true});
  });
  SceneObject& a = tmpl.Instantiate(scene);
  SceneObject& b = tmpl.Instantiate(scene);
  EXPECT_EQ(device->Voices().size(), 2u) << "each copy plays on awake";
  // The clips loop and would not end by themselves, so the voice that disappears can be put down
  // to this call.
  scene.Destroy(a);
  world.Step(0.1);
  ASSERT_EQ(device->Voices().size(), 1u);
  EXPECT_EQ(device->Voices()[0].id, b.GetComponent<AudioSource>()->Voice());
}

TEST_F(NullAudio, JsonTemplateCopiesReadEveryField) {
  TempDir root;
  fs::create_directories(root.path / "sounds");
  // WriteWav returns an error text, and an empty string means success.
  ASSERT_EQ(WriteWav(root.path / "sounds" / "tick.wav", *Sine(0.25f, 44100)), "");
  // The pan of -4 is out of range on purpose, to show that loading clamps as the setter does.
  std::ofstream(root.path / "tick.json") << R"({"object": {"name": "Tick", "components": [
      {"type": "AudioSource", "fields": {"clip": "sounds/tick.wav", "volume": 0.5, "pan": -4,
                                         "mute": true, "loop": true, "playOnAwake": true}}]}})";
  std::ofstream(root.path / "broken.json") << R"({"object": {"name": "B", "components": [
      {"type": "AudioSource", "fields": {"clip": "sounds/none.wav"}}]}})";
  AssetDatabase db(root.path);
  Loaded<Template> tmpl = db.Load<Template>("tick.json");
  ASSERT_TRUE(tmpl) << tmpl.error;
  SceneObject& a = tmpl->Instantiate(scene);
  SceneObject& b = tmpl->Instantiate(scene);
  AudioSource* sa = a.GetComponent<AudioSource>();
  AudioSource* sb = b.GetComponent<AudioSource>();
  ASSERT_TRUE(sa && sb);
  ASSERT_NE(sa->Clip(), nullptr);
  EXPECT_EQ(sa->Clip(), sb->Clip()) << "copies share the clip asset";
  // Loading the same path again must give the same object, which shows that the template's clip
  // came through the database cache.
  EXPECT_EQ(sa->Clip(), db.Load<AudioClip>("sounds/tick.wav").asset);
  EXPECT_NEAR(sa->ClipLength(), 0.25f, 1e-4);
  EXPECT_EQ(sa->Volume(), 0.5f);
  EXPECT_EQ(sa->Pan(), -1) << "clamped on load";
  EXPECT_TRUE(sa->IsMuted());
  EXPECT_TRUE(sa->IsLooping());
  EXPECT_TRUE(sa->IsPlaying() && sb->IsPlaying()) << "both play on awake";
  EXPECT_NE(sa->Voice(), sb->Voice());
  sb->SetPan(1);
  EXPECT_EQ(sa->Pan(), -1);

  // Looks the methods up by their text names, so renaming one or dropping its registration is
  // caught here.
  const TypeInfo* type = TypeRegistry::Global().Find("AudioSource");
  ASSERT_NE(type, nullptr);
  for (const char* m : {"Play", "Stop", "SetMute", "SetLoop", "SetVolume", "SetPan"})
    EXPECT_NE(type->FindMethod(m), nullptr) << m;

  Loaded<Template> broken = db.Load<Template>("broken.json");
  EXPECT_FALSE(broken);
  // The error has to name both the template being loaded and the clip it could not find, so that
  // the wrong field can be located.
  EXPECT_NE(broken.error.find("broken.json"), std::string::npos) << broken.error;
  EXPECT_NE(broken.error.find("none.wav"), std::string::npos) << broken.error;
  std::ofstream(root.path / "sounds" / "bad.wav") << "not audio";
  Loaded<AudioClip> bad = db.Load<AudioClip>("sounds/bad.wav");
  EXPECT_FALSE(bad);
  EXPECT_NE(bad.error.find("bad.wav: not a readable"), std::string::npos) << bad.error;
}

// ---- The SDL device ----

TEST(SdlAudio, OpensOnTheDummyDriverAndEndsVoices) {
  // Set before Open, because SDL reads the driver name when its audio subsystem starts. It is also
  // declared before the device, so the device closes before the old value returns.
  ScopedEnv env{{"SDL_AUDIODRIVER", "dummy"}};
  std::string error;
  auto device = SdlAudioDevice::Open({}, &error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_EQ(device->Name(), "sdl:dummy");
  const VoiceId v = device->Play(Sine(0.05f), {});
  const VoiceId looping = device->Play(Sine(0.05f), {.loop = true});
  EXPECT_TRUE(device->IsPlaying(v));
  // Waits at least 2 s in total for a clip of 0.05 s. The voice can leave the playing set only in
  // Update, after the callback has reported its end.
  for (int i = 0; i < 400 && device->IsPlaying(v); ++i) {
    SDL_Delay(5);
    device->Update(0.005);
  }
  EXPECT_FALSE(device->IsPlaying(v));
  EXPECT_TRUE(device->IsPlaying(looping));
  device->Stop(looping);
  // True without waiting for the callback, because Stop removes the voice from the main thread's
  // set before it queues the command.
  EXPECT_FALSE(device->IsPlaying(looping));
  EXPECT_EQ(device->Play(nullptr, {}), 0u);
}

TEST(SdlAudio, CommandsFromTheMainThreadWhileTheCallbackMixes) {
  ScopedEnv env{{"SDL_AUDIODRIVER", "dummy"}};
  std::string error;
  // A 256-frame buffer lasts about 5 ms at 48000 Hz, so the callback runs often and meets the main
  // thread at the hand-over more frequently.
  auto device = SdlAudioDevice::Open({.bufferFrames = 256}, &error);
  ASSERT_NE(device, nullptr) << error;
  // Different lengths, rates and channel counts, so resampling and both pan rules run while
  // commands arrive.
  std::vector<ClipPtr> clips = {Sine(0.01f), Sine(0.02f, 22050, 2), Sine(0.03f, 96000)};
  std::vector<VoiceId> voices;
  for (int i = 0; i < 3000; ++i) {
    const VoiceId v = device->Play(clips[static_cast<std::size_t>(i) % clips.size()],
                                   {.pan = static_cast<float>(i % 3) - 1});
    voices.push_back(v);
    // Index i / 2 reaches back to older voices, so some calls can hit voices that have ended or
    // were stopped; SetParams ignores those.
    device->SetParams(voices[static_cast<std::size_t>(i) / 2],
                      {.volume = 0.5f, .mute = i % 2 == 0});
    // For i = 0, 3, 6 this picks voices 0, 1, 2, so each of the first 1000 voices gets one Stop.
    if (i % 3 == 0) device->Stop(voices[static_cast<std::size_t>(i) / 3]);
    // Update runs rarely here, which lets ended voices pile up in the hand-over between calls.
    if (i % 100 == 0) {
      device->Update(0);
      SDL_Delay(1);
    }
  }
  // From here on, queued commands and the mixer hold the clips, and releasing them is left to the
  // device.
  clips.clear();  // the voices keep their clips alive
  int playing = 0;
  for (int round = 0; round < 500; ++round) {
    SDL_Delay(2);
    device->Update(0.002);
    playing = 0;
    // Counts over the full list of 3000 voices, so a single lost end report would keep the total
    // above zero.
    for (VoiceId v : voices) playing += device->IsPlaying(v) ? 1 : 0;
    if (playing == 0) break;
  }
  EXPECT_EQ(playing, 0) << "every voice ends";
}

// Reads interleaved stereo float frames written by SDL's disk driver.
std::vector<float> ReadRaw(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // Integer division drops a partial float at the end of the file.
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

// One row of the mix test: where the clip is panned, and a clip rate that may differ from the
// device's 48000 Hz so that resampling is covered.
struct MixCase {
  const char* name;
  float pan;
  int clipRate;
};

class SdlDiskMix : public ::testing::TestWithParam<MixCase> {};

TEST_P(SdlDiskMix, PannedClipLandsInItsChannel) {
  const MixCase& c = GetParam();
  TempDir dir;
  const fs::path out = dir.path / "mix.raw";
  ScopedEnv env{{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", out.string()}};
  const float seconds = 0.25f;
  {
    std::string error;
    auto device = SdlAudioDevice::Open({.sampleRate = 48000, .bufferFrames = 512}, &error);
    ASSERT_NE(device, nullptr) << error;
    ASSERT_EQ(device->Name(), "sdl:disk");
    // The length check below counts frames at 48000 Hz, so a device running at another rate would
    // make it meaningless.
    ASSERT_EQ(device->SampleRate(), 48000);
    const VoiceId v = device->Play(Sine(seconds, c.clipRate, 1, 0.5f, 300), {.pan = c.pan});
    for (int i = 0; i < 1000 && device->IsPlaying(v); ++i) {
      SDL_Delay(5);
      device->Update(0.005);
    }
    ASSERT_FALSE(device->IsPlaying(v));
  }
  // The device went out of scope above, so SDL has closed the file and its contents are complete.
  const std::vector<float> raw = ReadRaw(out);
  // 24000 floats are the clip alone, two channels of 12000 frames; the file must hold more because
  // the device also writes silence around it.
  ASSERT_GT(raw.size(), 2u * 48000 * seconds);
  std::ptrdiff_t first = -1, last = -1;
  double sumL = 0, sumR = 0, peakR = 0, peakL = 0;
  for (std::size_t f = 0; f < raw.size() / 2; ++f) {
    const float l = raw[2 * f], r = raw[2 * f + 1];
    // Finds the first and last frame that are not silent, since the file starts before the clip
    // does and runs on after it.
    if (l != 0 || r != 0) {
      if (first < 0) first = static_cast<std::ptrdiff_t>(f);
      last = static_cast<std::ptrdiff_t>(f);
    }
    sumL += double{l} * l;
    sumR += double{r} * r;
    peakL = std::max(peakL, double{std::abs(l)});
    peakR = std::max(peakR, double{std::abs(r)});
  }
  ASSERT_GE(first, 0) << "nothing was mixed";
  // 0.25 s is 12000 frames. The slack of 4 covers the zero sample that starts the sine and a
  // rounded clip length: at 22050 Hz the clip has 5513 frames, not 5512.5.
  EXPECT_NEAR(static_cast<double>(last - first + 1), seconds * 48000, 4)
      << "the clip plays for its length at the device rate";
  const StereoGains g = PanGains(c.pan, 1);
  EXPECT_NEAR(peakL, 0.5 * g.left, 0.01);
  EXPECT_NEAR(peakR, 0.5 * g.right, 0.01);
  // Avoids dividing by zero for a clip panned fully right. Otherwise the RMS ratio must match the
  // gain ratio, for pan 0.5 about 0.924 / 0.383 = 2.41.
  if (g.left == 0)
    EXPECT_EQ(sumL, 0);
  else
    EXPECT_NEAR(std::sqrt(sumR / sumL), g.right / g.left, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Table, SdlDiskMix,
                         ::testing::Values(MixCase{"right_half", 0.5f, 48000},
                                           MixCase{"full_left_resampled", -1.0f, 22050},
                                           MixCase{"left_quarter_resampled", -0.25f, 32000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SdlAudio, NoDeviceRunsSilentWithOneError) {
  // A driver name SDL does not know makes its audio start fail, on machines with a sound card too.
  ScopedEnv env{{"SDL_AUDIODRIVER", "no-such-driver"}};
  ScopedLogCapture log;
  World world;
  std::unique_ptr<Audio> audio = Audio::Open(world);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->Device().Name(), "null");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  auto& src = world.CurrentScene().CreateObject("s").AddComponent<AudioSource>(
      AudioSourceSettings{.clip = Sine(0.2f)});
  src.Play();
  // Two steps of 0.1 s match the 0.2 s clip: still playing after the first, ended after the
  // second.
  world.Step(0.1);
  EXPECT_TRUE(src.IsPlaying());
  world.Step(0.1);
  EXPECT_FALSE(src.IsPlaying()) << "silent playback still ends after the clip length";
}

// ---- Microphone capture ----

TEST(MicrophoneCapture, DiskDriverInputBecomesTheRecordingAndItsWav) {
  TempDir dir;
  const int rate = 16000;
  // 0.5 s of input: a ramp, so that every sample is distinct.
  std::vector<float> input(rate / 2);
  // Runs from -0.9 to just under 0.9 over 8000 samples, so a dropped, repeated or shifted block
  // shows up as a wrong value.
  for (std::size_t i = 0; i < input.size(); ++i)
    input[i] = -0.9f + 1.8f * static_cast<float>(i) / static_cast<float>(input.size());
  const fs::path in = dir.path / "mic.raw";
  {
    // The stream is closed at the end of this scope, so the file is complete before SDL opens it
    // for reading.
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(input.data()),
            static_cast<std::streamsize>(input.size() * sizeof(float)));
  }
  // The disk driver reads its capture input from one file and would write output to another. The
  // short delay makes it deliver buffers faster than real time, as 256 frames at 16000 Hz last 16
  // ms.
  ScopedEnv env{{"SDL_AUDIODRIVER", "disk"},
                {"SDL_DISKAUDIOFILEIN", in.string()},
                {"SDL_DISKAUDIOFILE", (dir.path / "out.raw").string()},
                {"SDL_DISKAUDIODELAY", "2"}};
  ScopedLogCapture log;
  Microphone mic;
  const float maxSeconds = 0.4f;  // shorter than the input: the cap applies
  ASSERT_TRUE(mic.Start(maxSeconds, {.sampleRate = rate, .channels = 1, .bufferFrames = 256}));
  EXPECT_TRUE(mic.IsRecording());
  // The recording tops out at 6400 / 16000 = 0.4 s, and 0.4f is slightly above that as a double,
  // so without the 1e-4 the loop would run to its limit.
  for (int i = 0; i < 2000 && mic.RecordedSeconds() < maxSeconds - 1e-4; ++i) {
    SDL_Delay(2);
    mic.Poll();
  }
  ClipPtr clip = mic.Stop("Microphone_record");
  EXPECT_FALSE(mic.IsRecording());
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "Microphone_record");
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_EQ(clip->SampleRate(), rate);
  // 6400 of the 8000 input frames.
  ASSERT_EQ(clip->Frames(), static_cast<std::int64_t>(maxSeconds * rate));
  // Compared exactly, because the file and the recording are both 32-bit float and nothing is
  // resampled.
  for (std::int64_t i = 0; i < clip->Frames(); ++i)
    ASSERT_EQ(clip->Sample(i, 0), input[static_cast<std::size_t>(i)]) << "frame " << i;
  EXPECT_EQ(mic.Stop(), nullptr) << "stop without a recording in progress";

  const fs::path wav = dir.path / "Microphone_record.wav";
  ASSERT_EQ(WriteWav(wav, *clip), "");
  // The recording and the WAV write may leave just these two files: no temporary file and no
  // output from the disk driver.
  for (const std::string& name : dir.Names())
    EXPECT_TRUE(name == "mic.raw" || name == "Microphone_record.wav") << name << " left behind";
  AudioClipResult back = LoadAudioClip(wav);
  ASSERT_TRUE(back.Ok()) << back.error;
  ASSERT_EQ(back.clip->Frames(), clip->Frames());
  // Allows for one step of a 16-bit sample.
  for (std::int64_t i = 0; i < clip->Frames(); ++i)
    ASSERT_NEAR(back.clip->Sample(i, 0), clip->Sample(i, 0), 1.0 / 32767) << "frame " << i;
  EXPECT_TRUE(log.Lines().empty());
}

TEST(MicrophoneCapture, NoCaptureDeviceFailsWithOneError) {
  ScopedEnv env{{"SDL_AUDIODRIVER", "no-such-driver"}};
  ScopedLogCapture log;
  Microphone mic;
  EXPECT_FALSE(mic.Start(5));
  EXPECT_FALSE(mic.IsRecording());
  // A failed Start leaves no device open, so Stop has nothing to return and must not log a second
  // error.
  EXPECT_EQ(mic.Stop(), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
}

// ---- Clips: loading and writing ----

struct RoundTripCase {
  const char* name;
  int channels;
  int rate;
  WavEncoding encoding;
  // One 16-bit step for the PCM rows; 0 for float, whose samples must come back unchanged.
  double tolerance;
};

class WavRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(WavRoundTrip, LoadsWhatOurWriterWrote) {
  const RoundTripCase& c = GetParam();
  TempDir dir;
  std::vector<float> s(static_cast<std::size_t>(c.channels) * 1000);
  // The factor 0.99 keeps these samples inside the 16-bit range, so sample 0, set below, is the
  // one that clips.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::sin(0.37f * static_cast<float>(i)) * 0.99f;
  s[0] = 1.5f;  // clipped in 16-bit, kept in float
  ClipPtr clip = MakeAudioClip("tone", s, c.channels, c.rate).clip;
  const fs::path path = dir.path / "tone.wav";
  ASSERT_EQ(WriteWav(path, *clip, c.encoding), "");
  AudioClipResult r = LoadAudioClip(path);
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.clip->Name(), "tone");
  EXPECT_EQ(r.clip->Channels(), c.channels);
  EXPECT_EQ(r.clip->SampleRate(), c.rate);
  ASSERT_EQ(r.clip->Frames(), 1000);
  EXPECT_NEAR(r.clip->Samples()[0], c.encoding == WavEncoding::Pcm16 ? 1.0f : 1.5f, 1e-3);
  // Starts at 1 because sample 0 is clipped in 16-bit and has its own check above.
  for (std::size_t i = 1; i < s.size(); ++i)
    ASSERT_NEAR(r.clip->Samples()[i], s[i], c.tolerance) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WavRoundTrip,
    ::testing::Values(RoundTripCase{"mono_pcm16", 1, 44100, WavEncoding::Pcm16, 1.0 / 32767},
                      RoundTripCase{"stereo_pcm16", 2, 48000, WavEncoding::Pcm16, 1.0 / 32767},
                      RoundTripCase{"stereo_float", 2, 22050, WavEncoding::Float32, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes `clip` through libsndfile in another container (FLAC, OGG).
void WriteWith(const fs::path& path, int format, const AudioClip& clip) {
  SF_INFO info{};
  info.samplerate = clip.SampleRate();
  info.channels = clip.Channels();
  info.format = format;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  // In a helper, ASSERT returns from the helper alone; the calling test goes on and then fails
  // when it loads the file.
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  // sf_writef_float counts frames, not samples, in both its argument and its result.
  EXPECT_EQ(sf_writef_float(sf, clip.Samples().data(), clip.Frames()), clip.Frames());
  sf_close(sf);
}

TEST(AudioClipLoad, FlacAndOgg) {
  TempDir dir;
  ClipPtr clip = Sine(0.5f, 44100, 2, 0.5f);
  WriteWith(dir.path / "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, *clip);
  WriteWith(dir.path / "b.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, *clip);
  for (const char* name : {"a.flac", "b.ogg"}) {
    AudioClipResult r = LoadAudioClip(dir.path / name);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.clip->Channels(), 2) << name;
    EXPECT_EQ(r.clip->SampleRate(), 44100) << name;
    EXPECT_NEAR(r.clip->Length(), 0.5, 0.01) << name;
    // Vorbis is lossy, so the samples cannot be compared one by one. The RMS over both channels
    // must still be that of the sine, 0.354.
    double sum = 0;
    for (float v : r.clip->Samples()) sum += double{v} * v;
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(r.clip->Samples().size())),
                0.5 / std::numbers::sqrt2, 0.01)
        << name;
  }
}

TEST(AudioClipLoad, BadFilesGiveOneClearError) {
  TempDir dir;
  auto write = [&](const char* name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete when its
    // path is returned to the table below.
    std::ofstream(dir.path / name, std::ios::binary) << bytes;
    return dir.path / name;
  };
  // A valid WAV cut short in its data.
  ASSERT_EQ(WriteWav(dir.path / "whole.wav", *Sine(0.5f)), "");
  std::string whole;
  {
    std::ifstream in(dir.path / "whole.wav", std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    fs::path path;
    const char* problem;
  };
  const Case cases[] = {
      {dir.path / "missing.wav", "no such audio file"},
      {dir.path, "is a folder"},
      {write("empty.wav", ""), "not a readable"},
      {write("noise.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk"), "not a readable"},
      {write("text.ogg", "this is not audio at all, only words"), "not a readable"},
  };
  for (const Case& c : cases) {
    AudioClipResult r = LoadAudioClip(c.path);
    EXPECT_FALSE(r.Ok()) << c.path;
    EXPECT_EQ(r.clip, nullptr);
    // Each message must give the path and the reason on a single line, which keeps it readable as
    // one log entry.
    EXPECT_NE(r.error.find(c.path.string()), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.problem), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
  }
  // A WAV cut short in its data keeps the frames that are there.
  AudioClipResult cut = LoadAudioClip(write("cut.wav", whole.substr(0, 44 + 1000)));
  ASSERT_TRUE(cut.Ok()) << cut.error;
  // After the 44-byte header 1000 bytes remain, and a mono 16-bit frame takes 2 of them.
  EXPECT_EQ(cut.clip->Frames(), 500);
}

TEST(AudioClipMake, RefusesBadSamples) {
  struct Case {
    std::vector<float> samples;
    int channels, rate;
    const char* problem;
  };
  // In order: three samples cannot fill stereo frames, 0 and 9 channels are out of range, a rate
  // of 0 is refused, and the NaN is reported by its zero-based index.
  const Case cases[] = {
      {{0, 0, 0}, 2, 48000, "whole number"},
      {{0}, 0, 48000, "channels"},
      {{0}, 9, 48000, "channels"},
      {{0}, 1, 0, "sample rate"},
      {{0, NAN}, 1, 48000, "sample 1 is not a finite"},
  };
  for (const Case& c : cases) {
    AudioClipResult r = MakeAudioClip("bad", c.samples, c.channels, c.rate);
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.error.find(c.problem), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("'bad'"), std::string::npos) << r.error;
  }
  // No samples at all is a valid clip, unlike the cases above, but the device returns voice 0 for
  // it.
  AudioClipResult empty = MakeAudioClip("empty", {}, 1, 8000);
  ASSERT_TRUE(empty.Ok());
  EXPECT_EQ(empty.clip->Length(), 0);
  NullAudioDevice device;
  EXPECT_EQ(device.Play(empty.clip, {}), 0u) << "an empty clip has nothing to play";
}

TEST(WavWrite, FailureLeavesNoFile) {
  TempDir dir;
  ClipPtr clip = Sine(0.1f);
  // The parent folders do not exist and are not created; the error has to carry the full path.
  const std::string missing = WriteWav(dir.path / "no" / "such" / "dir.wav", *clip);
  EXPECT_NE(missing.find((dir.path / "no" / "such" / "dir.wav").string()), std::string::npos)
      << missing;
  fs::create_directory(dir.path / "taken.wav");  // the target is a folder: the rename fails
  const std::string taken = WriteWav(dir.path / "taken.wav", *clip);
  EXPECT_NE(taken.find("cannot write WAV"), std::string::npos) << taken;
  // The folder listing also covers the failed write before it, so neither attempt may leave
  // anything.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"taken.wav"}) << "no temporary left behind";

  // Without replacing, an existing file stays as it was.
  ASSERT_EQ(WriteWav(dir.path / "keep.wav", *Sine(1.0f)), "");
  const std::string kept =
      WriteWav(dir.path / "keep.wav", *clip, WavEncoding::Pcm16, WavReplace::No);
  EXPECT_NE(kept.find("already exists"), std::string::npos) << kept;
  // 48000 frames belong to the first, 1 s file; the refused clip has 4800.
  EXPECT_EQ(LoadAudioClip(dir.path / "keep.wav").clip->Frames(), 48000);
  ASSERT_EQ(WriteWav(dir.path / "new.wav", *clip, WavEncoding::Pcm16, WavReplace::No), "");
  // WavReplace::No concerns existing files alone, so a new name is written as usual.
  EXPECT_EQ(LoadAudioClip(dir.path / "new.wav").clip->Frames(), clip->Frames());
  for (const std::string& name : dir.Names())
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " left behind";

  // Writing over an existing recording replaces it whole.
  ASSERT_EQ(WriteWav(dir.path / "r.wav", *Sine(1.0f)), "");
  ASSERT_EQ(WriteWav(dir.path / "r.wav", *clip), "");
  AudioClipResult r = LoadAudioClip(dir.path / "r.wav");
  ASSERT_TRUE(r.Ok()) << r.error;
  // 4800 frames, with nothing left of the longer 48000-frame file that was there.
  EXPECT_EQ(r.clip->Frames(), clip->Frames());
}

}  // namespace
}  // namespace sq
