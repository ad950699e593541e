/*
 * Registers the gadget switch components with a type registry, tying each type name, field name
 * and method name to its C++ member so that JSON templates can place and wire them.
 * RegisterGadgetSwitchTypes makes a ComponentType builder for each class and chains Field and
 * Method calls on it, while two small templates add the sets that several classes share. The
 * strings are what the templates refer to: changing one breaks the data that uses it, whereas a
 * C++ member can be renamed as long as its string stays.
 */
#include <functional>
#include <memory>

#include "engine/assets/registry.h"
#include "engine/audio/audio_assets.h"
#include "engine/render/material.h"
#include "gadget/detail/types.h"
#include "gadget/switches/camera_permission_script.h"
#include "gadget/switches/flash_light_switch.h"
#include "gadget/switches/game_object_switch.h"
#include "gadget/switches/local_move_tween_in_out.h"
#include "gadget/switches/local_move_tween_switch.h"
#include "gadget/switches/material_switch.h"
#include "gadget/switches/microphone_switch.h"
#include "gadget/switches/move_tween_switch.h"
#include "gadget/switches/mute_switch.h"
#include "gadget/switches/next_sound_changer.h"
#include "gadget/switches/sound_end_callback.h"
#include "gadget/switches/sound_switch.h"
#include "gadget/switches/sound_switch_cup.h"
#include "packages/recorder/microphone_recorder.h"

namespace {

using sq::ComponentType;
using MaterialPtr = std::shared_ptr<sq::Material>;

// Tells what the two material fields expect in a template: a path, not a reference to an object.
constexpr const char* kMaterialPath = "a material's asset path";

// ToOn, ToOff and ToValue, wired by designers like any other method.
template <typename T>
ComponentType<T>& SwitchMethods(ComponentType<T>& type) {
  // A T without one of the three methods fails to compile here. Returning the builder lets the
  // caller chain the fields of its own class.
  return type.Method("ToOn", &T::ToOn).Method("ToOff", &T::ToOff).Method("ToValue", &T::ToValue);
}

// Kept apart from SwitchMethods because LocalMoveTweenInOut has these fields but is registered
// with Play instead of the three switch methods.
template <typename T>
ComponentType<T>& LocalMoveFields(ComponentType<T>& type) {
  return type.Field("target", &T::target)
      .Field("deltaPosition", &T::deltaPosition)
      .Field("inTime", &T::inTime)
      .Field("outTime", &T::outTime)
      .Field("onPosition", &T::onPosition)
      .Field("offPosition", &T::offPosition);
}

}  // namespace

// Builders that go through a helper are named locals, since the helpers take a non-const
// reference, which cannot bind to a temporary. The others chain directly on a temporary.
void RegisterGadgetSwitchTypes(sq::TypeRegistry& registry) {
  // Device switches.
  ComponentType<FlashLightSwitch> flash(registry, "FlashLightSwitch");
  SwitchMethods(flash)
      .Field("frequency", &FlashLightSwitch::frequency)
      .Method("SetFrequency", &FlashLightSwitch::SetFrequency)
      .Method("RestartFlashLight", &FlashLightSwitch::RestartFlashLight);
  ComponentType<MicrophoneSwitch> microphone(registry, "MicrophoneSwitch");
  SwitchMethods(microphone).Field("audioSource", &MicrophoneSwitch::audioSource);
  // Registered with no fields or methods: the name alone is enough for a template to place the
  // component.
  ComponentType<CameraPermissionScript>(registry, "CameraPermissionScript");
  ComponentType<sq::MicrophoneRecorder>(registry, "MicrophoneRecorder");

  // Sound and visibility switches.
  ComponentType<SoundSwitch> sound(registry, "SoundSwitch");
  SwitchMethods(sound).Field("audioSource", &SoundSwitch::audioSource);
  ComponentType<SoundSwitchCUP> cup(registry, "SoundSwitchCUP");
  SwitchMethods(cup).Field("audioSource", &SoundSwitchCUP::audioSource);
  ComponentType<MuteSwitch> mute(registry, "MuteSwitch");
  SwitchMethods(mute).Field("audioSources", &MuteSwitch::audioSources);
  ComponentType<GameObjectSwitch> object(registry, "GameObjectSwitch");
  SwitchMethods(object)
      .Field("objectToSwitch", &GameObjectSwitch::objectToSwitch)
      .Field("invert", &GameObjectSwitch::invert);
  ComponentType<NextSoundChanger>(registry, "NextSoundChanger")
      .Field("targetSource", &NextSoundChanger::targetSource)
      .Field("clips", &NextSoundChanger::clips)
      .Method("SetNextClip", &NextSoundChanger::SetNextClip);
  ComponentType<SoundEndCallback>(registry, "SoundEndCallback")
      .Field("OnAudioStop", &SoundEndCallback::OnAudioStop);

  // Motion and material switches.
  ComponentType<LocalMoveTweenSwitch> localMove(registry, "LocalMoveTweenSwitch");
  // LocalMoveFields hands back the same builder, so the fields and the three methods all land on
  // LocalMoveTweenSwitch.
  SwitchMethods(LocalMoveFields(localMove));
  ComponentType<LocalMoveTweenInOut> inOut(registry, "LocalMoveTweenInOut");
  LocalMoveFields(inOut).Method("Play", &LocalMoveTweenInOut::Play);
  ComponentType<MoveTweenSwitch> move(registry, "MoveTweenSwitch");
  // No target is registered here, unlike the two local moves, so the fields are listed one by one.
  SwitchMethods(move)
      .Field("deltaPosition", &MoveTweenSwitch::deltaPosition)
      .Field("inTime", &MoveTweenSwitch::inTime)
      .Field("outTime", &MoveTweenSwitch::outTime)
      .Field("onPosition", &MoveTweenSwitch::onPosition)
      .Field("offPosition", &MoveTweenSwitch::offPosition);
  ComponentType<MaterialSwitch> material(registry, "MaterialSwitch");
  // The material fields go through a reader, because the template holds a path while the member
  // holds a shared pointer.
  SwitchMethods(material)
      .Field("meshRenderer", &MaterialSwitch::meshRenderer)
      .Field<MaterialPtr>("defaultMaterial", kMaterialPath, sq::SharedAssetReader<sq::Material>(),
                          &MaterialSwitch::defaultMaterial)
      .Field<MaterialPtr>("downMaterial", kMaterialPath, sq::SharedAssetReader<sq::Material>(),
                          &MaterialSwitch::downMaterial);
}
