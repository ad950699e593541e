#pragma once
// Something with an opacity in [0, 1] that can be faded: canvas groups, images, materials.

namespace sq {

class AlphaTarget {
 public:
  virtual ~AlphaTarget() = default;
  virtual float GetAlpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
};

}  // namespace sq
