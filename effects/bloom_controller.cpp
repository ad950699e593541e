/*
 * Looks up the bloom reference on every call. Settings passed while it yields null are dropped,
 * not kept for later.
 */
#include "effects/bloom_controller.h"

void BloomController::Enable() {
  if (sq::Bloom* b = bloom.Get()) b->SetEnabled(true);
}

void BloomController::Disable() {
  if (sq::Bloom* b = bloom.Get()) b->SetEnabled(false);
}

void BloomController::SetBloomSettings(const BloomSettings& bloomSettings) {
  sq::Bloom* b = bloom.Get();
  if (!b) return;
  b->blurAmount = bloomSettings.BlurAmount;
  b->color = bloomSettings.BloomColor;
  b->amount = bloomSettings.BloomAmount;
  b->threshold = bloomSettings.BloomThreshold;
}
