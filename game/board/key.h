#pragma once

#include "game/board/entity.h"

namespace cascade {

class BoneAnimator;

/// Slides like a block and stops everything; pushed into a lock, it opens it and both vanish.
class Key final : public Entity {
public:
    BoneAnimator* boneAnimator = nullptr;

    void Step(Vec3 nextPosition, float moveTime) override;
    CollisionStrategy OnBlocking(Entity*) override { return CollisionStrategy::Stop; }
    PenetrationStrategy OnPenetrated(Entity*) override { return PenetrationStrategy::None; }
};

}  // namespace cascade
