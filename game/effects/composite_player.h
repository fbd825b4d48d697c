#pragma once

#include <vector>

#include "engine/scene/ref.h"
#include "game/effects/effect_player.h"

namespace cascade {

/// Plays other players together (a burst with its sound); it plays while any of them does.
class CompositePlayer : public EffectPlayer {
public:
    const std::vector<Ref<EffectPlayer>>& Effects() const { return m_effects; }
    void SetEffects(std::vector<Ref<EffectPlayer>> effects) { m_effects = std::move(effects); }

    bool IsPlaying() const override;
    bool IsLooping() const override;
    /// An empty list takes the players found on the children.
    void OnValidate() override;

    void Play(Transform* parent, Vec3 position, Quat rotation) override;
    /// Stops every part, then itself.
    void Stop() override;
    void Fade() override;

protected:
    FadeRoutine FadeCoroutine() override;

private:
    std::vector<Ref<EffectPlayer>> m_effects;
};

}  // namespace cascade
