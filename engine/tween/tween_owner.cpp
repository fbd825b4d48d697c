#include "engine/tween/tween_owner.h"

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace cascade {

// The watch ends only when the scene frees the owner at the end of the frame; these tell that
// Destroy() was called before that, while the owner's memory is still valid.
namespace {
bool ComponentEnding(const void* target) {
    auto* component = static_cast<const Component*>(target);
    return component->Destroyed() || component->GetGameObject().Destroyed();
}
bool ObjectEnding(const void* target) {
    return static_cast<const GameObject*>(target)->Destroyed();
}
bool TransformEnding(const void* target) {
    return static_cast<const Transform*>(target)->GetGameObject().Destroyed();
}
}  // namespace

TweenOwner::TweenOwner(const Component& component)
    : _target(&component), _watch(component.Watch()), _ending(&ComponentEnding), _bound(true) {}

TweenOwner::TweenOwner(const GameObject& object)
    : _target(&object), _watch(object.Watch()), _ending(&ObjectEnding), _bound(true) {}

TweenOwner::TweenOwner(const Transform& transform)
    : _target(&transform),
      _watch(transform.GetGameObject().Watch()),
      _ending(&TransformEnding),
      _bound(true) {}

TweenOwner TweenOwner::Watching(const void* target, LifetimeWatch watch) {
    TweenOwner owner;
    owner._target = target;
    owner._watch = std::move(watch);
    owner._bound = true;
    return owner;
}

}  // namespace cascade
