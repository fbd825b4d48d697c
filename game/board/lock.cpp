/*
 * Answers movers from the rules table, adding an opening effect and a short shrink when a key gets
 * in.
 */
#include "game/board/lock.h"

#include "engine/scene/services.h"
#include "engine/tween/transform_tweens.h"
#include "game/effects/effect_manager.h"

namespace cascade {

void Lock::Inject(const Services& services) {
    if (EffectManager* manager = services.Find<EffectManager>()) Construct(*manager);
}

CollisionStrategy Lock::OnBlocking(Entity* entity) {
    return AnswerTo(entity).blocking;
}

PenetrationStrategy Lock::OnPenetrated(Entity* entity) {
    const PenetrationStrategy answer = Penetration(AnswerTo(entity), IsFrozen());
    // Opened: the effect plays before the engine kills the two.
    if (HasFlag(answer, PenetrationStrategy::KillPenetrated)) effect.PlayEffectInPos();
    return answer;
}

// Entity::Kill waits for the 0.2-second tween, but KillEntity in the swipe engine takes the lock
// off its lists at once, so it blocks nothing while shrinking.
void Lock::Kill() {
    TweenScale(GetTransform(), Vec3::Zero(), 0.2f).SetEase(Ease::OutBack).OnComplete([this] {
        Entity::Kill();
    });
}

}  // namespace cascade
