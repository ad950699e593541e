/*
 * Finds the source's current clip in the list and sets the one after it.
 */
#include "gadget/switches/next_sound_changer.h"

#include <algorithm>

void NextSoundChanger::SetNextClip() {
  if (!targetSource || clips.empty()) return;
  const sq::ClipPtr& current = targetSource->Clip();
  const auto it = current ? std::find(clips.begin(), clips.end(), current) : clips.end();
  // A missing clip counts as -1, so next becomes 0. With three clips, position 2 gives 3 >= 3 and
  // wraps to 0.
  const auto position = it == clips.end() ? -1 : it - clips.begin();
  const auto next = position + 1 >= static_cast<std::ptrdiff_t>(clips.size()) ? 0 : position + 1;
  targetSource->SetClip(clips[static_cast<std::size_t>(next)]);
}
