#pragma once
// Reading clip files, shared by LoadAudioClip and the asset loader.

#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.h"

namespace sq::detail {

// The clip in `file`, or nullptr with `problem` set to what is wrong (without the file name).
ClipPtr ReadClipFile(const std::filesystem::path& file, std::string* problem);

}  // namespace sq::detail
