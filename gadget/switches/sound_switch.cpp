#include "gadget/switches/sound_switch.h"

void SoundSwitch::OnCreate() {
  if (!audioSource) audioSource = GetComponent<sq::AudioSource>();
}

void SoundSwitch::ToOn() {
  if (audioSource) audioSource->Play();
}

void SoundSwitch::ToOff() {
  if (audioSource) audioSource->Stop();
}
