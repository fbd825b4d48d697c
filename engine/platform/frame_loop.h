#pragma once

#include <cstdint>
#include <functional>

#include "engine/platform/frame_context.h"
#include "engine/platform/frame_order.h"

namespace cascade {

class Backend;
class Scene;
class SceneManager;

/// Runs frames of one frame context in the frame order (RunFrame): scene loading, input from the
/// backend, fixed steps, the scenes' components, coroutines, tweens, end of frame and deferred
/// destruction, then the renderer and the backend's present. The loop paces itself to the target
/// frame rate.
class FrameLoop : private FramePhases {
public:
    /// Runs `scene` in `context`: the one current when the loop is made unless told otherwise.
    FrameLoop(Backend& backend, Scene& scene, FrameContext& context = FrameContext::Current());
    /// Runs the manager's active scene, whichever it is, then its scene kept across loads.
    FrameLoop(Backend& backend, SceneManager& scenes, FrameContext& context = FrameContext::Current());
    FrameLoop(const FrameLoop&) = delete;  // holds the frame's pacing state
    FrameLoop& operator=(const FrameLoop&) = delete;

    /// Draws the frame (its last phase); without one nothing is drawn.
    void SetRenderer(std::function<void()> render) { _render = std::move(render); }

    /// One frame with the time the backend's clock says has passed.
    void Frame();
    /// Frames until the backend or Application::Quit asks to quit, or `maxFrames` ran (0: no
    /// limit). Paces to Time::TargetFrameRate() by sleeping through the backend. Stopping on a
    /// quit request calls Shutdown(). In the browser the page's animation frames drive the loop
    /// and Run never returns to its caller, whose locals stay alive for the frames.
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
    /// The scheduler, tweens, time, random and input the frames run; current during each frame.
    FrameContext& Context() const { return _context; }

private:
    void FrameWithDelta(double realSeconds);
    template <typename F>
    void EachScene(F&& phase);

    void LoadScenes() override;
    void ReadInput(InputState& input) override;
    void FixedSteps() override;
    void UpdateComponents() override;
    void DestroyPending() override;
    void Draw() override;

    Backend& _backend;
    FrameContext& _context;
    Scene* _scene = nullptr;
    SceneManager* _scenes = nullptr;
    std::function<void()> _render;
    double _lastFrameStart = -1;
    double _fixedAccumulator = 0;
};

}  // namespace cascade
