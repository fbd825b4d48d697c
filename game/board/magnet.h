#pragma once

#include "game/board/entity.h"

namespace cascade {

class GameObject;
class ParticleSystem;

/// Lets anything in and holds it frozen for the rest of the level; used up at once.
class Magnet final : public Entity {
public:
    Magnet() : Entity(EntityTypes::Magnet) {}

    GameObject* model = nullptr;
    ParticleSystem* idleParticles = nullptr;
    ParticleSystem* activeParticles = nullptr;

    CollisionStrategy OnBlocking(Entity* entity) override { return AnswerTo(entity).blocking; }
    PenetrationStrategy OnPenetrated(Entity* entity) override;
    /// Hides the model only, so the active particles play on where the captured entity stands.
    void Kill() override;
};

}  // namespace cascade
