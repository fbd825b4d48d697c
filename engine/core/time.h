#pragma once

#include <cstdint>

namespace cascade {

/// The clock of one frame context: what Time reads and what BeginFrame advances.
class TimeState {
private:
    friend class Time;
    double _elapsed = 0;
    double _unscaledElapsed = 0;
    double _sceneLoadedAt = 0;
    float _delta = 0;
    float _unscaledDelta = 0;
    float _scale = 1;
    int64_t _frames = 0;
    int _targetFps = 60;
    int _captureFps = 0;
    float _fixedDelta = 0.02f;
};

/// Frame time, sampled once per frame by the frame loop. Every call reads or changes the clock of
/// the current frame context (FrameContext, engine/platform).
class Time {
public:
    /// The current clock; the default frame context's unless another context is current.
    static TimeState& Current();
    /// Makes `clock` current and returns the one that was; FrameContext::Scope calls it.
    static TimeState& MakeCurrent(TimeState& clock);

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
    /// Time that passed while a frame loop rested between two frames: both clocks advance by it
    /// (the scaled one times the time scale), as they would have over the frames it did not run.
    /// No frame is counted and the deltas stay those of the last frame.
    static void Rest(double realSeconds);
    /// Back to the state of a fresh start (tests and new runs of the loop).
    static void Reset();
};

}  // namespace cascade
