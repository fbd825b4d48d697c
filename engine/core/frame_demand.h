#pragma once

#include <limits>

namespace cascade {

/// What one frame asked of the next: whether it must run, and by when a frame is due at the
/// latest (a time on the unscaled clock, Time::UnscaledElapsed()). The frame loop reads it after
/// each frame to decide whether it may rest.
struct FrameDemandState {
    bool nextFrame = false;
    double dueAt = std::numeric_limits<double>::infinity();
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
    /// What was asked since the last call, which starts afresh.
    static FrameDemandState Take() {
        FrameDemandState& s = Current();
        FrameDemandState taken = s;
        s = FrameDemandState{};
        return taken;
    }
};

}  // namespace cascade
