#pragma once

#include <string>

#include "engine/tween/sequence.h"
#include "game/board/entity.h"
#include "game/effects/effect_config.h"

namespace cascade {

class EffectManager;
class TextMesh;

/// The boss of a boss level: it stands off the board, takes no part in movement and shows the
/// value the player must build.
class Boss final : public Entity {
public:
    Boss() : Entity(EntityTypes::Boss) {}

    TextMesh* text = nullptr;
    /// Played where the boss stands when it is beaten.
    EffectConfig defeatEffect;

    void Construct(EffectManager& effectManager) { defeatEffect.Construct(effectManager); }
    void Inject(const Services& services) override;

    /// Shows the target on the boss's sign ("" hides it).
    void SetTargetText(std::string value);

    /// Beaten: the effect bursts where it stands, it squashes, shrinks away and goes inactive,
    /// all within `kDefeatTime`. A second call does nothing.
    void Defeat();
    bool Defeated() const { return _defeated; }
    static constexpr float kDefeatTime = 0.45f;

    CollisionStrategy OnBlocking(Entity* entity) override { return AnswerTo(entity).blocking; }
    PenetrationStrategy OnPenetrated(Entity* entity) override {
        return Penetration(AnswerTo(entity), IsFrozen());
    }

private:
    bool _defeated = false;
    Sequence _defeat;
};

}  // namespace cascade
