#pragma once

#include "game/board/entity.h"

namespace cascade {

class BoneAnimator;

/// Slides like a block and stops everything; pushed into a lock, it opens it and both vanish.
class Key final : public Entity {
public:
    Key() : Entity(EntityTypes::Key) {}

    BoneAnimator* boneAnimator = nullptr;

    void Step(Vec3 nextPosition, float moveTime) override;
    CollisionStrategy OnBlocking(Entity* entity) override { return AnswerTo(entity).blocking; }
    PenetrationStrategy OnPenetrated(Entity* entity) override {
        return Penetration(AnswerTo(entity), IsFrozen());
    }
};

}  // namespace cascade
