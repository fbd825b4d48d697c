#pragma once

#include <limits>
#include <utility>

namespace cascade {

/// What one frame asked of the next: whether it must run, and by when a frame is due at the
/// latest (a time on the unscaled clock, Time::UnscaledElapsed()). The frame loop reads it after
/// each frame to decide whether it may rest.
struct FrameDemandState {
    bool nextFrame = false;
    double dueAt = std::numeric_limits<double>::infinity();
    /// The next frame an idle animation would like (FrameDemand::IdleAt).
    double idleDueAt = std::numeric_limits<double>::infinity();
};

/// How a frame says that the next one is needed. A loop with nothing to show stops drawing and
/// sleeps until input, a deadline or a demand, so whatever changes by itself from one frame to
/// the next (a fade stepped in Update, a particle system, a sound's clock, a widget easing to
/// its place) asks for the next frame while it does. What changes only on input, or when a flow
/// resumes, asks nothing: input and resumed flows wake the loop themselves. Tweens and the
/// scheduler's waits report on their own. Each call reaches the current frame context's state.
class FrameDemand {
public:
    /// The current frame context's demand; the default context's unless another is current.
    static FrameDemandState& Current();
    /// Makes `state` current and returns the one that was; FrameContext::Scope calls it.
    static FrameDemandState& MakeCurrent(FrameDemandState& state);

    /// The next frame must run (and be drawn).
    static void NextFrame() { Current().nextFrame = true; }
    /// A frame must run once the unscaled clock reaches `unscaledTime`.
    static void At(double unscaledTime) {
        FrameDemandState& s = Current();
        if (unscaledTime < s.dueAt) s.dueAt = unscaledTime;
    }
    /// An idle animation (what moves by itself while the player does nothing, a magnet's sparks)
    /// would like a frame once the unscaled clock reaches `unscaledTime`. Unlike At, the loop
    /// grants it only for a few seconds after anything else kept it awake, and never while idle
    /// animations are held: a screen where only they move comes to rest.
    static void IdleAt(double unscaledTime) {
        FrameDemandState& s = Current();
        if (unscaledTime < s.idleDueAt) s.idleDueAt = unscaledTime;
    }
    /// Idle animations stand still while held (a modal panel over the board): they neither step
    /// nor ask for frames. Holds count; IdleHold holds for its lifetime.
    static void HoldIdle();
    static void ReleaseIdle();
    static bool IdleHeld();
    /// What was asked since the last call, which starts afresh.
    static FrameDemandState Take() {
        FrameDemandState& s = Current();
        FrameDemandState taken = s;
        s = FrameDemandState{};
        return taken;
    }
};

/// Holds idle animations (FrameDemand::HoldIdle) from construction until destruction or Release.
class IdleHold {
public:
    IdleHold() = default;
    /// `hold` false makes an empty hold, to be assigned a real one later.
    explicit IdleHold(bool hold) : _held(hold) {
        if (hold) FrameDemand::HoldIdle();
    }
    ~IdleHold() { Release(); }
    IdleHold(IdleHold&& other) noexcept : _held(std::exchange(other._held, false)) {}
    IdleHold& operator=(IdleHold&& other) noexcept {
        if (this != &other) {
            Release();
            _held = std::exchange(other._held, false);
        }
        return *this;
    }
    void Release() {
        if (std::exchange(_held, false)) FrameDemand::ReleaseIdle();
    }
    bool Held() const { return _held; }

private:
    bool _held = false;
};

}  // namespace cascade
