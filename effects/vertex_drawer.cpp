#include "effects/vertex_drawer.h"

#include "engine/log/log.h"
#include "engine/render/graphics.h"

void VertexDrawer::OnCreate() {
  layer = Object().Layer();
}

void VertexDrawer::OnEnable() {
  // After the routines, so markers added by routines and updates of this frame are drawn in it.
  if (!hook_) hook_ = GetWorld().AddFrameHook(sq::FramePhase::LateUpdate, [this] { Draw(); });
}

void VertexDrawer::OnStart() {
  DrawBase();
}

void VertexDrawer::OnDisable() {
  if (hook_) GetWorld().RemoveFrameHook(hook_);
  hook_ = 0;
  vertexData.clear();
}

void VertexDrawer::AddPressure(sq::Vec3 position, sq::Vec3 normal) {
  if (!mat) {
    sq::Log::Warning("{0}: VertexDrawer has no marker material; the marker is dropped",
                     Object().Name());
    return;
  }
  vertexData.emplace_back(position, normal, mat->Instantiate());
}

void VertexDrawer::SetSize(float size) {
  if (mat) mat->SetFloat("_DecalSize", size);
}

void VertexDrawer::DrawBase() const {
  if (mesh && initMaterial)
    sq::Graphics::DrawMesh(mesh, sq::Mat4::Identity(), initMaterial, layer);
}

void VertexDrawer::Draw() {
  DrawBase();
  for (VertexDrawData& d : vertexData) {
    d.material->SetVector("_Position", {d.position.x, d.position.y, d.position.z, 0.0f});
    d.material->SetVector("_Normal", {d.normal.x, d.normal.y, d.normal.z, 0.0f});
    if (mesh) sq::Graphics::DrawMesh(mesh, sq::Mat4::Identity(), d.material, layer);
  }
  // The draw queue holds each copy until the frame is drawn; then it is released.
  vertexData.clear();
}
