/*
 * Connects a World to an output device, with a silent device standing in when none can be opened.
 * Construction publishes the object as the World's service and installs the frame hook that drives
 * device and microphone. Destruction removes both before stopping the voices, so the World no
 * longer calls into the object being torn down.
 */
#include "engine/audio/audio.h"

#include "engine/audio/detail/clip_io.h"
#include "engine/audio/null/null_audio_device.h"
#include "engine/audio/sdl/sdl_audio_device.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"

namespace sq {

std::unique_ptr<Audio> Audio::Open(World& world, const AudioDesc& desc) {
  std::unique_ptr<AudioDevice> device;
  if (desc.useSdl) {
    std::string error;
    device = SdlAudioDevice::Open(
        {.sampleRate = desc.sampleRate, .bufferFrames = desc.bufferFrames}, &error);
    if (!device) Log::Error("No audio output device could be opened ({0}); running silent", error);
  }
  if (!device) device = std::make_unique<NullAudioDevice>(desc.sampleRate);
  return std::make_unique<Audio>(world, std::move(device));
}

Audio::Audio(World& world, std::unique_ptr<AudioDevice> device)
    : world_(world), device_(std::move(device)) {
  // A null argument is replaced, so the hook, the destructor and Device() can dereference device_
  // without a check.
  if (!device_) device_ = std::make_unique<NullAudioDevice>();
  world_.SetService<Audio>(this);
  hook_ = world_.AddFrameHook(FramePhase::Input, [this] {
    device_->Update(world_.Time().UnscaledDeltaTime());
    if (microphone_.IsRecording()) microphone_.Poll();
  });
}

Audio::~Audio() {
  world_.RemoveFrameHook(hook_);
  // Another Audio may have registered since, and its entry must stay.
  if (world_.Service<Audio>() == this) world_.SetService<Audio>(nullptr);
  device_->StopAll();
}

}  // namespace sq
