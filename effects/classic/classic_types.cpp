/*
 * Binds the two classic component types to a type registry, pairing each field name with the
 * member it fills. RegisterClassicTypes is the single entry point: it lists Squeezer directly and
 * leaves the touch controller to a helper struct.
 */
#include "effects/classic/classic_types.h"

#include "effects/classic/classic_touch.h"
#include "effects/classic/squeezer.h"
#include "engine/assets/registry.h"
#include "softbody/decal_drawer.h"

// ClassicTouchController names this struct as a friend, which lets it take pointers to the private
// members camera, squeezer and routeMouse. Renaming it here alone would stop the build.
struct ClassicTouchControllerFields {
  static void Register(sq::TypeRegistry& registry) {
    sq::ComponentType<ClassicTouchController>(registry, "ClassicTouchController")
        .Field("camera", &ClassicTouchController::camera)
        .Field("squeezer", &ClassicTouchController::squeezer)
        .Field("routeMouse", &ClassicTouchController::routeMouse);
  }
};

void RegisterClassicTypes(sq::TypeRegistry& registry) {
  using Squeezer::Squeezer;
  // These settings are public, so no friend is needed.
  sq::ComponentType<Squeezer>(registry, "Squeezer")
      .Field("pressureSpeed", &Squeezer::pressureSpeed)
      .Field("returnSpeed", &Squeezer::returnSpeed)
      .Field("pressureRadius", &Squeezer::pressureRadius)
      .Field("pressureDeep", &Squeezer::pressureDeep)
      .Field("maxMoveDistance", &Squeezer::maxMoveDistance)
      .Field("toNeighborVertexElasity", &Squeezer::toNeighborVertexElasity)
      .Field("pressureTexture", &Squeezer::pressureTexture)
      .Field("decalDrawer", &Squeezer::decalDrawer)
      .Field("decalMaxAlpha", &Squeezer::decalMaxAlpha)
      .Field("decalSizeMult", &Squeezer::decalSizeMult)
      .Field("decalAppearTime", &Squeezer::decalAppearTime)
      .Field("decalDisappearTime", &Squeezer::decalDisappearTime)
      .Field("soundPrefab", &Squeezer::soundPrefab)
      .Field("soundStereoPower", &Squeezer::soundStereoPower);
  ClassicTouchControllerFields::Register(registry);
}
