/*
 * Drives a list of particle systems as one effect, whose end is read from the systems themselves
 * rather than from the base's stored flag.
 */
#include "game/effects/particle_player.h"

#include "engine/scene/game_object.h"

namespace cascade {

bool ParticlePlayer::IsPlaying() const {
    for (const auto& ps : m_particles)
        if (ps && ps->IsPlaying()) return true;
    return false;
}

bool ParticlePlayer::IsLooping() const {
    for (const auto& ps : m_particles)
        if (ps && ps->Main().loop) return true;
    return false;
}

void ParticlePlayer::OnValidate() {
    if (!m_particles.empty()) return;
    for (ParticleSystem* ps : GetGameObject().GetComponentsInChildren<ParticleSystem>(true))
        m_particles.emplace_back(ps);
}

void ParticlePlayer::Start() {
    for (const auto& ps : m_particles)
        if (ps && ps->Main().stopAction == ParticleSystem::StopAction::Disable)
            ps->Main().stopAction = ParticleSystem::StopAction::None;
}

void ParticlePlayer::Play(Transform* parent, Vec3 position, Quat rotation) {
    EffectPlayer::Play(parent, position, rotation);
    for (const auto& ps : m_particles)
        if (ps) ps->Play(false);
}

void ParticlePlayer::Stop() {
    // Also covers a Stop made by the fade step itself: the changed generation makes Update drop
    // that routine.
    TryToStopCoroutine();
    for (const auto& ps : m_particles)
        if (ps) ps->Stop(false, ParticleSystem::StopBehavior::StopEmittingAndClear);
    // Comes last because EndEffect lets the pool deactivate the object.
    EffectPlayer::Stop();
}

void ParticlePlayer::Fade() {
    TryToStopCoroutine();
    for (const auto& ps : m_particles)
        if (ps) ps->Stop(false, ParticleSystem::StopBehavior::StopEmitting);
    // The base stops at once when inactive, otherwise installs the routine below.
    EffectPlayer::Fade();
}

// Polls until no system plays, then calls Stop, which hands the instance back.
EffectPlayer::FadeRoutine ParticlePlayer::FadeCoroutine() {
    return [this] {
        if (IsPlaying()) return true;
        Stop();
        return false;
    };
}

}  // namespace cascade
