// The device switches (flashlight, microphone, camera permission) and every switch placed and
// wired in a JSON template.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app_services.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null/null_audio_device.h"
#include "engine/log/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "gadget/switches/camera_permission_script.h"
#include "gadget/switches/flash_light_switch.h"
#include "gadget/switches/game_object_switch.h"
#include "gadget/switches/local_move_tween_in_out.h"
#include "gadget/switches/material_switch.h"
#include "gadget/switches/microphone_switch.h"
#include "gadget/switches/next_sound_changer.h"
#include "packages/flashlight/flashlight.h"
#include "packages/recorder/capture_source.h"
#include "packages/recorder/microphone_recorder.h"
#include "packages/tween/tween.h"

namespace sq {
// GoogleTest finds this through argument-dependent lookup, so it has to be in the namespace of
// Call. A failed comparison then reads like "on at 0.5".
void PrintTo(const RecordingFlashlight::Call& c, std::ostream* os) {
  *os << (c.on ? "on" : "off") << " at " << c.time;
}
}  // namespace sq

namespace {

namespace fs = std::filesystem;
using Call = sq::RecordingFlashlight::Call;

class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("squish-gadget-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier process with the same id may have left behind.
    fs::remove_all(dir_);
    services_ = std::make_unique<sq::AppServices>(dir_ / "data");
    // The world gets plain pointers; the fixture keeps ownership of all three services.
    world_.SetService<sq::AppServices>(services_.get());
    world_.SetService<sq::Flashlight>(&light_);
    world_.SetService<sq::CaptureSource>(&capture_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_.Step(kDt);
  }
  const fs::path& Data() { return services_->PersistentDataPath(); }

  // Exact in binary, so game times add up without rounding and the tests can compare them with ==.
  static constexpr double kDt = 0.25;
  sq::ScopedLogCapture log_;
  fs::path dir_;
  sq::World world_;
  sq::Audio audio_{world_, std::make_unique<sq::NullAudioDevice>(8000)};
  sq::TweenRunner tweens_{world_};
  std::unique_ptr<sq::AppServices> services_;
  sq::RecordingFlashlight light_{&world_.Time()};
  // The same rate as the test clips: one second of recording makes 8000 frames.
  sq::ScriptedCapture capture_{world_.Time(), {.sampleRate = 8000}};
};

// Each row sets `frequency`, runs actions at game times (between frames of 0.25 s) and lists
// the flashlight calls up to 2 s.
TEST_F(Devices, FlashLightSwitchBlinksInHalfPeriodsOfFrequency) {
  using Action = std::function<void(FlashLightSwitch&)>;
  const Action on = [](FlashLightSwitch& s) { s.ToOn(); };
  const Action off = [](FlashLightSwitch& s) { s.ToOff(); };
  struct Row {
    const char* name;
    // Seconds in one phase, light on or light off, so half a blink: 0.5 gives on at 0, off at 0.5
    // and on at 1.
    float frequency;
    std::vector<std::pair<double, Action>> actions;
    // Times count from the start of the row, not of the world.
    std::vector<Call> want;
  };
  // ToOn and RestartFlashLight stop the blinking first, which turns the light off.
  const Row rows[] = {
      {"on at once, then every 0.5 s", 0.5f, {{0, on}},
       {{false, 0}, {true, 0}, {false, 0.5}, {true, 1}, {false, 1.5}, {true, 2}}},
      {"ToValue(true) as ToOn", 0.5f, {{0, [](FlashLightSwitch& s) { s.ToValue(true); }}},
       {{false, 0}, {true, 0}, {false, 0.5}, {true, 1}, {false, 1.5}, {true, 2}}},
      {"SetFrequency keeps the phase in progress",
       1.0f,
       {{0, on}, {0.5, [](FlashLightSwitch& s) { s.SetFrequency(0.5f); }}},
       {{false, 0}, {true, 0}, {false, 1}, {true, 1.5}, {false, 2}}},
      {"RestartFlashLight starts again from a light-on phase",
       0.5f,
       {{0, on}, {0.75, [](FlashLightSwitch& s) { s.RestartFlashLight(); }}},
       {{false, 0}, {true, 0}, {false, 0.5}, {false, 0.75}, {true, 0.75}, {false, 1.25},
        {true, 1.75}}},
      {"ToOff stops the blinking with the light off", 0.5f, {{0, on}, {0.75, off}},
       {{false, 0}, {true, 0}, {false, 0.5}, {false, 0.75}}},
      {"ToOff on an idle switch turns the light off", 0.5f,
       {{0.25, off}, {0.5, [](FlashLightSwitch& s) { s.ToValue(false); }}},
       {{false, 0.25}, {false, 0.5}}},
  };
  // Two rows need working out. SetFrequency(0.5) at 0.5 s leaves the running phase of 1 s to end
  // at 1; only then does the new length apply, giving on at 1.5 and off at 2. RestartFlashLight at
  // 0.75 s cuts an off phase short: off and on come at once, then off at 1.25 and on at 1.75.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto& sw = world_.CurrentScene().CreateObject("Torch").AddComponent<FlashLightSwitch>();
    sw.frequency = row.frequency;
    // The flashlight is shared by the rows, so the calls of earlier ones are dropped.
    light_.Clear();
    // Game time runs on from row to row. Each takes eight steps of 0.25 s, so the second row
    // starts at 2 s, and its calls are shifted back before they are compared.
    const double start = world_.Time().Time();
    // Nine passes but eight steps: actions are due at both ends, from 0 up to and including 2 s.
    for (int f = 0; f <= 8; ++f) {
      for (const auto& [at, action] : row.actions)
        if (start + at == world_.Time().Time()) action(sw);
      if (f < 8) world_.Step(kDt);
    }
    std::vector<Call> got = light_.Calls();
    for (Call& c : got) c.time -= start;
    EXPECT_EQ(got, row.want);
    // A switch left alive would go on blinking into the calls of the next row.
    world_.CurrentScene().DestroyImmediate(sw.Object());
  }
}

