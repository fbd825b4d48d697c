#pragma once

#include "game/board/entity.h"

namespace cascade {

class BoneAnimator;

/// A wall that slides with swipes like a block and stops everything, but never merges.
class MovingWall final : public Entity {
public:
    MovingWall() : Entity(EntityTypes::MovingWall) {}

    BoneAnimator* boneAnimator = nullptr;

    /// Slides one cell with its model bending; earlier steps' bends play on.
    void Step(Vec3 nextPosition, float moveTime) override;
    CollisionStrategy OnBlocking(Entity* entity) override { return AnswerTo(entity).blocking; }
    PenetrationStrategy OnPenetrated(Entity* entity) override {
        return Penetration(AnswerTo(entity), IsFrozen());
    }
};

/// One bending step of a sliding obstacle (moving walls and keys).
void StepBending(Entity& entity, BoneAnimator* animator, Vec3 nextPosition, float moveTime);

}  // namespace cascade
