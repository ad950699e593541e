#pragma once
// NextSoundChanger: steps a source through a list of clips. SetNextClip gives `targetSource`
// the clip after its current one in `clips`, wrapping round to the first; a source whose clip
// is not in the list gets the first. It never starts, stops or restarts the source. An empty
// list leaves the clip as it is. Main thread only.

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"

class NextSoundChanger : public sq::Component {
 public:
  sq::Ref<sq::AudioSource> targetSource;
  std::vector<sq::ClipPtr> clips;

  // An entry point for designer-wired events.
  void SetNextClip();
};