TEST_F(Devices, TheCameraPermissionIsAskedForOnceBeforeTheFirstFrame) {
  // Either component asks for the permission by itself, so each is tried alone.
  const std::function<void(sq::SceneObject&)> askers[] = {
      [](sq::SceneObject& o) { o.AddComponent<FlashLightSwitch>(); },
      [](sq::SceneObject& o) { o.AddComponent<CameraPermissionScript>(); },
  };
  for (const auto& add : askers) {
    // A new AppServices starts without the permission granted in the previous pass. The assignment
    // destroys the old object, so the world must be given the new pointer before anything uses the
    // service.
    services_ = std::make_unique<sq::AppServices>(dir_ / "data");
    world_.SetService<sq::AppServices>(services_.get());
    log_.Sink().Clear();
    add(world_.CurrentScene().CreateObject("First"));
    // Adding the component does not ask yet; the request is made in the first frame.
    EXPECT_FALSE(services_->HasPermission("android.permission.CAMERA"));
    Frames(1);
    EXPECT_TRUE(services_->HasPermission("android.permission.CAMERA"));
    add(world_.CurrentScene().CreateObject("Second"));  // already granted: not asked again
    Frames(2);
    // One line for two components over three frames: a second request would have logged another.
    EXPECT_EQ(log_.Sink().Take(),
              (std::vector<sq::LogLine>{
                  {sq::LogLevel::Info, "Permission android.permission.CAMERA granted"}}));
  }
}

TEST_F(Devices, CheckFileNameNumbersFromOneAndThenFromTheLowestFreeAboveOne) {
  struct Case {
    std::vector<std::string> files;  // present in the data folder, without ".wav"
    std::string want;
  };
  // The name with (1) decides. If it exists, the result is the lowest free number from 2 up, even
  // when the plain name is free: with (1), (2) and (4) present it is (3). If it does not exist,
  // the plain name is used when free, and otherwise (1). That is why (2) alone still gives the
  // plain name.
  const Case cases[] = {
      {{}, "Microphone_record"},
      {{"Microphone_record"}, "Microphone_record (1)"},
      {{"Microphone_record", "Microphone_record (1)"}, "Microphone_record (2)"},
      {{"Microphone_record (1)"}, "Microphone_record (2)"},
      {{"Microphone_record (1)", "Microphone_record (2)", "Microphone_record (4)"},
       "Microphone_record (3)"},
      {{"Microphone_record (2)"}, "Microphone_record"},
      {{"Microphone_record", "Microphone_record (2)"}, "Microphone_record (1)"},
      {{"Microphone_record.txt", "Microphone_record (1).ogg"}, "Microphone_record"},
  };
  auto& sw = world_.CurrentScene().CreateObject("Mic").AddComponent<MicrophoneSwitch>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want + " after " + std::to_string(c.files.size()) + " files");
    fs::remove_all(Data());
    fs::create_directories(Data());
    // Names without a dot get ".wav"; those in the last case bring another extension and so do not
    // count as taken. The content is a single letter, since only the names matter.
    for (const std::string& f : c.files)
      std::ofstream(Data() / (f.find('.') == std::string::npos ? f + ".wav" : f)) << "x";
    EXPECT_EQ(sw.CheckFileName("Microphone_record"), c.want);
  }
}

