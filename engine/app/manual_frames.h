#pragma once

namespace cascade {

/// Runs frames of the current frame context without a platform or scenes: the clock, the
/// scheduler and the tweens in the frame order (RunFrame), nothing else. For tests, examples and
/// tools that have no scene to run.
class ManualFrames {
public:
    /// One frame of `seconds` real time.
    static void Step(double seconds = 1.0 / 60.0);
    static void Steps(int count, double seconds = 1.0 / 60.0);
    /// Frames of `step` seconds until `seconds` of real time have passed.
    static void RunFor(double seconds, double step = 1.0 / 60.0);
    /// FrameContext::Current().Reset().
    static void ResetAll();
};

}  // namespace cascade
