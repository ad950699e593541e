#pragma once
// LocalMoveTweenInOut: a there-and-back movement on demand. Play moves `target` to its on
// position over `inTime`, then back to its authored position over `outTime`. Not a switch.
// Main thread only.

#include "gadget/switches/detail/local_move_positions.h"

class LocalMoveTweenInOut : public LocalMovePositions {
 public:
  // An entry point for designer-wired events.
  void Play();
};
