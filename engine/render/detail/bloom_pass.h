#pragma once
// The bloom post effect: bright pass at half size, a chain of blurred half-size levels (more
// levels for a larger blur amount), summed back up and added over the camera's image.

#include <memory>
#include <vector>

#include "engine/render/bloom.h"
#include "engine/render/material.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"
#include "engine/render/detail/screen_quad.h"

namespace sq::detail {

class BloomPass {
 public:
  BloomPass();
  // Reads `source`, writes source + glow into `target`; returns the number of draws.
  int Apply(RenderDevice& device, const std::shared_ptr<RenderTexture>& source, RenderTexture& target,
            const Bloom& bloom, const ScreenQuad& quad);
  // Levels used for a blur amount: 1 + round(amount * 4), from 1 to 6.
  static int Levels(float blurAmount);

 private:
  std::vector<std::shared_ptr<RenderTexture>> levels_;
  std::shared_ptr<Material> prefilter_;
  std::vector<std::shared_ptr<Material>> down_;
  std::vector<std::shared_ptr<Material>> up_;
  std::shared_ptr<Material> composite_;
};

}  // namespace sq::detail
