/*
 * Moves a sliding obstacle one cell at constant speed, with the model's bend joined to the same
 * sequence.
 */
#include "game/board/moving_wall.h"

#include "engine/tween/sequence.h"
#include "engine/tween/transform_tweens.h"
#include "game/board/bone_animator.h"

namespace cascade {

void StepBending(Entity& entity, BoneAnimator* animator, Vec3 nextPosition, float moveTime) {
    if (!entity.IsMovable()) return;
    Sequence sequence = Sequence::Create(entity);
    sequence.Append(TweenPosition(entity.GetTransform(), nextPosition, moveTime).SetEase(Ease::Linear));
    // Comes after the slide is appended, as Animate expects the sequence to hold it; without an
    // animator the obstacle slides unbent.
    if (animator) animator->Animate(sequence, nextPosition);
}

void MovingWall::Step(Vec3 nextPosition, float moveTime) {
    StepBending(*this, boneAnimator, nextPosition, moveTime);
}

}  // namespace cascade
