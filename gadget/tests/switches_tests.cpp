// The sound, visibility, motion and material switches, and the sound helpers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null/null_audio_device.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "gadget/switches/game_object_switch.h"
#include "gadget/switches/local_move_tween_in_out.h"
#include "gadget/switches/local_move_tween_switch.h"
#include "gadget/switches/material_switch.h"
#include "gadget/switches/move_tween_switch.h"
#include "gadget/switches/mute_switch.h"
#include "gadget/switches/next_sound_changer.h"
#include "gadget/switches/sound_end_callback.h"
#include "gadget/switches/sound_switch.h"
#include "gadget/switches/sound_switch_cup.h"
#include "packages/tween/tween.h"

namespace {

using Main::Scripts::ISwitch::ISwitch;
using sq::Vec3;

// Clips and the null audio device share this rate, so a clip of 0.25 s is 12000 samples long and
// plays for just that long.
constexpr int kRate = 48000;

// Builds a mono clip of constant level 0.1; the length in samples is cut to a whole number, so
// 1.0f gives 48000.
sq::ClipPtr Clip(const char* name, float seconds) {
  return sq::MakeAudioClip(name, std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.1f),
                           1, kRate)
      .clip;
}

class Switches : public ::testing::Test {
 protected:
  sq::SceneObject& Object(const char* name, sq::SceneObject* parent = nullptr) {
    return world_.CurrentScene().CreateObject(name, parent);
  }
  // Loops by default, so that a source found silent was stopped by a call and did not just reach
  // the end of its clip.
  sq::AudioSource& Source(sq::SceneObject& o, bool loop = true) {
    auto& s = o.AddComponent<sq::AudioSource>();
    s.SetClip(clip_);
    s.SetLoop(loop);
    return s;
  }
  void Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) world_.Step(dt);
  }

  // Declared first because the audio and the tween runner are constructed with the world; members
  // are destroyed in reverse order, so it also outlives both.
  sq::World world_;
  sq::Audio audio_{world_, std::make_unique<sq::NullAudioDevice>(kRate)};
  sq::TweenRunner tweens_{world_};
  sq::ClipPtr clip_ = Clip("hum", 1.0f);
};