TEST_F(Devices, MicrophoneSwitchRecordsWhileOnAndPlaysTheRecordingBackWhenOff) {
  sq::SceneObject& o = world_.CurrentScene().CreateObject("Mic");
  auto& source = o.AddComponent<sq::AudioSource>();
  source.SetClip(sq::MakeAudioClip("old", std::vector<float>(80000, 0.1f), 1, 8000).clip);
  auto& sw = o.AddComponent<MicrophoneSwitch>();
  Frames(1);  // before its first frame: its own source, and a recorder on its own object
  sq::MicrophoneRecorder* recorder = sq::MicrophoneRecorder::Instance();
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(&recorder->Object(), &o);

  // The first take's file is still there for the second, so the name moves on to (1) and nothing
  // is overwritten.
  const std::string names[] = {"Microphone_record", "Microphone_record (1)"};
  for (int take = 0; take < 2; ++take) {
    SCOPED_TRACE(names[take]);
    source.Play();
    sw.ToValue(true);  // stops the playback and records, nothing else
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(recorder->IsRecording());
    // The file appears when recording stops, not when it starts.
    EXPECT_FALSE(fs::exists(Data() / (names[take] + ".wav")));
    // Four frames are 1 s and six are 1.5 s. At 8000 Hz that makes 8000 and 12000 sample frames,
    // the value of the expression checked below.
    Frames(4 + take * 2);
    sw.ToValue(false);
    EXPECT_FALSE(recorder->IsRecording());
    ASSERT_TRUE(fs::exists(Data() / (names[take] + ".wav")));
    ASSERT_NE(source.Clip(), nullptr);
    EXPECT_EQ(source.Clip()->Name(), names[take]);
    EXPECT_EQ(source.Clip()->Frames(), 8000 * (1 + take / 2.0));
    // No frame has run since ToValue(false), so the recording is saved, set as the clip and
    // started within that one call.
    EXPECT_TRUE(source.IsPlaying());
  }

  // A completion without a name plays nothing.
  source.Stop();
  const sq::ClipPtr before = source.Clip();
  sw.ClipLoaded(sq::MakeAudioClip("stray", std::vector<float>(800, 0.1f), 1, 8000).clip, "");
  EXPECT_EQ(source.Clip(), before);
  EXPECT_FALSE(source.IsPlaying());
  // Neither the two takes nor the stray completion may log anything.
  EXPECT_EQ(log_.Lines(), std::vector<sq::LogLine>{});
}

