// The microphone recorder: recordings of the held length written as WAV files in the data
// folder and loaded back, the silent path without a microphone, and the names it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app_services.h"
#include "engine/audio/audio_clip.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "packages/recorder/capture_source.h"
#include "packages/recorder/microphone_recorder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 8000;

// A saw tooth, so every sample read back can be told from its neighbours.
float Saw(long long frame) { return static_cast<float>(frame % 80) / 100.0f - 0.4f; }

// Gives each test its own data folder, named after the process and the test, so that runs side by
// side do not share files. The world has no Audio service; sound comes from the ScriptedCapture
// that Make installs.
class Recorder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("squish-recorder-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, since a leftover WAV
    // would make the recorder refuse to write.
    fs::remove_all(dir_);
    services_ = std::make_unique<sq::AppServices>(dir_);
    world_.SetService<sq::AppServices>(services_.get());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Call this before Record. With `microphone` false the capture source is still set, but its
  // Start fails, which sends the recorder down its silent path.
  sq::MicrophoneRecorder& Make(bool microphone) {
    capture_ = std::make_unique<sq::ScriptedCapture>(
        world_.Time(), sq::ScriptedCapture::Desc{.sampleRate = kRate, .signal = Saw,
                                                 .available = microphone});
    world_.SetService<sq::CaptureSource>(capture_.get());
    return sq::MicrophoneRecorder::AddTo(world_.CurrentScene().CreateObject("Recorder"));
  }
  // Records for `seconds` of frames of a quarter second and stops under `name`.
  struct Result {
    sq::ClipPtr clip;
    std::string name;
    int calls = 0;
  };
  Result Record(sq::MicrophoneRecorder& rec, int maxSeconds, double seconds,
                const std::string& name) {
    rec.StartRecording(maxSeconds);
    // The small margin keeps rounding in the sum from adding a step: 2.5 s takes ten steps and 0.5
    // s takes two.
    for (double t = 0; t < seconds - 1e-9; t += 0.25) world_.Step(0.25);
    Result r;
    // Capturing `r` by reference works because the completion runs before StopRecording returns.
    // Counting the calls lets the tests tell one call from none or several.
    rec.StopRecording(name, [&](sq::ClipPtr clip, std::string n) {
      r.clip = std::move(clip);
      r.name = std::move(n);
      ++r.calls;
    });
    return r;
  }

  fs::path dir_;
  sq::World world_;
  std::unique_ptr<sq::AppServices> services_;
  std::unique_ptr<sq::ScriptedCapture> capture_;
  sq::ScopedLogCapture log_;
};

TEST_F(Recorder, WritesAWavOfTheHeldLengthAndHandsItBackLoaded) {
  struct Case {
    int maxSeconds;
    double held;
    long long frames;
  };
  // At 8000 Hz, 2.5 s make 20000 frames; the second case is held just as long but capped at 1 s,
  // hence 8000.
  const Case cases[] = {{599, 2.5, 20000}, {1, 2.5, 8000}};
  auto& rec = Make(true);
  EXPECT_EQ(sq::MicrophoneRecorder::Instance(), &rec);
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "take " + std::to_string(n++);
    SCOPED_TRACE(name);
    const Result r = Record(rec, c.maxSeconds, c.held, name);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.name, name);
    ASSERT_NE(r.clip, nullptr);
    EXPECT_EQ(r.clip->Frames(), c.frames);

    const sq::AudioClipResult file = sq::LoadAudioClip(dir_ / (name + ".wav"));
    ASSERT_TRUE(file.Ok()) << file.error;
    EXPECT_EQ(file.clip->SampleRate(), kRate);
    EXPECT_EQ(file.clip->Channels(), 1);
    ASSERT_EQ(file.clip->Frames(), c.frames);
    // A stride of 7 shares no factor with the saw tooth's period of 80, so the checks still visit
    // every step of the wave.
    for (long long f = 0; f < c.frames; f += 7) {
      // The tolerance is two steps of a 16-bit sample (2/32768), which leaves room for the
      // rounding of the WAV encoding.
      ASSERT_NEAR(file.clip->Sample(f, 0), Saw(f), 1.0 / 16384) << "frame " << f;
      // Exact equality is expected here, because both clips were loaded from the same file.
      ASSERT_EQ(r.clip->Sample(f, 0), file.clip->Sample(f, 0));
    }
  }
  EXPECT_EQ(log_.Lines(), std::vector<sq::LogLine>{});
}

TEST_F(Recorder, WithoutAMicrophoneRecordsSilenceOfTheHeldLengthAndSaysSoOnce) {
  auto& rec = Make(false);
  const Result first = Record(rec, 599, 0.5, "quiet");
  const Result second = Record(rec, 599, 1.0, "quiet (1)");
  for (const Result* r : {&first, &second}) {
    ASSERT_NE(r->clip, nullptr);
    EXPECT_EQ(r->clip->SampleRate(), sq::MicrophoneRecorder::kSilenceSampleRate);
    for (float s : r->clip->Samples()) ASSERT_EQ(s, 0.0f);
  }
  // Half a second at 44100 frames per second is 22050 frames of silence.
  EXPECT_EQ(first.clip->Frames(), sq::MicrophoneRecorder::kSilenceSampleRate / 2);
  EXPECT_EQ(second.clip->Frames(), sq::MicrophoneRecorder::kSilenceSampleRate);
  EXPECT_TRUE(fs::exists(dir_ / "quiet (1).wav"));
  // Two recordings were made, yet one warning is expected: the recorder remembers that it has
  // told.
  EXPECT_EQ(log_.Lines(),
            (std::vector<sq::LogLine>{
                {sq::LogLevel::Warning,
                 "MicrophoneRecorder: no microphone could be opened; recordings hold silence"}}));
}

TEST_F(Recorder, RefusedNamesAndTakenFilesSaveNothingAndCallBackWithoutAName) {
  auto& rec = Make(true);
  fs::create_directories(dir_);
  { std::ofstream(dir_ / "taken.wav") << "keep me"; }
  // The first six fail the plain-name check. "taken" passes it and fails later, when the write
  // finds the file already there.
  const std::string names[] = {"../out", "a/b", "a\\b", "..", "", "line\nbreak", "taken"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Result r = Record(rec, 599, 0.5, name);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.clip, nullptr);
    EXPECT_EQ(r.name, "");
    // Emptying the log on each round lets the next line demand exactly one error for this name
    // alone.
    const auto lines = log_.Sink().Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, sq::LogLevel::Error);
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir_)) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"taken.wav"});
  std::ifstream kept(dir_ / "taken.wav");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
  // "../out" would have landed here, one level above the data folder, where the listing of that
  // folder could not show it.
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "out.wav"));
}

TEST_F(Recorder, StopWithoutARecordingCallsBackWithNothing) {
  auto& rec = Make(true);
  int calls = 0;
  // Nothing was started, so StopRecording returns through its first check, before it looks at the
  // name or the data folder.
  rec.StopRecording("idle", [&](sq::ClipPtr clip, std::string name) {
    ++calls;
    EXPECT_EQ(clip, nullptr);
    EXPECT_EQ(name, "");
  });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(fs::exists(dir_ / "idle.wav"));
}

}  // namespace
