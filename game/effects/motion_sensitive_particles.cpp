/*
 * Turns particle emission off or on to follow the reduced-motion choice, once at injection and
 * again at each later change.
 */
#include "game/effects/motion_sensitive_particles.h"

#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "game/effects/preferences.h"

namespace cascade {

void MotionSensitiveParticles::Inject(const Services& services) {
    Preferences* preferences = services.Find<Preferences>();
    if (!preferences) return;
    // Preferences loads the stored choice without raising MotionChanged, so it has to be applied
    // here directly.
    Apply(preferences->ReducedMotion());
    _motionChanged = preferences->MotionChanged.Subscribe([this](bool reduced) { Apply(reduced); });
}

void MotionSensitiveParticles::Apply(bool reduced) {
    // Looked up on every call; an object without a particle system is left alone.
    if (auto* particles = GetGameObject().GetComponent<ParticleSystem>())
        particles->Emission().enabled = !reduced;
}

}  // namespace cascade
