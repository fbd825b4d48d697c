/*
 * Swaps the idle particles for the active ones on capture and answers with flags that freeze the
 * newcomer and use up the magnet.
 */
#include "game/board/magnet.h"

#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"

namespace cascade {

PenetrationStrategy Magnet::OnPenetrated(Entity*) {
    if (idleParticles) idleParticles->Stop(true);
    if (activeParticles) activeParticles->Play();
    return PenetrationStrategy::Freeze | PenetrationStrategy::KillPenetrated;
}

void Magnet::Kill() {
    if (model) model->SetActive(false);
}

}  // namespace cascade
