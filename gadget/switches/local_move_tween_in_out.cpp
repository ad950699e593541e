/*
 * Chains both moves in one sequence, so the return starts when the outward move ends.
 */
#include "gadget/switches/local_move_tween_in_out.h"

void LocalMoveTweenInOut::Play() {
  if (!target) return;
  sq::Sequence sequence = sq::tween::NewSequence(GetWorld());
  sequence.Append(MoveTo(onPosition, inTime)).Append(MoveTo(offPosition, outTime));
}
