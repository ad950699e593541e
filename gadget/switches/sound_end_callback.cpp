/*
 * Detects the change from playing to not playing between updates; a missing source counts as not
 * playing.
 */
#include "gadget/switches/sound_end_callback.h"

void SoundEndCallback::OnUpdate() {
  const bool playing = audioSource && audioSource->IsPlaying();
  if (!playing && wasPlayed) OnAudioStop.Raise();
  wasPlayed = playing;
}
