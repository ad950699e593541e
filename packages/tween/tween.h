#pragma once
// Tweens: values animated over time towards an end value, with an easing curve.
//
//   sq::TweenRunner tweens(world);   // once, by the app: advances every tween each frame
//   sq::tween::LocalMove(key.GetTransform(), onPosition, 0.3f);
//   sq::tween::Fade(curtain, 1.0f, fadeTime).OnComplete([=] { ... });
//   sq::Sequence s = tweens.NewSequence();
//   s.Append(sq::tween::LocalMove(t, on, 0.3f)).Append(sq::tween::LocalMove(t, off, 0.3f));
//
// Moment in the frame: tweens are advanced once per frame at the tweens point (after routines,
// before deferred destroys), by the frame's scaled time unless made unscaled. A tween reads its
// start value when it first advances, which is in the frame it was made when it was made
// before that point (an OnUpdate), else in the next frame; it then applies
// start + (end - start) * ease(elapsed / duration) and, once its duration has passed, sets the
// end value exactly and runs its completion callback. A duration of 0 or less jumps to the
// end at its first advance. Starting a tween never stops others on the same target; the one
// made later is applied later in the frame.
//
// A tween dies with its target: once the scene object (or component) it animates is destroyed,
// the tween stops without applying anything or calling its completion. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/alpha_target.h"
#include "engine/scene/scene.h"
#include "math/vec.h"
#include "packages/tween/detail/tween_state.h"
#include "packages/tween/ease.h"

namespace sq {

// A handle to one tween or sequence. Copies refer to the same tween; an empty handle ignores
// every call. Setters return the handle so calls chain.
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  // Seconds to wait before starting; the start value is read when the wait ends.
  Tween& SetDelay(float seconds);
  // Counts real time, so it runs on while the time scale is 0.
  Tween& SetUnscaled(bool unscaled = true);
  // Runs once, in the frame the tween reaches its end (not when it is killed or its target dies).
  Tween& OnComplete(std::function<void()> callback);
  // Ties the tween to the life of `owner`, for tweens of values that belong to it.
  Tween& LinkTo(const SceneObject& owner);
  Tween& LinkTo(const Component& owner);

  // Stops the tween where it is; no completion callback.
  void Kill();
  // Jumps to the end now and runs the completion callback.
  void Complete();

  // Waiting, playing or not yet advanced; false once completed, killed or its target died.
  bool IsActive() const;
  bool IsComplete() const;
  explicit operator bool() const { return state_ != nullptr; }

 protected:
  friend class TweenRunner;
  friend class Sequence;
  explicit Tween(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::TweenState> state_;
};

// Tweens played on one timeline. A tween added to a sequence is driven by it alone; finish
// adding to a sequence before appending it to another.
class Sequence : public Tween {
 public:
  Sequence() = default;

  // Starts `tween` (after its own delay) when everything appended so far has ended.
  Sequence& Append(Tween tween);
  // Starts `tween` together with the most recently appended one.
  Sequence& Join(Tween tween);
  // Starts `tween` at `seconds` from the start of the sequence.
  Sequence& Insert(float seconds, Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);

 private:
  friend class TweenRunner;
  explicit Sequence(std::shared_ptr<detail::SequenceState> state)
      : Tween(state), seq_(std::move(state)) {}
  void Add(float start, Tween& tween);
  std::shared_ptr<detail::SequenceState> seq_;
};

// Owns and advances the tweens of one world (or of a caller that drives it by hand).
class TweenRunner {
 public:
  // Driven by hand with Advance.
  TweenRunner() = default;
  // Becomes the world's tween runner (World::Service<TweenRunner>) and advances at the tweens
  // point of every frame with the world's clock. Must not outlive the world.
  explicit TweenRunner(World& world);
  ~TweenRunner();
  TweenRunner(const TweenRunner&) = delete;
  TweenRunner& operator=(const TweenRunner&) = delete;

  // The runner of `world`, or null (with an error logged) when it has none.
  static TweenRunner* Of(World& world);

  // Advances every standalone tween by the scaled or the unscaled seconds, in creation order.
  // Tweens made during this call (in completion callbacks) first advance in the next one.
  void Advance(float scaledSeconds, float unscaledSeconds);

  // A tween of any float or Vec3 value through its getter and setter.
  Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
  Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);

  Tween Move(Transform& target, Vec3 end, float duration);       // world position
  Tween LocalMove(Transform& target, Vec3 end, float duration);  // position under the parent
  Tween Scale(Transform& target, Vec3 end, float duration);      // local scale
  Tween Scale(Transform& target, float end, float duration);     // uniform local scale
  // Fades to `end`; a target that is a component ties the tween to its life.
  Tween Fade(AlphaTarget& target, float end, float duration);

  Sequence NewSequence();

  // Kills every tween (no completions).
  void KillAll();
  // Standalone tweens and sequences still running.
  std::size_t ActiveCount() const;

 private:
  template <typename S>
  S Adopt(std::shared_ptr<detail::TweenState> state);

  World* world_ = nullptr;
  std::uint64_t hook_ = 0;
  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
  std::vector<std::shared_ptr<detail::TweenState>> added_;  // made during Advance
  bool advancing_ = false;
};

// The same tweens through the runner of the target's world.
namespace tween {

Tween Move(Transform& target, Vec3 end, float duration);
Tween LocalMove(Transform& target, Vec3 end, float duration);
Tween Scale(Transform& target, Vec3 end, float duration);
Tween Scale(Transform& target, float end, float duration);
// `target` must be a component (its world's runner animates it).
Tween Fade(AlphaTarget& target, float end, float duration);
Sequence NewSequence(World& world);

}  // namespace tween

}  // namespace sq
