/*
 * Keys slide one cell per step through StepBending, shared with moving walls.
 */
#include "game/board/key.h"

#include "game/board/moving_wall.h"

namespace cascade {

void Key::Step(Vec3 nextPosition, float moveTime) {
    StepBending(*this, boneAnimator, nextPosition, moveTime);
}

}  // namespace cascade
