#pragma once
// Squeeze sounds played at a screen point: a fresh copy of a sound template, panned by where the
// touch is across the screen and destroyed once its clip has played. Main thread only.

#include "engine/render/camera.h"
#include "engine/scene/scene.h"

namespace Squeezer {

// The stereo pan of a sound at screen x (pixels from the left edge): (x / width - 0.5) ×
// stereoPower, unclamped, so with power 1 the left edge pans -0.5 and the right edge +0.5.
float StereoPanAt(float screenX, float screenWidth, float stereoPower);

// The screen width in pixels that pans are measured against: the camera's pixel width, else the
// renderer's screen width, else 1280.
float PanScreenWidth(const sq::World& world, const sq::Camera* camera);

// Instantiates `sound` (a template whose tree holds an audio source with one clip) in `scene`,
// sets the source's pan, plays it and destroys the copy after the clip's length in seconds. A
// copy without an audio source is destroyed at the end of the frame.
void PlaySoundCopy(sq::Scene& scene, const sq::Template& sound, float pan);

}  // namespace Squeezer
