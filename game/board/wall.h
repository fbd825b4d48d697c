#pragma once

#include "engine/core/color.h"
#include "engine/core/event.h"
#include "game/board/entity.h"

namespace cascade {

class Renderer;

/// A standing obstacle that stops everything. Walls are pooled; the board animations move them,
/// so they ignore the entities manager's hide and show.
class Wall final : public Entity {
public:
    Wall() : Entity(EntityTypes::Wall) {}

    /// Raised by Kill() and Destroy(); the wall pool takes the wall back.
    Event<Wall&> ReturnToPool;

    Renderer* wallRenderer = nullptr;

    /// The wall's material becomes `material`, on its own renderer or else the first among its
    /// children.
    void SetColor(Color material);

    void Hide(float, Ease, float) override {}
    void Show(float, Ease, float) override {}
    CollisionStrategy OnBlocking(Entity* entity) override { return AnswerTo(entity).blocking; }
    PenetrationStrategy OnPenetrated(Entity* entity) override {
        return Penetration(AnswerTo(entity), IsFrozen());
    }
    void Kill() override { ReturnToPool.Raise(*this); }
    void Destroy() override { ReturnToPool.Raise(*this); }

protected:
    void Awake() override;
};

}  // namespace cascade
