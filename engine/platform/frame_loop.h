#pragma once

#include <cstdint>
#include <functional>

namespace cascade {

class Backend;
class Scene;

/// Runs frames in one fixed order, written down here once:
///  1. platform events become the input state;
///  2. fixed steps, as many as the elapsed scaled time asks for;
///  3. Start for new components, then every component's Update, then LateUpdate;
///  4. the scheduler resumes coroutines whose wait is over;
///  5. tweens advance and their callbacks run;
///  6. end-of-frame waits resume, then deferred destruction;
///  7. the world and the interface are drawn and presented; the loop sleeps to the target rate.
class FrameLoop {
public:
    FrameLoop(Backend& backend, Scene& scene);
    FrameLoop(const FrameLoop&) = delete;  // holds the frame's pacing state
    FrameLoop& operator=(const FrameLoop&) = delete;

    /// Draws the frame (phase 7); without one nothing is drawn.
    void SetRenderer(std::function<void()> render) { _render = std::move(render); }

    /// One frame with the time the backend's clock says has passed.
    void Frame();
    /// Frames until the backend asks to quit or `maxFrames` ran (0: no limit). Paces to
    /// Time::TargetFrameRate() by sleeping through the backend.
    void Run(int64_t maxFrames = 0);
    /// Frames of exactly `step` seconds each until `seconds` of unscaled time have passed.
    void RunFor(double seconds, double step = 1.0 / 60.0);
    /// `count` frames of exactly `step` seconds each.
    void RunFrames(int count, double step = 1.0 / 60.0);

    Backend& GetBackend() const { return _backend; }
    Scene& GetScene() const { return _scene; }

private:
    void FrameWithDelta(double realSeconds);

    Backend& _backend;
    Scene& _scene;
    std::function<void()> _render;
    double _lastFrameStart = -1;
    double _fixedAccumulator = 0;
};

}  // namespace cascade
