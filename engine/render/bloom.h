#pragma once
// Bloom: pixels brighter than the threshold are blurred and added back over the image, tinted
// by the colour and scaled by the amount.
//
// BloomEffect is the post effect (a bright pass at half size, a chain of blurred half-size
// levels, more of them for a larger blur amount, summed back up and added over the image).
// The Bloom component puts one on the camera of its object (a Camera added before it, or in
// the same template) and hands it its fields each frame; enabling and disabling the component
// switches the effect.

#include <memory>
#include <vector>

#include "engine/render/post_effect.h"
#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

struct BloomSettings {
  // Blur spread: 0 is a tight glow, 1 is wide (up to 4 would be very wide); the number of
  // downsampled blur levels grows with it.
  float blurAmount = 0.75f;
  Color4 color = Color4::White();
  // Strength of the added glow (0 = none).
  float amount = 2.1f;
  // Brightness (max of r, g, b, 0 to 1 and beyond) above which a pixel glows.
  float threshold = 0.15f;
};

class BloomEffect : public PostEffect {
 public:
  BloomEffect();
  BloomSettings settings;

  std::string_view Name() const override { return "Bloom"; }
  void Apply(PostEffectPass& pass, const std::shared_ptr<RenderTexture>& source, RenderTexture& dest) override;
  // Levels used for a blur amount: 1 + round(amount * 4), from 1 to 6.
  static int Levels(float blurAmount);

 private:
  std::vector<std::shared_ptr<RenderTexture>> levels_;
  std::shared_ptr<Material> prefilter_;
  std::vector<std::shared_ptr<Material>> down_;
  std::vector<std::shared_ptr<Material>> up_;
  std::shared_ptr<Material> composite_;
};

class Bloom : public Component {
 public:
  Bloom();
  ~Bloom() override;
  float blurAmount = BloomSettings{}.blurAmount;
  Color4 color = BloomSettings{}.color;
  float amount = BloomSettings{}.amount;
  float threshold = BloomSettings{}.threshold;

  BloomSettings Settings() const { return {blurAmount, color, amount, threshold}; }
  // The effect this component runs on its camera.
  PostEffect& Effect() const;

 protected:
  void OnCreate() override { Attach(); }
  void OnEnable() override { Attach(); }
  void OnDestroy() override;

 private:
  class Effect_;
  void Attach();
  std::shared_ptr<Effect_> effect_;
};

}  // namespace sq
