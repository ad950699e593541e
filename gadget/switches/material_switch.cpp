/*
 * Swaps the renderer's shared material between two choices settled at creation.
 */
#include "gadget/switches/material_switch.h"

void MaterialSwitch::OnCreate() {
  if (!meshRenderer) meshRenderer = GetComponent<sq::MeshRenderer>();
  // Needs the renderer resolved above, and reads its material before any ToOn can replace it.
  if (!defaultMaterial && meshRenderer) defaultMaterial = meshRenderer->SharedMaterial();
}

void MaterialSwitch::ToOn() {
  TraceSwitch(*this, "ToOn");
  if (meshRenderer) meshRenderer->SetSharedMaterial(downMaterial);
}

void MaterialSwitch::ToOff() {
  TraceSwitch(*this, "ToOff");
  if (meshRenderer) meshRenderer->SetSharedMaterial(defaultMaterial);
}
