#pragma once
// PostEffect: a pass over a camera's finished image.
//
// A camera holds a list of them (Camera::postEffects). After the camera has drawn its scene,
// the effects that are switched on run in list order: each reads the image so far (`source`)
// and writes the next one over the whole of `dest`; the last one writes the camera's target.
// An effect that is switched off draws nothing. Its parameters are its own fields.
//
// A new effect is one class and its shaders: derive from PostEffect, keep the parameters as
// fields, write the shaders in assets/shaders (full-target passes include screen_pass) and draw
// them in Apply with PostEffectPass::Draw.

#include <memory>
#include <string_view>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"

namespace sq {

// What an effect draws with during Apply.
class PostEffectPass {
 public:
  PostEffectPass(RenderDevice& device, const Mesh& screenQuad) : device_(device), quad_(screenQuad) {}

  // Draws `material` over the whole of `target`, clearing it to transparent first when asked.
  void Draw(RenderTexture& target, const Material& material, bool clear = false);
  RenderDevice& Device() { return device_; }
  // Device draws made through this pass so far.
  int Draws() const { return draws_; }

 private:
  RenderDevice& device_;
  const Mesh& quad_;
  int draws_ = 0;
};

class PostEffect {
 public:
  virtual ~PostEffect() = default;

  // Names the effect in logs and tests.
  virtual std::string_view Name() const = 0;
  virtual bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // Reads `source` and writes the result over all of `dest` (never the same texture).
  virtual void Apply(PostEffectPass& pass, const std::shared_ptr<RenderTexture>& source, RenderTexture& dest) = 0;

 private:
  bool enabled_ = true;
};

// Texel size and pixel size of a texture as shaders read "_TexelSize": (1/w, 1/h, w, h).
Vec4 TexelSize(const Texture& texture);

}  // namespace sq
