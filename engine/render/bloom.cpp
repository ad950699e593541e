/*
 * Builds the glow in a pyramid of render textures: bright pixels enter level 0 at half size, pass
 * down through smaller levels, and are summed back up into level 0, which the last pass combines
 * with the source. Textures and materials are kept between calls. The component shares its effect
 * with the camera's list, and the effect points back at the component, so that pointer must be
 * cleared before the component goes away.
 */
#include "engine/render/bloom.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/camera.h"

namespace sq {

BloomEffect::BloomEffect()
    : prefilter_(Material::Create("Squish/BloomPrefilter", "BloomPrefilter")),
      composite_(Material::Create("Squish/BloomComposite", "BloomComposite")) {}

// The default 0.75 gives 1 + 3 = 4 levels; negative amounts count as 0 and give 1, and amounts
// from 1.25 up reach the cap of 6.
int BloomEffect::Levels(float blurAmount) {
  return std::clamp(1 + static_cast<int>(std::lround(std::max(0.0f, blurAmount) * 4.0f)), 1, 6);
}

void BloomEffect::Apply(PostEffectPass& pass, const std::shared_ptr<RenderTexture>& sourceTexture,
                        RenderTexture& dest) {
  const RenderTexture& source = *sourceTexture;
  const int count = Levels(settings.blurAmount);
  int w = std::max(1, source.Width() / 2), h = std::max(1, source.Height() / 2);
  while (static_cast<int>(levels_.size()) < count)
    levels_.push_back(std::make_shared<RenderTexture>(w, h, false, "Bloom" + std::to_string(levels_.size())));
  // Both lists grow together, so the size of up_ stands for down_ too. Each level has its own
  // materials, so one pass's inputs do not overwrite another's; entry 0 of either list goes
  // unused, as both loops below stop at level 1.
  while (static_cast<int>(up_.size()) < count) {
    up_.push_back(Material::Create("Squish/BloomUpsample", "BloomUp"));
    down_.push_back(Material::Create("Squish/BloomBlur", "BloomDown"));
  }
  auto level = [&](int i) -> const std::shared_ptr<RenderTexture>& { return levels_[static_cast<std::size_t>(i)]; };
  for (int i = 0; i < count; ++i) {
    // Resizing on each call follows changes of source size. A 1280 x 720 source with four levels
    // gives 640 x 360, 320 x 180, 160 x 90 and 80 x 45; the floor of 1 keeps tiny sources valid.
    level(i)->Resize(w, h);
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }

  // Bright pass into level 0.
  prefilter_->SetTexture("_MainTex", sourceTexture);
  prefilter_->SetVector("_TexelSize", TexelSize(source));
  prefilter_->SetFloat("_Threshold", settings.threshold);
  pass.Draw(*level(0), *prefilter_, true);

  // Down the chain, each level a blurred half of the one above.
  for (int i = 1; i < count; ++i) {
    Material& m = *down_[static_cast<std::size_t>(i)];
    m.SetTexture("_MainTex", level(i - 1));
    m.SetVector("_TexelSize", TexelSize(*level(i - 1)));
    pass.Draw(*level(i), m, true);
  }
  // Back up, adding each blurred level onto the larger one.
  for (int i = count - 1; i >= 1; --i) {
    // Going from the smallest level up matters: level i already holds the sum of those below it
    // when it is added to level i - 1.
    Material& m = *up_[static_cast<std::size_t>(i)];
    m.SetTexture("_MainTex", level(i));
    m.SetVector("_TexelSize", TexelSize(*level(i)));
    m.SetFloat("_Spread", 1.0f);
    pass.Draw(*level(i - 1), m);
  }

  composite_->SetTexture("_MainTex", sourceTexture);
  composite_->SetTexture("_BloomTex", level(0));
  composite_->SetVector("_TexelSize", TexelSize(*level(0)));
  composite_->SetColor("_BloomColor", settings.color);
  composite_->SetFloat("_BloomAmount", settings.amount);
  // Level 0 now gathers the contributions of count levels, so the weight is their reciprocal, 0.25
  // for four.
  composite_->SetFloat("_LevelWeight", 1.0f / static_cast<float>(count));
  pass.Draw(dest, *composite_);
}

// The component's effect: on while the component is active and enabled, with its fields.
class Bloom::Effect_ final : public BloomEffect {
 public:
  explicit Effect_(const Bloom* owner) : owner_(owner) {}
  bool Enabled() const override { return owner_ && owner_->IsActiveAndEnabled(); }
  void Apply(PostEffectPass& pass, const std::shared_ptr<RenderTexture>& source, RenderTexture& dest) override {
    if (owner_) settings = owner_->Settings();
    BloomEffect::Apply(pass, source, dest);
  }
  // The camera's list may keep the effect alive after its component; without an owner it reports
  // itself disabled instead of following a dangling pointer.
  void Release() { owner_ = nullptr; }

 private:
  const Bloom* owner_;
};

Bloom::Bloom() : effect_(std::make_shared<Effect_>(this)) {}
// Covers a component destroyed without OnDestroy; releasing twice does no harm.
Bloom::~Bloom() { effect_->Release(); }
PostEffect& Bloom::Effect() const { return *effect_; }

// Runs on creation and on every enable, so the search keeps the effect from being listed twice. If
// no camera was found at first, a later enable tries again.
void Bloom::Attach() {
  Camera* camera = GetComponent<Camera>();
  if (!camera) return;
  auto& list = camera->postEffects;
  if (std::find(list.begin(), list.end(), effect_) == list.end()) list.push_back(effect_);
}

void Bloom::OnDestroy() {
  if (Camera* camera = GetComponent<Camera>()) std::erase(camera->postEffects, effect_);
  effect_->Release();
}

}  // namespace sq
