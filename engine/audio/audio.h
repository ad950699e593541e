#pragma once
// The Audio service: the output device and the microphone of a World.
//
//   std::unique_ptr<sq::Audio> audio = sq::Audio::Open(world);  // SDL, or silent on failure
//   auto audio = std::make_unique<sq::Audio>(world, std::make_unique<sq::NullAudioDevice>());
//
// It registers itself as the World's Audio service (World::Service<Audio>()) and adds one frame
// hook at the start of each frame (FramePhase::Input) that updates the device with the frame's
// real seconds and pulls the microphone's captured samples. Destroy it before its World.

#include <cstdint>
#include <memory>

#include "engine/audio/audio_device.h"
#include "engine/audio/microphone.h"

namespace sq {

class World;

struct AudioDesc {
  bool useSdl = true;      // false: the null device, no sound card needed
  int sampleRate = 48000;  // asked of the device; the SDL device may get another rate
  int bufferFrames = 1024;
};

class Audio {
 public:
  // Opens the SDL device; if that fails, logs one error and runs silent on the null device.
  static std::unique_ptr<Audio> Open(World& world, const AudioDesc& desc = {});

  Audio(World& world, std::unique_ptr<AudioDevice> device);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  AudioDevice& Device() { return *device_; }
  const AudioDevice& Device() const { return *device_; }
  sq::Microphone& Microphone() { return microphone_; }

 private:
  World& world_;
  std::unique_ptr<AudioDevice> device_;
  sq::Microphone microphone_;
  std::uint64_t hook_ = 0;
};

}  // namespace sq
