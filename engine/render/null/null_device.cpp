/*
 * Turns device calls into records: BeginPass sets the target name and pass values that later Clear
 * and Draw calls copy from, so a pass has to begin before its draws. Entries also carry the frame
 * number and pile up across frames until Forget.
 */
#include "engine/render/null/null_device.h"

#include "engine/render/shader.h"

namespace sq {

void NullDevice::BeginPass(RenderTexture* target, int, int, const PassParams& params) {
  target_ = target ? target->Name() : "screen";
  pass_ = params;
}

void NullDevice::Clear(bool color, Color4 clearColor, bool depth) {
  clears_.push_back({target_, color, clearColor, depth, frame_});
}

void NullDevice::Draw(const DrawCommand& c) {
  // A command without a mesh or a material leaves no record, so it does not count as a draw.
  if (!c.mesh || !c.material) return;
  RecordedDraw d;
  d.target = target_;
  d.mesh = c.mesh;
  d.meshName = c.mesh->Name();
  d.vertexCount = c.mesh->VertexCount();
  d.submesh = c.submesh;
  d.model = c.model;
  d.pass = pass_;
  d.material = *c.material;
  d.shaderName = c.material->GetShader() ? c.material->GetShader()->Name() : "";
  d.layer = c.layer;
  d.frame = frame_;
  draws_.push_back(std::move(d));
}

std::vector<RecordedDraw> NullDevice::DrawsOfFrame(int frame) const {
  std::vector<RecordedDraw> out;
  for (const auto& d : draws_)
    if (d.frame == frame) out.push_back(d);
  return out;
}

}  // namespace sq
