#pragma once

#include <cstdint>
#include <functional>

namespace cascade {

class Backend;
class Scene;
class SceneManager;

/// Runs frames in one fixed order, written down here once:
///  0. with a SceneManager: a build step of the scene being loaded, or its activation;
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
    /// Runs the manager's active scene, whichever it is, then its scene kept across loads.
    FrameLoop(Backend& backend, SceneManager& scenes);
    FrameLoop(const FrameLoop&) = delete;  // holds the frame's pacing state
    FrameLoop& operator=(const FrameLoop&) = delete;

    /// Draws the frame (phase 7); without one nothing is drawn.
    void SetRenderer(std::function<void()> render) { _render = std::move(render); }

    /// One frame with the time the backend's clock says has passed.
    void Frame();
    /// Frames until the backend or Application::Quit asks to quit, or `maxFrames` ran (0: no
    /// limit). Paces to Time::TargetFrameRate() by sleeping through the backend. Stopping on a
    /// quit request calls Shutdown().
    void Run(int64_t maxFrames = 0);
    /// Raises Application::Quitting if it was not raised yet; call it before leaving the program.
    void Shutdown();
    /// Frames of exactly `step` seconds each until `seconds` of unscaled time have passed.
    void RunFor(double seconds, double step = 1.0 / 60.0);
    /// `count` frames of exactly `step` seconds each.
    void RunFrames(int count, double step = 1.0 / 60.0);

    Backend& GetBackend() const { return _backend; }
    /// The scene the frames run: the manager's active one when there is a manager.
    Scene& GetScene() const;
    SceneManager* GetSceneManager() const { return _scenes; }

private:
    void FrameWithDelta(double realSeconds);
    template <typename F>
    void EachScene(F&& phase);

    Backend& _backend;
    Scene* _scene = nullptr;
    SceneManager* _scenes = nullptr;
    std::function<void()> _render;
    double _lastFrameStart = -1;
    double _fixedAccumulator = 0;
};

}  // namespace cascade
