/*
 * Narrows a player down to its particle systems and overwrites the start colour of each, skipping
 * empty references.
 */
#include "game/effects/effect_applier.h"

#include "engine/render/particle_system.h"
#include "game/effects/particle_player.h"

namespace cascade {

void EffectApplier::ChangeEffectColor(EffectPlayer* player, Color color) {
    if (auto* particles = dynamic_cast<ParticlePlayer*>(player)) ChangeEffectColor(*particles, color);
}

void EffectApplier::ChangeEffectColor(ParticlePlayer& player, Color color) {
    for (const auto& ps : player.Particles())
        if (ps) ChangeEffectColor(*ps, color);
}

void EffectApplier::ChangeEffectColor(ParticleSystem& particle, Color color) {
    // Read before the overwrite; a start range from alpha 0.2 to 0.8 gives 0.8.
    float alpha = particle.Main().startColor.colorMax.a;
    particle.SetStartColor(color.WithAlpha(alpha));
}

}  // namespace cascade
