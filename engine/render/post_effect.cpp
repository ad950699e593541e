/*
 * Draws a material over a whole target, one pass a call: begin the pass, clear colour but not
 * depth if asked, then draw the shared quad untransformed.
 */
#include "engine/render/post_effect.h"

namespace sq {

void PostEffectPass::Draw(RenderTexture& target, const Material& material, bool clear) {
  device_.BeginPass(&target, target.Width(), target.Height(), PassParams{});
  if (clear) device_.Clear(true, Color4::Clear(), false);
  device_.Draw({&quad_, 0, Mat4::Identity(), &material, 0});
  ++draws_;
}

Vec4 TexelSize(const Texture& t) {
  return {1.0f / static_cast<float>(t.Width()), 1.0f / static_cast<float>(t.Height()),
          static_cast<float>(t.Width()), static_cast<float>(t.Height())};
}

}  // namespace sq