// A toy wired in a template: when its sound ends, the wired methods step the sound, set the
// torch's rhythm and restart it, play the key's there-and-back move and turn the lamp off.
TEST_F(Devices, EverySwitchIsPlaceableAndItsMethodsCanBeWired) {
  const fs::path root = dir_ / "assets";
  fs::create_directories(root / "toy");
  for (const char* clip : {"a", "b"}) {
    // 4000 samples at 8000 Hz last 0.5 s, which is two frames, so the sound ends in the second
    // one.
    const auto made = sq::MakeAudioClip(clip, std::vector<float>(4000, 0.1f), 1, 8000);
    ASSERT_EQ(sq::WriteWav(root / "toy" / (std::string(clip) + ".wav"), *made.clip), "");
  }
  std::ofstream(root / "toy/down.material.json")
      << R"({"shader": "Squish/Unlit", "name": "Down"})";
  // The wired calls run in list order, so SetFrequency comes before RestartFlashLight and the new
  // rhythm starts with 0.5 instead of 3. The calls to Lamp name their component because two
  // switches there have the same methods. Play needs no component, since only one of Key's three
  // types registers it.
  std::ofstream(root / "toy/toy.json") << R"({"object": {"name": "Toy", "components": [
      {"type": "AudioSource", "fields": {"clip": "toy/a.wav"}},
      {"type": "SoundSwitch"}, {"type": "SoundSwitchCUP", "fields": {"audioSource": "."}},
      {"type": "MuteSwitch", "fields": {"audioSources": ["."]}},
      {"type": "NextSoundChanger", "fields": {"targetSource": ".", "clips": ["toy/a.wav", "toy/b.wav"]}},
      {"type": "MicrophoneSwitch", "fields": {"audioSource": "."}},
      {"type": "CameraPermissionScript"},
      {"type": "SoundEndCallback", "fields": {"OnAudioStop": [
          {"target": ".", "method": "SetNextClip"},
          {"target": "Torch", "method": "SetFrequency", "argument": 0.5},
          {"target": "Torch", "method": "RestartFlashLight"},
          {"target": "Key", "method": "Play"},
          {"target": "Lamp", "component": "GameObjectSwitch", "method": "ToOff"},
          {"target": "Lamp", "component": "MaterialSwitch", "method": "ToOn"}]}}],
    "children": [
      {"name": "Torch", "components": [{"type": "FlashLightSwitch", "fields": {"frequency": 3}}]},
      {"name": "Key", "transform": {"position": [0, 0.5, 0]}, "components": [
          {"type": "LocalMoveTweenInOut", "fields": {"deltaPosition": [0, -0.1, 0], "inTime": 0.25, "outTime": 0.25}},
          {"type": "LocalMoveTweenSwitch", "fields": {"deltaPosition": [0, 0.2, 0]}},
          {"type": "MoveTweenSwitch", "fields": {"deltaPosition": [1, 0, 0], "inTime": 0.5}}]},
      {"name": "Lamp", "components": [
          {"type": "MeshRenderer"},
          {"type": "GameObjectSwitch", "fields": {"objectToSwitch": "Lamp/Bulb", "invert": false}},
          {"type": "MaterialSwitch", "fields": {"downMaterial": "toy/down.material.json"}}],
       "children": [{"name": "Bulb"}]}]}})";
  sq::AssetDatabase db(root);
  const auto toy = db.Load<sq::Template>("toy/toy.json");
  ASSERT_TRUE(toy.Ok()) << toy.error;
  sq::SceneObject& o = toy->Instantiate(world_.CurrentScene());
  sq::SceneObject& key = *o.FindChild("Key");
  sq::SceneObject& bulb = *o.FindChild("Lamp")->FindChild("Bulb");
  auto& source = *o.GetComponent<sq::AudioSource>();
  source.Play();
  Frames(1);  // playing
  // Being created and running a frame must not touch the light.
  EXPECT_TRUE(light_.Calls().empty());
  Frames(1);  // the 0.5 s clip has ended: the wired calls run
  EXPECT_EQ(source.Clip()->Name(), "b");
  // The restart turns the light off and then on in the same instant, at 0.5 s.
  EXPECT_EQ(light_.Calls(), (std::vector<Call>{{false, 0.5}, {true, 0.5}}));
  EXPECT_FALSE(bulb.ActiveSelf());
  // The template sets no meshRenderer, so the switch has to find the one on its own object.
  EXPECT_EQ(o.FindChild("Lamp")->GetComponent<sq::MeshRenderer>()->SharedMaterial()->Name(),
            "Down");
  // Started in this frame's OnUpdate, the key's 0.25 s there-and-back has gone there already.
  EXPECT_NEAR(key.GetTransform().LocalPosition().y, 0.4f, 1e-5f);
  // The way back also takes 0.25 s, one frame, and returns y from 0.4 to the 0.5 it started at.
  Frames(1);
  EXPECT_NEAR(key.GetTransform().LocalPosition().y, 0.5f, 1e-5f);
  Frames(2);  // the torch keeps its new half period
  // The time is now 1.25 s. The light went on at 0.5, so its first phase of 0.5 s ended at 1; with
  // the template's value of 3 it would still be on.
  EXPECT_EQ(light_.Calls().back(), (Call{false, 1.0}));
  EXPECT_TRUE(services_->HasPermission("android.permission.CAMERA"));
}

}  // namespace
