/*
 * Reads the magnet's answer from the rules table and switches its particles from idle to active on
 * a catch.
 */
#include "game/board/magnet.h"

#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"

namespace cascade {

PenetrationStrategy Magnet::OnPenetrated(Entity* entity) {
    const PenetrationStrategy answer = Penetration(AnswerTo(entity), IsFrozen());
    if (answer != PenetrationStrategy::None) {
        if (idleParticles) idleParticles->Stop(true);
        if (activeParticles) activeParticles->Play();
    }
    return answer;
}

// Entity::Kill is deliberately not called: it would end the active particles too.
void Magnet::Kill() {
    if (model) model->SetActive(false);
}

}  // namespace cascade
