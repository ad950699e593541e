/*
 * Runs the bloom chain straight on a render device, one full-screen quad per pass, and reports how
 * many draws it took. Settings are read from the component on each call, while the level textures
 * and materials are reused. Levels are filled from large to small and summed from small to large,
 * so the order of the passes is part of the result.
 */
#include "engine/render/detail/bloom_pass.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sq::detail {

BloomPass::BloomPass()
    : prefilter_(Material::Create("Squish/BloomPrefilter", "BloomPrefilter")),
      composite_(Material::Create("Squish/BloomComposite", "BloomComposite")) {}

int BloomPass::Levels(float blurAmount) {
  // Halves round away from zero: an amount of 0.125 gives 0.5, which rounds to 1, hence two
  // levels.
  return std::clamp(1 + static_cast<int>(std::lround(std::max(0.0f, blurAmount) * 4.0f)), 1, 6);
}

int BloomPass::Apply(RenderDevice& device, const std::shared_ptr<RenderTexture>& sourceTexture,
                     RenderTexture& target, const Bloom& bloom, const ScreenQuad& quad) {
  RenderTexture& source = *sourceTexture;
  const int count = Levels(bloom.blurAmount);
  int w = std::max(1, source.Width() / 2), h = std::max(1, source.Height() / 2);
  // The list never shrinks, so a lower blur amount leaves spare levels for later. The size given
  // here is provisional, as the loop below resizes every level in use.
  while (static_cast<int>(levels_.size()) < count)
    levels_.push_back(std::make_shared<RenderTexture>(w, h, false, "Bloom" + std::to_string(levels_.size())));
  while (static_cast<int>(up_.size()) < count) {
    up_.push_back(Material::Create("Squish/BloomUpsample", "BloomUp"));
    down_.push_back(Material::Create("Squish/BloomBlur", "BloomDown"));
  }
  int draws = 0;
  const PassParams flat;
  // Packs the reciprocal size and then the size: 640 x 360 gives (0.0015625, 0.00278, 640, 360).
  auto texel = [](const RenderTexture& t) {
    return Vec4{1.0f / static_cast<float>(t.Width()), 1.0f / static_cast<float>(t.Height()),
                static_cast<float>(t.Width()), static_cast<float>(t.Height())};
  };
  auto run = [&](RenderTexture& dst, const Material& m, bool clear) {
    device.BeginPass(&dst, dst.Width(), dst.Height(), flat);
    // The passes that fill a level clear it first; the upsample passes must not, because they add
    // onto what the level already holds.
    if (clear) device.Clear(true, Color4::Clear(), false);
    device.Draw({&quad.Get(), 0, Mat4::Identity(), &m, 0});
    ++draws;
  };

  // Bright pass into level 0.
  for (int i = 0; i < count; ++i) {
    // All sizes are settled before the first draw, since each pass reads the size of its input and
    // its destination.
    levels_[static_cast<std::size_t>(i)]->Resize(w, h);
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  prefilter_->SetTexture("_MainTex", sourceTexture);
  prefilter_->SetVector("_TexelSize", texel(source));
  prefilter_->SetFloat("_Threshold", bloom.threshold);
  run(*levels_[0], *prefilter_, true);

  // Down the chain, each level a blurred half of the one above.
  for (int i = 1; i < count; ++i) {
    Material& m = *down_[static_cast<std::size_t>(i)];
    m.SetTexture("_MainTex", levels_[static_cast<std::size_t>(i - 1)]);
    m.SetVector("_TexelSize", texel(*levels_[static_cast<std::size_t>(i - 1)]));
    run(*levels_[static_cast<std::size_t>(i)], m, true);
  }
  // Back up, adding each blurred level onto the larger one.
  for (int i = count - 1; i >= 1; --i) {
    // The level below has already been added into level i, so each step carries the whole sum
    // upwards. With one level neither loop runs, and level 0 is the bright pass alone.
    Material& m = *up_[static_cast<std::size_t>(i)];
    m.SetTexture("_MainTex", levels_[static_cast<std::size_t>(i)]);
    m.SetVector("_TexelSize", texel(*levels_[static_cast<std::size_t>(i)]));
    m.SetFloat("_Spread", 1.0f);
    run(*levels_[static_cast<std::size_t>(i - 1)], m, false);
  }

  composite_->SetTexture("_MainTex", sourceTexture);
  composite_->SetTexture("_BloomTex", levels_[0]);
  composite_->SetVector("_TexelSize", texel(*levels_[0]));
  composite_->SetColor("_BloomColor", bloom.color);
  composite_->SetFloat("_BloomAmount", bloom.amount);
  composite_->SetFloat("_LevelWeight", 1.0f / static_cast<float>(count));
  // The composite writes to the caller's target and bypasses run, so its draw is not yet in the
  // counter.
  device.BeginPass(&target, target.Width(), target.Height(), flat);
  device.Draw({&quad.Get(), 0, Mat4::Identity(), composite_.get(), 0});
  // Four levels make 1 bright pass, 3 down, 3 up and 1 composite: 8 draws, twice the level count.
  return draws + 1;
}

}  // namespace sq::detail
