/*
 * Opens for keys only: OnBlocking lets a key into the cell, then OnPenetrated plays the effect and
 * answers that both entities are killed.
 */
#include "game/board/lock.h"

#include "engine/scene/services.h"
#include "engine/tween/transform_tweens.h"
#include "game/board/key.h"
#include "game/effects/effect_manager.h"

namespace cascade {

void Lock::Inject(const Services& services) {
    if (EffectManager* manager = services.Find<EffectManager>()) Construct(*manager);
}

CollisionStrategy Lock::OnBlocking(Entity* entity) {
    return dynamic_cast<Key*>(entity) ? CollisionStrategy::None : CollisionStrategy::Stop;
}

PenetrationStrategy Lock::OnPenetrated(Entity* entity) {
    if (!dynamic_cast<Key*>(entity)) return PenetrationStrategy::None;
    effect.PlayEffectInPos();
    return PenetrationStrategy::KillPenetrator | PenetrationStrategy::KillPenetrated;
}

// The callback names Entity::Kill explicitly; a plain Kill() would come back here and start
// another shrink instead of finishing.
void Lock::Kill() {
    TweenScale(GetTransform(), Vec3::Zero(), 0.2f).SetEase(Ease::OutBack).OnComplete([this] {
        Entity::Kill();
    });
}

}  // namespace cascade
