#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tween/small_function.h"
#include "engine/tween/tween_types.h"

namespace cascade {

namespace detail {
struct TweenCore;
class TweenHandleSupport;
}  // namespace detail

/// Owns and advances every running tween and sequence once per frame.
class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;  // handles refer to its slots
    TweenManager& operator=(const TweenManager&) = delete;

    /// The current frame context's tweens (FrameContext, engine/platform): the default context's
    /// unless another is current. New tweens go to it, and handles resolve through it.
    static TweenManager& Current();
    /// The same as Current().
    static TweenManager& Instance() { return Current(); }
    /// Makes `manager` current and returns the one that was; FrameContext::Scope calls it.
    static TweenManager& MakeCurrent(TweenManager& manager);

    /// Advances every tween by the frame's scaled (or, for unscaled tweens, real) seconds and runs
    /// their callbacks. Tweens created during this call first advance in the next frame. Not from
    /// inside a tween's callback: that asserts (release builds ignore the call with a warning).
    void Update(float scaledDelta, float unscaledDelta);

    /// Preallocates room, so that this many tweens and sequences at once (sequences of up to
    /// 16 parts) need no allocation.
    void SetCapacity(int tweens, int sequences);
    size_t TweenCapacity() const;
    size_t SequenceCapacity() const;

    /// Tweens and sequences alive now, nested ones included.
    size_t ActiveTweens() const { return _liveTweens; }
    size_t ActiveSequences() const { return _liveSequences; }

    /// Kills every tween and sequence bound to `target` (not the parts of a sequence); with
    /// complete = true they complete first. Returns how many were ended.
    int Kill(const void* target, bool complete = false);
    int KillAll(bool complete = false);

    /// Drops everything at once without any callback, and wakes no one. For tests and the end of
    /// a run; not from inside a tween's callback (asserts; release builds ignore it with a warning).
    void Reset();

private:
    friend class detail::TweenHandleSupport;
    class Pool;
    struct ActiveEntry {
        detail::TweenCore* core;
        uint32_t generation;
    };
    class BusyScope;
    enum class EndReason { Completed, Killed, TargetGone, Dropped };

    detail::TweenCore* Resolve(detail::TweenId id) const;
    detail::TweenCore& Create(bool sequence);
    void Kill(detail::TweenCore& core, EndReason reason);
    void Complete(detail::TweenCore& core);
    /// Runs a user callback: errors are logged, and slots freed meanwhile wait until it returns.
    void Invoke(SmallFunction<void()>& callback);
    void ApplyStartValue(detail::TweenCore& core);

    void Step(detail::TweenCore& core, double elapsed, bool finish);
    float EaseValue(const detail::TweenCore& core, float t) const;
    void WakeAwaiters(detail::TweenCore& core);
    void Release(detail::TweenCore& core);
    void FlushReleases();

    // Tweens (tween_manager.cpp).
    bool LeafEvaluate(detail::TweenCore& core, double time, double increment);
    void StartLeaf(detail::TweenCore& core);
    void ApplyLeaf(detail::TweenCore& core, double steps);

    // Sequences (sequence_playback.cpp). `root` is the sequence being stepped: once it is killed
    // by a callback, every walk stops.
    void SequenceGoto(detail::TweenCore& root, detail::TweenCore& seq, double time, bool fire,
                      double increment);
    bool BeginLoops(detail::TweenCore& seq, double time);
    void PlayZeroLengthLoops(detail::TweenCore& root, detail::TweenCore& seq, bool fire, double increment);
    void JumpToLoop(detail::TweenCore& root, detail::TweenCore& seq, double loop, bool fire,
                    double increment);
    void CrossLoopForward(detail::TweenCore& root, detail::TweenCore& seq, double increment);
    void CrossLoopBackward(detail::TweenCore& root, detail::TweenCore& seq, double increment);
    void PlayTo(detail::TweenCore& root, detail::TweenCore& seq, double position, bool fire,
                double increment);
    void ChildrenGoto(detail::TweenCore& root, detail::TweenCore& seq, double from, double to, bool fire,
                      double increment);
    void Sweep(detail::TweenCore& root, detail::TweenCore& seq, double from, double to, bool fire,
               double increment);
    void EnterLoops(detail::TweenCore& root, detail::TweenCore& seq, double from, double to, bool fire,
                    double increment);
    void EnterLoop(detail::TweenCore& root, detail::TweenCore& seq, double from, double to, bool fire,
                   double increment);
    /// Kills `root` when its owner has gone; true once it is killed.
    bool OwnerGone(detail::TweenCore& root);
    double NextTimelineEvent(const detail::TweenCore& seq, double from, double to) const;
    double NextEvent(const detail::TweenCore& seq, double from, double to) const;
    double Map(const detail::TweenCore& seq, double loop, double position) const;
    double Unmap(const detail::TweenCore& seq, double loop, double timeline, double from, double to) const;

    std::unique_ptr<Pool> _tweens;
    std::unique_ptr<Pool> _sequences;
    std::vector<ActiveEntry> _active;
    std::vector<detail::TweenCore*> _releases;
    size_t _liveTweens = 0;
    size_t _liveSequences = 0;
    int _busy = 0;
    bool _updating = false;
};

}  // namespace cascade