// Each row drives one switch through the same calls and names what follows each call, one
// letter a call.
TEST_F(Switches, SoundAndVisibilitySwitchesFollowTheirTable) {
  struct Row {
    const char* name;
    // Builds the switch on `o` (fields set before creation, as a template sets them) and
    // returns an observer giving one letter for the state after a call.
    std::function<ISwitch*(sq::SceneObject& o, std::function<char()>& observe)> make;
    const char* want;
  };
  // Sounds: p a fresh playback started by the call, c the same playback going on, s stopped.
  const auto sound = [](sq::AudioSource& s) {
    // The closure keeps the voice seen last, which is how a restart shows although the source
    // plays before and after it: another voice gives p, the same one c. For "pssps" the calls on,
    // off, off, true, false give a new voice, silence, silence, a new voice, silence.
    return [&s, last = sq::VoiceId{0}]() mutable {
      const char c = !s.IsPlaying() ? 's' : s.Voice() != last ? 'p' : 'c';
      last = s.Voice();
      return c;
    };
  };
  const Row rows[] = {
      {"SoundSwitch plays on, stops off",
       [&](sq::SceneObject& o, std::function<char()>& observe) -> ISwitch* {
         observe = sound(Source(o));
         return &o.AddComponent<SoundSwitch>();
       },
       "pssps"},
      {"SoundSwitchCUP plays on every call",
       [&](sq::SceneObject& o, std::function<char()>& observe) -> ISwitch* {
         observe = sound(Source(o));
         // Even the off calls must start a new voice here; a sound that merely went on would read
         // c.
         return &o.AddComponent<SoundSwitchCUP>();
       },
       "ppppp"},
      {"a SoundSwitch without a source does nothing",
       [&](sq::SceneObject& o, std::function<char()>& observe) -> ISwitch* {
         // The letter is constant, so this row checks just that the calls return when there is no
         // source.
         observe = [] { return '-'; };
         return &o.AddComponent<SoundSwitch>();
       },
       "-----"},
      {"MuteSwitch mutes on and unmutes off; the sounds play on",
       [&](sq::SceneObject& o, std::function<char()>& observe) -> ISwitch* {
         sq::AudioSource& a = Source(Object("A"));
         sq::AudioSource& b = Source(Object("B"));
         // Both sources start without the switch, which is given no part in playback; the observer
         // then answers x as soon as one of them is not playing, so a mute made by stopping the
         // sound fails the row.
         a.SetPlayOnAwake(true);
         b.SetPlayOnAwake(true);
         observe = [&a, &b] {
           if (!a.IsPlaying() || !b.IsPlaying()) return 'x';
           // With only one of the two sources muted the letter is ?, which no expected string
           // contains, so the switch has to reach its whole list.
           return a.IsMuted() && b.IsMuted() ? 'm' : !a.IsMuted() && !b.IsMuted() ? 'u' : '?';
         };
         auto& s = o.AddComponent<MuteSwitch>();
         s.audioSources = {&a, &b};
         return &s;
       },
       "muumu"},
      {"GameObjectSwitch shows on, hides off",
       [&](sq::SceneObject& o, std::function<char()>& observe) -> ISwitch* {
         // The lamp is an object apart from the switch's own, so hiding it leaves the object that
         // carries the switch active.
         sq::SceneObject& lamp = Object("Lamp");
         observe = [&lamp] { return lamp.ActiveSelf() ? 'A' : 'I'; };
         auto& s = o.AddComponent<GameObjectSwitch>();
         s.objectToSwitch = &lamp;
         return &s;
       },
       "AIIAI"},
      {"an inverted GameObjectSwitch hides on, shows off",
       [&](sq::SceneObject& o, std::function<char()>& observe) -> ISwitch* {
         sq::SceneObject& lamp = Object("Lamp");
         observe = [&lamp] { return lamp.ActiveSelf() ? 'A' : 'I'; };
         auto& s = o.AddComponent<GameObjectSwitch>();
         s.objectToSwitch = &lamp;
         s.invert = true;
         return &s;
       },
       "IAAIA"},
  };
  // The second ToOff checks that a repeated call changes nothing further, and the two ToValue
  // calls must act as ToOn and ToOff do.
  const std::function<void(ISwitch&)> calls[] = {
      [](ISwitch& s) { s.ToOn(); },         [](ISwitch& s) { s.ToOff(); },
      [](ISwitch& s) { s.ToOff(); },        [](ISwitch& s) { s.ToValue(true); },
      [](ISwitch& s) { s.ToValue(false); },
  };
  // Objects of earlier rows stay in the scene, so each observer has to look at its own row's
  // objects only.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ISwitch* sw = nullptr;
    std::function<char()> observe;
    // The callback fills in both sw and observe, so neither can be used before Instantiate has run
    // it.
    const sq::CodeTemplate templ(row.name, [&](sq::SceneObject& o) { sw = row.make(o, observe); });
    templ.Instantiate(world_.CurrentScene());
    // This also stores the current voice in a sound observer, so that p as the first letter means
    // a voice begun by the first call.
    observe();  // the state before the first call
    std::string got;
    for (const auto& call : calls) {
      call(*sw);
      world_.Step(0.01);
      got += observe();
    }
    EXPECT_EQ(got, row.want);
  }
}

TEST_F(Switches, NextSoundChangerStepsThroughItsClipsAndWraps) {
  const sq::ClipPtr a = Clip("a", 1), b = Clip("b", 1), c = Clip("c", 1), other = Clip("x", 1);
  struct Case {
    const char* name;
    std::vector<sq::ClipPtr> clips;
    sq::ClipPtr current;
    sq::ClipPtr want;
  };
  const Case cases[] = {
      {"the first steps to the second", {a, b, c}, a, b},
      {"the last wraps to the first", {a, b, c}, c, a},
      {"a clip not in the list goes to the first", {a, b, c}, other, a},
      {"no clip goes to the first", {a, b, c}, nullptr, a},
      {"an empty list keeps the clip", {}, other, other},
  };
  // This c hides the clip c above; the table has already taken its copies of the clips.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sq::SceneObject& o = Object("Speaker");
    auto& source = o.AddComponent<sq::AudioSource>();
    source.SetClip(c.current);
    source.SetLoop(true);
    // Playing comes before the voice is read, so a restart by the changer would show as a
    // different voice below.
    source.Play();
    const sq::VoiceId voice = source.Voice();
    auto& changer = o.AddComponent<NextSoundChanger>();
    changer.targetSource = &source;
    changer.clips = c.clips;
    // No frame is stepped between this call and the checks, so the new clip has to be set on the
    // source at once.
    changer.SetNextClip();
    EXPECT_EQ(source.Clip(), c.want);
    // The source is neither started, stopped nor restarted.
    EXPECT_EQ(source.Voice(), voice);
    // In the row without a clip nothing was playing, and receiving clip a must not start it; the
    // other rows go on playing.
    EXPECT_EQ(source.IsPlaying(), c.current != nullptr);
  }
}

