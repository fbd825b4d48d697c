/*
 * Carries out the engine's requests on an entity's scene object: stepping, hiding and showing
 * start tweens and return at once, while removal acts on the object itself. The logical cell is
 * not touched here.
 */
#include "game/board/entity.h"

#include "engine/core/random.h"
#include "engine/scene/game_object.h"
#include "engine/tween/transform_tweens.h"

namespace cascade {

bool Entity::ObjectAlive() const {
    return !Destroyed() && !GetGameObject().Destroyed();
}

void Entity::Step(Vec3 nextPosition, float moveTime) {
    if (IsMovable()) TweenPosition(GetTransform(), nextPosition, moveTime).SetEase(Ease::Linear);
}

void Entity::Hide(float duration, Ease ease, float delay) {
    if (!ObjectAlive()) return;
    float k = Random::Range(0.25f, 1.0f);
    TweenScale(GetTransform(), Vec3::Zero(), k * duration).SetEase(ease).SetDelay(delay);
}

void Entity::Show(float duration, Ease ease, float delay) {
    if (!ObjectAlive()) return;
    // Zero scale is set now, not when the tween starts, so the entity stays invisible through
    // `delay`.
    GetTransform().SetLocalScale(Vec3::Zero());
    float k = Random::Range(0.5f, 2.0f);
    TweenScale(GetTransform(), Vec3::One(), k * duration).SetEase(ease).SetDelay(delay);
}

void Entity::Kill() {
    GetGameObject().SetActive(false);
}

void Entity::Destroy() {
    ::cascade::Destroy(&GetGameObject());
}

}  // namespace cascade
