#pragma once
// Internal state of tweens and sequences; game code uses the handles of tween.h.

#include <functional>
#include <memory>
#include <vector>

#include "math/vec.h"
#include "packages/tween/ease.h"

namespace sq::detail {

class TweenState {
 public:
  virtual ~TweenState() = default;

  // Standalone tweens: called by the runner once per frame with the frame's seconds.
  void Step(float seconds);
  // Brings the tween to `local` seconds after its start: reads its start value the first time,
  // applies the eased value, and completes it at or past its duration.
  virtual void AdvanceTo(float local);
  virtual float Duration() const { return duration; }
  bool Alive() const { return !hasLife || !life.expired(); }
  bool Done() const { return finished || killed; }
  void Finish();

  float duration = 0;
  float delay = 0;
  float elapsed = 0;  // seconds after the delay
  Ease ease = kDefaultEase;
  bool unscaled = false;
  bool begun = false;
  bool finished = false;
  bool killed = false;
  bool nested = false;  // driven by a sequence, not by the runner
  bool hasLife = false;
  std::weak_ptr<const int> life;
  std::function<void()> onComplete;

 protected:
  virtual void Begin() {}
  // `share` is the eased share of the way; `atEnd` asks for the exact end value.
  virtual void Apply(float share, bool atEnd) {
    (void)share;
    (void)atEnd;
  }
};

template <typename V>
class ValueTween final : public TweenState {
 public:
  ValueTween(std::function<V()> get, std::function<void(V)> set, V to)
      : get_(std::move(get)), set_(std::move(set)), to_(to) {}

 protected:
  void Begin() override { from_ = get_(); }
  void Apply(float share, bool atEnd) override {
    set_(atEnd ? to_ : from_ + (to_ - from_) * share);
  }

 private:
  std::function<V()> get_;
  std::function<void(V)> set_;
  V from_{};
  V to_;
};

class SequenceState final : public TweenState {
 public:
  struct Entry {
    float start;
    std::shared_ptr<TweenState> tween;
  };

  void AdvanceTo(float local) override;
  float Duration() const override { return length; }

  std::vector<Entry> entries;  // in order of their start
  float length = 0;
  float lastStart = 0;  // start of the most recent Append, where Join places tweens
};

}  // namespace sq::detail
