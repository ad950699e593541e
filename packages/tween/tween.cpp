/*
 * Animates values by keeping shared tween states in a runner and stepping the standalone ones on
 * each Advance. Step works off the delay, then AdvanceTo turns local time into Apply calls and
 * ends in Finish. Handles share a state and mostly set or read its fields, while Complete drives
 * AdvanceTo directly. A sequence calls AdvanceTo on its children with time measured from their
 * start, and the nested flag keeps the runner from stepping them too.
 */
#include "packages/tween/tween.h"

#include <algorithm>

#include "engine/log/log.h"

namespace sq {

// ---- State ---------------------------------------------------------------------------------

namespace detail {

void TweenState::Step(float seconds) {
  if (Done()) return;
  if (delay > 0) {
    delay -= seconds;
    if (delay > 0) return;
    // With 0.05 s of delay left and a frame of 0.1 s, delay becomes -0.05, so 0.05 s is passed on.
    seconds = -delay;  // the rest of the frame counts towards the tween
    delay = 0;
  }
  elapsed += seconds;
  AdvanceTo(elapsed);
}

// Takes the time since the tween's start, not a step, so Step, a sequence and Complete can all
// call it. It does not look at delay.
void TweenState::AdvanceTo(float local) {
  if (Done()) return;
  if (!Alive()) {
    // Marked killed, the state is dropped by the runner without Finish, so no completion callback
    // runs.
    killed = true;
    return;
  }
  if (!begun) {
    begun = true;
    Begin();
  }
  const float d = Duration();
  // The tolerance absorbs the rounding of frame times summed in floats, so a 0.3 s tween
  // advanced by three frames of 0.1 s ends in the third.
  if (local >= d - 1e-5f) {
    Apply(1.0f, true);
    Finish();
  } else {
    // With local at 0 or more, a duration of 0 already passes the test above, so there is no
    // division by zero. At 0.1 s of a 0.4 s tween the curve is evaluated at 0.25.
    Apply(Evaluate(ease, local / d), false);
  }
}

void TweenState::Finish() {
  // Set before the callback runs, so a Complete called from it returns at the Done check.
  finished = true;
  if (onComplete) {
    // Moved out first: the callback may drop the last handle to this tween.
    std::function<void()> callback = std::move(onComplete);
    onComplete = nullptr;
    callback();
  }
}

// Advances the children whose start is reached, in start order, even within one large step: with
// starts 0 and 0.3, a jump to 0.5 hands them 0.5 and 0.2.
void SequenceState::AdvanceTo(float local) {
  if (Done()) return;
  if (!Alive()) {
    killed = true;
    return;
  }
  begun = true;
  // Indexed: a callback may append to this very sequence.
  for (std::size_t i = 0; i < entries.size() && !killed; ++i) {
    // A copy, because a callback that adds an entry can reallocate the vector; it also keeps the
    // child's state alive during the call.
    const Entry e = entries[i];
    if (local >= e.start) e.tween->AdvanceTo(local - e.start);
  }
  // The length is read after the loop, so time appended by a callback counts before the sequence
  // can finish.
  if (!killed && local >= length) Finish();
}

}  // namespace detail

// ---- Handles -------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
  if (state_) state_->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (state_ && !state_->begun) state_->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (state_) state_->unscaled = unscaled;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (state_) state_->onComplete = std::move(callback);
  return *this;
}

Tween& Tween::LinkTo(const SceneObject& owner) {
  if (state_) {
    state_->hasLife = true;
    state_->life = owner.Life();
  }
  return *this;
}

Tween& Tween::LinkTo(const Component& owner) {
  if (state_) {
    state_->hasLife = true;
    state_->life = owner.Life();
  }
  return *this;
}

void Tween::Kill() {
  // Only sets the flag. The runner removes the state after its loop, so this can be called from a
  // callback while the list is walked.
  if (state_) state_->killed = true;
}

void Tween::Complete() {
  // Skips any remaining delay, since AdvanceTo works on the time after it.
  if (state_ && !state_->Done()) state_->AdvanceTo(state_->Duration());
}

