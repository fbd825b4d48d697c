/*
 * Runs each frame's phases in a fixed order, on either one scene or a manager's active and
 * persistent scenes. Frame measures the elapsed time and RunFrames dictates it, but both go
 * through the same phase sequence, so stepped frames behave like live ones. Leftover time for
 * fixed steps carries over from frame to frame.
 */
#include "engine/platform/frame_loop.h"

#include <algorithm>

#include "engine/async/task_scheduler.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/platform/backend.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween_manager.h"

namespace cascade {

FrameLoop::FrameLoop(Backend& backend, Scene& scene) : _backend(backend), _scene(&scene) {}
FrameLoop::FrameLoop(Backend& backend, SceneManager& scenes) : _backend(backend), _scenes(&scenes) {}

// Looked up on every call, so a scene switched by the manager's step is used in that same frame.
Scene& FrameLoop::GetScene() const {
    return _scenes ? _scenes->ActiveScene() : *_scene;
}

template <typename F>
void FrameLoop::EachScene(F&& phase) {
    phase(GetScene());
    if (_scenes) phase(_scenes->PersistentScene());
}

void FrameLoop::Frame() {
    double now = _backend.Now();
    // A negative start marks the first frame, which gets a delta of zero.
    double delta = _lastFrameStart < 0 ? 0.0 : now - _lastFrameStart;
    _lastFrameStart = now;
    FrameWithDelta(delta);
}

void FrameLoop::FrameWithDelta(double realSeconds) {
    Time::BeginFrame(realSeconds);

    // 0. Scene loading, before anything of the frame runs, so no callback sees its scene go.
    if (_scenes) _scenes->Step();

    // 1. Input.
    InputState& input = InputState::Current();
    input.BeginFrame();
    _backend.PumpEvents(input);

    // 2. Fixed steps. Bounded, so a slow frame cannot snowball into ever more steps.
    _fixedAccumulator += Time::DeltaTime();
    float step = Time::FixedDeltaTime();
    // With a step of 0.02, a delta of 0.05 runs two steps and keeps about 0.01 for the next frame.
    for (int n = 0; _fixedAccumulator >= step && n < 8; ++n) {
        EachScene([](Scene& s) { s.FixedUpdate(); });
        _fixedAccumulator -= step;
    }
    // After a one-second frame, eight steps of 0.02 leave 0.84; this cuts it to 0.02 and drops the
    // rest.
    _fixedAccumulator = std::min(_fixedAccumulator, double(step));

    // 3. Components.
    EachScene([](Scene& s) { s.RunStarts(); });
    EachScene([](Scene& s) { s.Update(); });
    // All scenes finish Update before any LateUpdate begins.
    EachScene([](Scene& s) { s.LateUpdate(); });

    // 4. Coroutines.
    TaskScheduler::Main().Update();

    // 5. Tweens.
    TweenManager::Instance().Update(Time::DeltaTime(), Time::UnscaledDeltaTime());

    // 6. End of frame.
    TaskScheduler::Main().EndOfFrame();
    EachScene([](Scene& s) { s.DestroyPending(); });

    // 7. Draw.
    if (_render) _render();
    _backend.Present();
}

void FrameLoop::Run(int64_t maxFrames) {
    auto quitting = [&] { return _backend.QuitRequested() || Application::QuitRequested(); };
    for (int64_t n = 0; (maxFrames <= 0 || n < maxFrames) && !quitting(); ++n) {
        double start = _backend.Now();
        Frame();
        int fps = Time::TargetFrameRate();
        // Measured from the frame's start, so its work counts towards the interval.
        if (fps > 0) _backend.WaitUntil(start + 1.0 / fps);
    }
    if (quitting()) Shutdown();
}

void FrameLoop::Shutdown() {
    Application::NotifyQuitting();
}

void FrameLoop::RunFrames(int count, double step) {
    for (int n = 0; n < count; ++n) {
        // Keeps a later Frame from counting the time spent in these stepped frames.
        _lastFrameStart = _backend.Now();
        FrameWithDelta(step);
    }
}

void FrameLoop::RunFor(double seconds, double step) {
    // The small slack absorbs rounding: sixty steps of 1/60 may sum to just under 1 and would
    // otherwise cost an extra frame.
    double end = Time::UnscaledElapsed() + seconds - 1e-9;
    while (Time::UnscaledElapsed() < end) RunFrames(1, step);
}

}  // namespace cascade
