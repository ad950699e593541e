#pragma once
// LocalMoveTweenSwitch: moves `target` to its on position (authored local position +
// `deltaPosition`) over `inTime` on ToOn, and back over `outTime` on ToOff, with the tween
// library's default easing. A new move starts without stopping one still running. Main thread
// only; the moves run in the frame loop's tweens.

#include "gadget/switches/detail/local_move_positions.h"
#include "gadget/switches/i_switch.h"

class LocalMoveTweenSwitch : public LocalMovePositions, public Main::Scripts::ISwitch::ISwitch {
 public:
  void ToOn() override {
    TraceSwitch(*this, "ToOn");
    MoveTo(onPosition, inTime);
  }
  void ToOff() override {
    TraceSwitch(*this, "ToOff");
    MoveTo(offPosition, outTime);
  }
};
