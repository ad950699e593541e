#pragma once
// Easing curves: map the share of a tween's time in [0, 1] to the share of its way.
// Every curve gives 0 at 0 and 1 at 1; OutBack overshoots the end a little before settling.

namespace sq {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,  // the default of every tween: fast start, gentle stop
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  OutBack,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t is clamped to [0, 1].
float Evaluate(Ease ease, float t);

}  // namespace sq