bool Tween::IsActive() const {
  return state_ && !state_->Done() && state_->Alive();
}

bool Tween::IsComplete() const {
  return state_ && state_->finished;
}

// Files the tween by start time and grows the length. A tween with delay 0.2 and duration 0.3,
// appended at length 0.5, gets start 0.7 and length 1.0. Its duration is read here, once.
void Sequence::Add(float start, Tween& tween) {
  if (!seq_ || !tween.state_ || tween.state_ == state_) return;
  detail::TweenState& t = *tween.state_;
  t.nested = true;
  // The delay moves into the start time because a child gets AdvanceTo, and only Step counts a
  // delay down.
  start += t.delay;
  t.delay = 0;
  auto& entries = seq_->entries;
  // Entries with equal starts stay in the order they were added.
  const auto at = std::upper_bound(entries.begin(), entries.end(), start,
                                   [](float s, const auto& e) { return s < e.start; });
  entries.insert(at, {start, tween.state_});
  seq_->length = std::max(seq_->length, start + t.Duration());
}

Sequence& Sequence::Append(Tween tween) {
  if (!seq_) return *this;
  const float start = seq_->length;
  seq_->lastStart = start;
  Add(start, tween);
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  if (seq_) Add(seq_->lastStart, tween);
  return *this;
}

Sequence& Sequence::Insert(float seconds, Tween tween) {
  if (seq_) Add(std::max(0.0f, seconds), tween);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // lastStart stays put, so a Join after an interval still pairs with the last appended tween.
  if (seq_) seq_->length += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (!seq_) return *this;
  auto call = std::make_shared<detail::TweenState>();  // zero length: completes when reached
  call->onComplete = std::move(callback);
  Tween t(call);
  const float start = seq_->length;
  seq_->lastStart = start;
  Add(start, t);
  return *this;
}

// ---- Runner --------------------------------------------------------------------------------

TweenRunner::TweenRunner(World& world) : world_(&world) {
  if (world.Service<TweenRunner>() != nullptr) {
    Log::Error("The world has a tween runner already; the new one replaces it");
  }
  world.SetService<TweenRunner>(this);
  hook_ = world.AddFrameHook(FramePhase::LateUpdate, [this] {
    Advance(world_->Time().DeltaTime(), world_->Time().UnscaledDeltaTime());
  });
}

TweenRunner::~TweenRunner() {
  if (world_ == nullptr) return;
  world_->RemoveFrameHook(hook_);
  // A newer runner may have taken the slot; it must stay registered.
  if (world_->Service<TweenRunner>() == this) world_->SetService<TweenRunner>(nullptr);
}

TweenRunner* TweenRunner::Of(World& world) {
  TweenRunner* runner = world.Service<TweenRunner>();
  if (runner == nullptr) Log::Error("No tween runner in this world; the tween does not run");
  return runner;
}

void TweenRunner::Advance(float scaledSeconds, float unscaledSeconds) {
  // While this is set, Adopt pushes to added_, because growing tweens_ would invalidate the loop's
  // iterators.
  advancing_ = true;
  for (const auto& t : tweens_) {
    if (t->nested || t->Done()) continue;
    t->Step(t->unscaled ? unscaledSeconds : scaledSeconds);
  }
  advancing_ = false;
  // Nested states can go because their sequence holds them. Appending the new tweens after this
  // keeps creation order.
  std::erase_if(tweens_, [](const auto& t) { return t->nested || t->Done(); });
  tweens_.insert(tweens_.end(), added_.begin(), added_.end());
  added_.clear();
}

// The cast holds because the one Adopt<Sequence> call passes a SequenceState.
template <typename S>
S TweenRunner::Adopt(std::shared_ptr<detail::TweenState> state) {
  (advancing_ ? added_ : tweens_).push_back(state);
  if constexpr (std::is_same_v<S, Sequence>) {
    return Sequence(std::static_pointer_cast<detail::SequenceState>(state));
  } else {
    return Tween(std::move(state));
  }
}

