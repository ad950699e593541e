/*
 * Computes a stereo pan from a screen position and plays a sound through a temporary copy, whose
 * destruction is scheduled as soon as it starts.
 */
#include "softbody/sound_copy.h"

#include "engine/audio/audio_source.h"
#include "engine/render/renderer.h"

namespace Squeezer {

float StereoPanAt(float screenX, float screenWidth, float stereoPower) {
  return (screenX / screenWidth - 0.5f) * stereoPower;
}

float PanScreenWidth(const sq::World& world, const sq::Camera* camera) {
  if (camera) return static_cast<float>(camera->PixelWidth());
  if (const sq::Renderer* r = world.Service<sq::Renderer>())
    return static_cast<float>(r->ScreenWidth());
  return 1280.0f;
}

void PlaySoundCopy(sq::Scene& scene, const sq::Template& sound, float pan) {
  sq::SceneObject& copy = sound.Instantiate(scene);
  sq::AudioSource* source = copy.GetComponentInChildren<sq::AudioSource>(true);
  if (!source) {
    scene.Destroy(copy);
    return;
  }
  source->SetPan(pan);
  source->Play();
  // The delay keeps the copy's source alive while the clip sounds; the branch above needs none.
  scene.Destroy(copy, source->ClipLength());
}

}  // namespace Squeezer
