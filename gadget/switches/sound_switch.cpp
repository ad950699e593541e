/*
 * Maps on and off to Play and Stop of one source, looked up at creation only when none was
 * assigned.
 */
#include "gadget/switches/sound_switch.h"

void SoundSwitch::OnCreate() {
  if (!audioSource) audioSource = GetComponent<sq::AudioSource>();
}

void SoundSwitch::ToOn() {
  TraceSwitch(*this, "ToOn");
  if (audioSource) audioSource->Play();
}

void SoundSwitch::ToOff() {
  TraceSwitch(*this, "ToOff");
  if (audioSource) audioSource->Stop();
}
