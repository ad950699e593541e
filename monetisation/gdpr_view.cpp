/*
 * Wires both buttons at start, and gives the shrink tween and the delayed removal one shared
 * duration so that they end together.
 */
#include "monetisation/gdpr_view.h"

#include "packages/tween/tween.h"

namespace {
constexpr float kShrinkTime = 0.5f;
}

void GdprView::OnStart() {
  if (personalBtn) personalBtn->onClick.AddListener([this] { onSelected.Raise(true); });
  if (randomBtn) randomBtn->onClick.AddListener([this] { onSelected.Raise(false); });
}

void GdprView::Destroy() {
  sq::tween::Scale(GetTransform(), 0.0f, kShrinkTime);
  GetScene().Destroy(Object(), kShrinkTime);
}
