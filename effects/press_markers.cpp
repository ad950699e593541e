/*
 * Polls the touch slots of the scene's soft toys each frame and turns the active ones into
 * markers. The M key is read before the drawer is looked up, so it flips `shown` even with no
 * drawer set.
 */
#include "effects/press_markers.h"

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "softbody/squeezer_opt.h"

void PressMarkers::OnUpdate() {
  if (const sq::Input* input = sq::Input::Of(GetWorld()); input && input->GetKeyDown(sq::Key::M))
    shown = !shown;
  VertexDrawer* d = drawer.Get();
  if (!d) return;
  // Hidden, the drawer draws nothing at all, its base draw included.
  d->SetEnabled(shown);
  if (!shown) return;
  const sq::Camera* camera = sq::Camera::Main(GetScene());
  const sq::Vec3 towardsViewer =
      camera ? -camera->GetTransform().Forward() : sq::Vec3{0.0f, 0.0f, -1.0f};
  d->SetSize(size);
  for (Squeezer::SqueezerOpt* toy : GetScene().FindComponents<Squeezer::SqueezerOpt>())
    for (int id = 0; id < Squeezer::SqueezerOpt::touchesLength; ++id) {
      // The touch position is in the toy's own space, so it goes through the toy's transform to
      // reach the world.
      const Squeezer::Touch touch = toy->GetTouchFromJob(id);
      if (touch.isActive)
        d->AddPressure(toy->GetTransform().TransformPoint(touch.localCurrentPosition),
                       towardsViewer);
    }
}
