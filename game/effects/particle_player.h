#pragma once

#include <vector>

#include "engine/render/particle_system.h"
#include "engine/scene/ref.h"
#include "game/effects/effect_player.h"

namespace cascade {

/// Plays a set of particle systems together; it plays while any of them does.
class ParticlePlayer : public EffectPlayer {
public:
    const std::vector<Ref<ParticleSystem>>& Particles() const { return m_particles; }
    void SetParticles(std::vector<Ref<ParticleSystem>> particles) { m_particles = std::move(particles); }

    bool IsPlaying() const override;
    bool IsLooping() const override;
    /// An empty list takes every particle system of the object and its children.
    void OnValidate() override;

    void Play(Transform* parent, Vec3 position, Quat rotation) override;
    /// Stops emitting and clears the particles.
    void Stop() override;
    /// Stops emitting; the player stops once the last particle has died.
    void Fade() override;

protected:
    FadeRoutine FadeCoroutine() override;
    /// Only the pool deactivates instances: a system that would disable its object does nothing.
    void Start() override;

private:
    std::vector<Ref<ParticleSystem>> m_particles;
};

}  // namespace cascade
