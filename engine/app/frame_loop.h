#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "engine/app/frame_context.h"
#include "engine/app/frame_order.h"

namespace cascade {

class Backend;
class Scene;
class SceneManager;

/// Runs frames of one frame context in the frame order (RunFrame): scene loading, input from the
/// backend, fixed steps, the scenes' components, coroutines, tweens, end of frame and deferred
/// destruction, then the renderer and the backend's present. The loop paces itself to the target
/// frame rate, and rests while nothing would change: see Run.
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
    /// quit request calls Shutdown().
    ///
    /// When a frame leaves nothing to do (NeedsFrameBy() is later than the next frame's time),
    /// the loop draws nothing more and sleeps in the backend until an event or that time; the
    /// time it slept is added to the clocks (Time::Rest), so game time and every wait run as if
    /// the frames had been run, and `maxFrames` counts the frames slept through. Not while a
    /// capture rate is set, without a target rate, with SetRests(false), or on a backend that
    /// cannot wait for events (headless by default).
    ///
    /// In the browser the page's animation frames drive the loop through AnimationFrame (a
    /// hidden tab gets none) and Run never returns to its caller, whose locals stay alive for
    /// the frames.
    void Run(int64_t maxFrames = 0);
    /// One animation frame of a loop that something outside drives (the browser's page): runs
    /// and draws a frame, unless the loop rests. It rests after a frame on the same terms as Run
    /// and stays at rest, drawing nothing, until the backend has events pending or the time
    /// NeedsFrameBy gave has come; the frame that wakes it gets the slept time as Run's does.
    /// Returns whether a frame ran.
    bool AnimationFrame();
    /// While AnimationFrame rests: the time on the backend's clock it rests until (infinity:
    /// until an event); -1 while awake. The browser's page sleeps until then.
    double RestsUntil() const { return _restUntil; }
    /// Whether Run may rest (true by default, unless the environment sets CASCADE_REST=0).
    void SetRests(bool rests) { _rests = rests; }
    /// After a frame: the time on the backend's clock by which the next frame must run, from
    /// what the frame asked (FrameDemand), input held or arriving, components waiting for Start,
    /// scenes loading and the scheduler's waits. `frameStart` is when the frame began; at or
    /// before it means at once, infinity means only an event can make a frame useful. Takes the
    /// frame's demand, so call it once per frame. Idle animations' frames (FrameDemand::IdleAt)
    /// count only within kIdleAnimationSeconds of the last frame that had to run at once, and
    /// not while they are held.
    double NeedsFrameBy(double frameStart);
    /// How long idle animations go on asking for frames once nothing else moves or comes in.
    static constexpr double kIdleAnimationSeconds = 3;
    /// Frames drawn since the loop was made.
    int64_t FramesDrawn() const { return _framesDrawn; }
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
    /// Resting is allowed: on, with a target rate and no capture rate. Reads the current context's
    /// time, so call it with this loop's context current.
    bool MayRest() const;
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
    int64_t _framesDrawn = 0;
    bool _rests = true;
    bool _rested = false;  // the loop slept since the last frame
    double _restUntil = -1;  // AnimationFrame rests until then (infinity: an event); -1: awake
    double _lastBusy = -std::numeric_limits<double>::infinity();  // the last frame that needed the next at once
};

}  // namespace cascade
