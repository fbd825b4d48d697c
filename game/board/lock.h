#pragma once

#include "game/board/entity.h"
#include "game/effects/effect_config.h"

namespace cascade {

class EffectManager;

/// Stops everything but keys; a key that enters opens it, and both are killed.
class Lock final : public Entity {
public:
    Lock() : Entity(EntityTypes::Lock) {}

    /// Played where the lock stands when a key opens it.
    EffectConfig effect;

    void Construct(EffectManager& effectManager) { effect.Construct(effectManager); }
    /// Takes the effect service when the build offers one; otherwise the effect finds it itself
    /// on first use.
    void Inject(const Services& services) override;

    CollisionStrategy OnBlocking(Entity* entity) override;
    PenetrationStrategy OnPenetrated(Entity* entity) override;
    /// Shrinks away, then the object goes inactive.
    void Kill() override;
};

}  // namespace cascade
