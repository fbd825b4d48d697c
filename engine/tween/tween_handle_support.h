#pragma once

// The manager's calls that the handles (Tween, Sequence, TweenWait) are built on. Internal to
// engine/tween: game code goes through the handles.

#include "engine/tween/tween_core.h"
#include "engine/tween/tween_manager.h"

namespace cascade::detail {

class TweenHandleSupport {
public:
    explicit TweenHandleSupport(TweenManager& manager) : _manager(manager) {}

    /// The live tween or sequence a handle names, or nullptr once it has ended.
    TweenCore* Resolve(TweenId id) const { return _manager.Resolve(id); }
    TweenCore& Create(bool sequence) const { return _manager.Create(sequence); }
    static TweenId IdOf(const TweenCore& core) { return {core.index, core.generation}; }
    /// Kill() of a handle: OnKill runs, OnComplete does not.
    void Kill(TweenCore& core) const { _manager.Kill(core, TweenManager::EndReason::Killed); }
    void Complete(TweenCore& core) const { _manager.Complete(core); }
    void ApplyStartValue(TweenCore& core) const { _manager.ApplyStartValue(core); }

private:
    TweenManager& _manager;
};

/// The support of the current manager, which the handles work on.
inline TweenHandleSupport Handles() {
    return TweenHandleSupport(TweenManager::Current());
}

}  // namespace cascade::detail
