#pragma once

#include "engine/core/lifetime.h"

namespace cascade {

class Component;
class GameObject;
class Transform;
namespace detail {
struct TweenOwnerAccess;
}

/// What a tween or sequence lives for. It is killed, without callbacks, in the first tween update
/// after its owner is destroyed: a Destroy() earlier in the frame is enough, so a callback that
/// captured the owner never runs once the owner is on its way out. The unbound tween has its own
/// factories (UnboundTweenTo, UnboundTweenValue, UnboundTweenRotationTo, Sequence::CreateUnbound).
class TweenOwner {
public:
    TweenOwner(const Component& component);
    TweenOwner(const GameObject& object);
    /// Its object is the owner; TweenManager::Kill(&transform) finds the tween.
    TweenOwner(const Transform& transform);
    /// Anything else that reports its own end through a watch (a target that is no component).
    static TweenOwner Watching(const void* target, LifetimeWatch watch);

    /// What TweenManager::Kill(target) matches; nullptr when unbound.
    const void* Target() const { return _target; }
    bool Bound() const { return _bound; }
    /// Unbound, or the owner exists and is not being destroyed.
    bool Alive() const { return !_bound || (_watch.Alive() && !(_ending && _ending(_target))); }

private:
    friend struct detail::TweenOwnerAccess;
    TweenOwner() = default;  // unbound

    const void* _target = nullptr;
    LifetimeWatch _watch;
    bool (*_ending)(const void* target) = nullptr;  // Destroy() was called; the memory is still there
    bool _bound = false;
};

namespace detail {
struct TweenOwnerAccess {
    static TweenOwner Unbound() { return {}; }
};
}  // namespace detail

}  // namespace cascade
