#pragma once

#include <cstdint>

namespace cascade {

/// Frame time, sampled once per frame by the frame loop.
class Time {
public:
    /// Scaled seconds since start; stops while the time scale is 0.
    static double Elapsed();
    static double UnscaledElapsed();
    /// Scaled seconds of the current frame.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    /// Scaled seconds since the active scene was loaded (0 in the frame it activated).
    static double TimeSinceSceneLoad();
    /// Restarts TimeSinceSceneLoad; the scene loader calls it when a scene activates.
    static void MarkSceneLoaded();
    /// Frames begun since start; the first frame is 1.
    static int64_t FrameCount();

    /// Frames per second the loop paces itself to; 0 or less means as fast as the display allows.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    /// While above 0, every frame advances time by exactly 1 / rate whatever the clock says.
    static int CaptureFrameRate();
    static void SetCaptureFrameRate(int fps);

    /// The fixed step of the physics phase, in scaled seconds.
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    /// Largest real frame time taken into account, so a stall does not fast-forward the game.
    static float MaximumDeltaTime();

    /// Begins a frame: realSeconds is the clock's time since the previous frame.
    static void BeginFrame(double realSeconds);
    /// Back to the state of a fresh start (tests and new runs of the loop).
    static void Reset();
};

}  // namespace cascade
