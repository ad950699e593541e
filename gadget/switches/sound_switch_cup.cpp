/*
 * Resolves the source at creation and plays it for every operation of the switch.
 */
#include "gadget/switches/sound_switch_cup.h"

void SoundSwitchCUP::OnCreate() {
  if (!audioSource) audioSource = GetComponent<sq::AudioSource>();
}

void SoundSwitchCUP::Play() {
  if (audioSource) audioSource->Play();
}
