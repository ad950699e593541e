/*
 * Plays a squeeze mark as a coroutine with three phases, each drawing once and then waiting for
 * the next frame. The phases share decal.power, which tells the fade-out where to begin, and
 * needToHide, which ends the first two.
 */
#include "softbody/decal.h"

#include "softbody/decal_drawer.h"

namespace Squeezer {

sq::Routine DecalCoroutine::DecalCoroutineLoop() {
  return Loop(shared_from_this());
}

void DecalCoroutine::Draw(float power) const {
  if (DecalDrawer* drawer = decalDrawer.Get())
    drawer->DrawDecal(decal.localPosition, decal.normalMatrix, power);
}

// Takes self by value so that the coroutine frame owns a reference, which keeps d valid across
// each co_await.
sq::Routine DecalCoroutine::Loop(std::shared_ptr<DecalCoroutine> self) {
  DecalCoroutine& d = *self;
  auto frameTime = [&d] { return d.clock ? d.clock->DeltaTime() : 0.0f; };
  // Fade-in.
  float timer = d.decalAppearTime;
  while (timer > 0.0f && !d.needToHide) {
    const float power = sq::Lerp(0.0f, d.decalMaxAlpha, 1.0f - timer / d.decalAppearTime);
    d.decal.power = power;
    d.Draw(power);
    timer -= frameTime();
    co_await sq::NextFrame{};
  }
  // Hold; decal.power keeps the last fade-in value.
  while (!d.needToHide) {
    d.Draw(d.decalMaxAlpha);
    co_await sq::NextFrame{};
  }
  // Fade-out from the opacity reached, over the matching share of the fade-out time.
  timer = d.decal.power / d.decalMaxAlpha * d.decalDisappearTime;
  while (timer > 0.0f) {
    const float power = sq::Lerp(d.decalMaxAlpha, 0.0f, 1.0f - timer / d.decalDisappearTime);
    d.decal.power = power;
    d.Draw(power);
    timer -= frameTime();
    co_await sq::NextFrame{};
  }
  d.Draw(0.0f);
}

}  // namespace Squeezer