Tween TweenRunner::To(std::function<float()> get, std::function<void(float)> set, float end,
                      float duration) {
  auto s = std::make_shared<detail::ValueTween<float>>(std::move(get), std::move(set), end);
  s->duration = duration;
  return Adopt<Tween>(std::move(s));
}

Tween TweenRunner::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                      float duration) {
  auto s = std::make_shared<detail::ValueTween<Vec3>>(std::move(get), std::move(set), end);
  s->duration = duration;
  return Adopt<Tween>(std::move(s));
}

Tween TweenRunner::Move(Transform& target, Vec3 end, float duration) {
  Transform* t = &target;
  // The lambdas hold a bare pointer to the transform; the link to its object is what stops them
  // being called once that is destroyed.
  return To([t] { return t->Position(); }, [t](Vec3 p) { t->SetPosition(p); }, end, duration)
      .LinkTo(target.Object());
}

Tween TweenRunner::LocalMove(Transform& target, Vec3 end, float duration) {
  Transform* t = &target;
  return To([t] { return t->LocalPosition(); }, [t](Vec3 p) { t->SetLocalPosition(p); }, end,
            duration)
      .LinkTo(target.Object());
}

Tween TweenRunner::Scale(Transform& target, Vec3 end, float duration) {
  Transform* t = &target;
  return To([t] { return t->LocalScale(); }, [t](Vec3 s) { t->SetLocalScale(s); }, end, duration)
      .LinkTo(target.Object());
}

Tween TweenRunner::Scale(Transform& target, float end, float duration) {
  return Scale(target, Vec3{end, end, end}, duration);
}

Tween TweenRunner::Fade(AlphaTarget& target, float end, float duration) {
  AlphaTarget* a = &target;
  Tween tween = To([a] { return a->GetAlpha(); }, [a](float v) { a->SetAlpha(v); }, end, duration);
  // Without this link the caller must kill the tween before the target goes away.
  if (const auto* owner = dynamic_cast<const Component*>(&target)) tween.LinkTo(*owner);
  return tween;
}

Sequence TweenRunner::NewSequence() {
  return Adopt<Sequence>(std::make_shared<detail::SequenceState>());
}

void TweenRunner::KillAll() {
  for (const auto& t : tweens_) t->killed = true;
  for (const auto& t : added_) t->killed = true;
}

std::size_t TweenRunner::ActiveCount() const {
  std::size_t n = 0;
  // A tween whose owner died stays listed until it is next advanced, so Alive is checked too.
  for (const auto& t : tweens_) n += !t->nested && !t->Done() && t->Alive() ? 1 : 0;
  for (const auto& t : added_) n += !t->nested && !t->Done() && t->Alive() ? 1 : 0;
  return n;
}

// ---- Through the target's world ------------------------------------------------------------

namespace tween {

Tween Move(Transform& target, Vec3 end, float duration) {
  TweenRunner* r = TweenRunner::Of(target.Object().GetWorld());
  return r ? r->Move(target, end, duration) : Tween();
}

Tween LocalMove(Transform& target, Vec3 end, float duration) {
  TweenRunner* r = TweenRunner::Of(target.Object().GetWorld());
  return r ? r->LocalMove(target, end, duration) : Tween();
}

Tween Scale(Transform& target, Vec3 end, float duration) {
  TweenRunner* r = TweenRunner::Of(target.Object().GetWorld());
  return r ? r->Scale(target, end, duration) : Tween();
}

Tween Scale(Transform& target, float end, float duration) {
  TweenRunner* r = TweenRunner::Of(target.Object().GetWorld());
  return r ? r->Scale(target, end, duration) : Tween();
}

Tween Fade(AlphaTarget& target, float end, float duration) {
  const auto* owner = dynamic_cast<const Component*>(&target);
  if (owner == nullptr) {
    Log::Error("Can't fade an alpha target that is no component without a runner");
    return Tween();
  }
  TweenRunner* r = TweenRunner::Of(owner->GetWorld());
  return r ? r->Fade(target, end, duration) : Tween();
}

Sequence NewSequence(World& world) {
  TweenRunner* r = TweenRunner::Of(world);
  return r ? r->NewSequence() : Sequence();
}

}  // namespace tween

}  // namespace sq