TEST_F(Switches, SoundEndCallbackRaisesOnceInTheFirstFrameWithoutTheSound) {
  struct Case {
    const char* name;
    std::function<void(sq::AudioSource&, int frame)> beforeFrame;  // before frame 0, 1, ...
    int raisedAt;  // the frame that raises, -1 for none
  };
  const Case cases[] = {
      // The clip of 0.25 s ends in the third frame of 0.1 s.
      {"a sound that ends by itself",
       [](sq::AudioSource& s, int f) { if (f == 0) s.Play(); }, 2},
      {"a sound stopped after some frames",
       [](sq::AudioSource& s, int f) { if (f == 0) s.Play(); if (f == 2) s.Stop(); }, 2},
      {"a sound started and stopped between two frames",
       [](sq::AudioSource& s, int f) { if (f == 1) { s.Play(); s.Stop(); } }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sq::SceneObject& o = Object("Speaker");
    auto& source = o.AddComponent<sq::AudioSource>();
    // Looping is not switched on here, since a looping clip would never end by itself.
    source.SetClip(Clip("short", 0.25f));
    auto& callback = o.AddComponent<SoundEndCallback>();
    std::vector<int> raised;
    int frame = 0;
    // The listener reads the loop counter by reference, which is why frame is declared outside the
    // loop: each raise records the frame being stepped.
    callback.OnAudioStop.AddListener([&] { raised.push_back(frame); });
    // Eight frames leave five after the expected frame 2, so a second raise would add another
    // entry and fail the comparison.
    for (frame = 0; frame < 8; ++frame) {
      c.beforeFrame(source, frame);
      world_.Step(0.1);
    }
    EXPECT_EQ(raised, c.raisedAt < 0 ? std::vector<int>{} : std::vector<int>{c.raisedAt});
    // The listener refers to raised and frame, which end with this pass, so the object has to go
    // before they do.
    world_.CurrentScene().DestroyImmediate(o);
  }
}

// A key at local (0, 0.5, 0) under a base at (1, 0, 0) scaled by 2, so its world position is
// (1, 1, 0). Each row makes the key with one component (fields set before creation, as a
// template sets them), calls it before some frames of 0.15 s and names the key's local height
// after every frame; kBetween stands for a height strictly between 0.4 and 0.5.
constexpr float kBetween = -1;

TEST_F(Switches, MoveSwitchesReachTheirPositionsInTheirTimes) {
  struct Row {
    const char* name;
    // Adds the component under test and returns the function that drives it, called with the frame
    // number before each step.
    std::function<std::function<void(int frame)>(sq::SceneObject& key)> make;
    std::vector<float> heights;
  };
  const Row rows[] = {
      {"LocalMoveTweenSwitch: 0.3 s down by 0.1 on, 0.3 s back off",
       [](sq::SceneObject& key) -> std::function<void(int)> {
         auto& s = key.AddComponent<LocalMoveTweenSwitch>();
         s.deltaPosition = {0, -0.1f, 0};
         // Two frames of 0.15 s make up one move of 0.3 s: frame 0 ends part way, frame 1 at 0.5 -
         // 0.1 = 0.4. ToOff before frame 2 runs the same way back to 0.5. The offset is local, so
         // the base's scale of 2 does not count.
         return [&s](int f) { if (f == 0) s.ToOn(); if (f == 2) s.ToOff(); };
       },
       {kBetween, 0.4f, kBetween, 0.5f}},
      {"LocalMoveTweenInOut: there and back on one Play",
       [](sq::SceneObject& key) -> std::function<void(int)> {
         auto& s = key.AddComponent<LocalMoveTweenInOut>();
         s.deltaPosition = {0, -0.1f, 0};
         // One call covers four frames, two down and two back; the fifth height checks that the
         // key then stays at rest.
         return [&s](int f) { if (f == 0) s.Play(); };
       },
       {kBetween, 0.4f, kBetween, 0.5f, 0.5f}},
      {"MoveTweenSwitch: a world offset, at once with its default times",
       [](sq::SceneObject& key) -> std::function<void(int)> {
         auto& s = key.AddComponent<MoveTweenSwitch>();
         s.deltaPosition = {0, -0.1f, 0};  // world units: 0.05 of the key's parent space
         // The second ToOff comes when the key is already back, and it must stay at 0.5; an offset
         // added on each call would carry it to 0.55.
         return [&s](int f) { if (f == 0) s.ToOn(); if (f == 1) s.ToOff(); if (f == 2) s.ToOff(); };
       },
       {0.45f, 0.5f, 0.5f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sq::SceneObject& base = Object("Base");
    base.GetTransform().SetLocalPosition({1, 0, 0});
    base.GetTransform().SetLocalScale({2, 2, 2});
    std::function<void(int)> call;
    // The position is set before the component is added, so the key already stands at its rest
    // height of 0.5 when the switch is created.
    const sq::CodeTemplate templ("Key", [&](sq::SceneObject& key) {
      key.GetTransform().SetLocalPosition({0, 0.5f, 0});
      call = row.make(key);
    });
    sq::SceneObject& key = templ.Instantiate(world_.CurrentScene(), &base);
    for (std::size_t f = 0; f < row.heights.size(); ++f) {
      call(static_cast<int>(f));
      world_.Step(0.15);
      const Vec3 p = key.GetTransform().LocalPosition();
      // The offsets have only a y part, so x and z must stay at zero in each frame, part way
      // through a move as well.
      EXPECT_NEAR(p.x, 0, 1e-6f);
      EXPECT_NEAR(p.z, 0, 1e-6f);
      // An exact comparison is enough, as the marker is copied unchanged into the table and no
      // expected height is negative.
      if (row.heights[f] == kBetween) {
        // The margin of 1e-4 is wider than the 1e-5 allowed below, so a key that has already
        // arrived cannot pass as still moving.
        EXPECT_TRUE(p.y > 0.4f + 1e-4f && p.y < 0.5f - 1e-4f) << "frame " << f << ": " << p.y;
      } else {
        EXPECT_NEAR(p.y, row.heights[f], 1e-5f) << "frame " << f;
      }
    }
    world_.CurrentScene().DestroyImmediate(base);
  }
}

TEST_F(Switches, MaterialSwitchShowsTheDownMaterialWhileOn) {
  const auto rest = sq::Material::Create("Squish/Unlit", "Rest");
  const auto down = sq::Material::Create("Squish/Unlit", "Down");
  const auto other = sq::Material::Create("Squish/Unlit", "Other");
  MaterialSwitch* sw = nullptr;
  sq::MeshRenderer* renderer = nullptr;
  const sq::CodeTemplate templ("Lamp", [&](sq::SceneObject& o) {
    renderer = &o.AddComponent<sq::MeshRenderer>();
    // The rest material is in place before the switch is added, so it is the one the switch can
    // find at creation.
    renderer->SetSharedMaterial(rest);
    sw = &o.AddComponent<MaterialSwitch>();
    sw->downMaterial = down;
  });
  templ.Instantiate(world_.CurrentScene());
  renderer->SetSharedMaterial(other);  // changed by other means after creation
  // Expecting rest and not other means the switch has to remember the material from its creation,
  // not from the moment of a call.
  sw->ToOff();                         // before any ToOn: the authored material again
  EXPECT_EQ(renderer->SharedMaterial(), rest);
  sw->ToOn();
  EXPECT_EQ(renderer->SharedMaterial(), down);
  sw->ToValue(false);
  EXPECT_EQ(renderer->SharedMaterial(), rest);

  // Without a renderer every call does nothing.
  auto& bare = Object("Bare").AddComponent<MaterialSwitch>();
  bare.downMaterial = down;
  bare.ToOn();
  bare.ToOff();
  // The reference is still null after both calls, so the switch neither found nor added a
  // renderer.
  EXPECT_EQ(bare.meshRenderer.Get(), nullptr);
}

}  // namespace
