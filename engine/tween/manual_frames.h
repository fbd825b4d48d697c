#pragma once

namespace cascade {

/// Runs the timed phases of frames without the platform's frame loop, in the loop's order:
/// Time::BeginFrame, TaskScheduler::Main().Update(), TweenManager::Instance().Update(),
/// TaskScheduler::Main().EndOfFrame(). For tests, examples and tools that have no scene to run.
class ManualFrames {
public:
    /// One frame of `seconds` real time.
    static void Step(double seconds = 1.0 / 60.0);
    static void Steps(int count, double seconds = 1.0 / 60.0);
    /// Frames of `step` seconds until `seconds` of real time have passed.
    static void RunFor(double seconds, double step = 1.0 / 60.0);
    /// Back to a fresh start: forgotten flows destroyed, waits dropped, tweens dropped without
    /// callbacks, time reset (time scale 1, frame 0).
    static void ResetAll();
};

}  // namespace cascade
