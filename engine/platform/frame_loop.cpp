#include "engine/platform/frame_loop.h"

#include <algorithm>

#include "engine/async/task_scheduler.h"
#include "engine/core/time.h"
#include "engine/platform/backend.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_manager.h"

namespace cascade {

FrameLoop::FrameLoop(Backend& backend, Scene& scene) : _backend(backend), _scene(scene) {}

void FrameLoop::Frame() {
    double now = _backend.Now();
    double delta = _lastFrameStart < 0 ? 0.0 : now - _lastFrameStart;
    _lastFrameStart = now;
    FrameWithDelta(delta);
}

void FrameLoop::FrameWithDelta(double realSeconds) {
    Time::BeginFrame(realSeconds);

    // 1. Input.
    InputState& input = InputState::Current();
    input.BeginFrame();
    _backend.PumpEvents(input);

    // 2. Fixed steps. Bounded, so a slow frame cannot snowball into ever more steps.
    _fixedAccumulator += Time::DeltaTime();
    float step = Time::FixedDeltaTime();
    for (int n = 0; _fixedAccumulator >= step && n < 8; ++n) {
        _scene.FixedUpdate();
        _fixedAccumulator -= step;
    }
    _fixedAccumulator = std::min(_fixedAccumulator, double(step));

    // 3. Components.
    _scene.RunStarts();
    _scene.Update();
    _scene.LateUpdate();

    // 4. Coroutines.
    TaskScheduler::Main().Update();

    // 5. Tweens.
    TweenManager::Instance().Update(Time::DeltaTime(), Time::UnscaledDeltaTime());

    // 6. End of frame.
    TaskScheduler::Main().EndOfFrame();
    _scene.DestroyPending();

    // 7. Draw.
    if (_render) _render();
    _backend.Present();
}

void FrameLoop::Run(int64_t maxFrames) {
    for (int64_t n = 0; (maxFrames <= 0 || n < maxFrames) && !_backend.QuitRequested(); ++n) {
        double start = _backend.Now();
        Frame();
        int fps = Time::TargetFrameRate();
        if (fps > 0) _backend.WaitUntil(start + 1.0 / fps);
    }
}

void FrameLoop::RunFrames(int count, double step) {
    for (int n = 0; n < count; ++n) {
        _lastFrameStart = _backend.Now();
        FrameWithDelta(step);
    }
}

void FrameLoop::RunFor(double seconds, double step) {
    double end = Time::UnscaledElapsed() + seconds - 1e-9;
    while (Time::UnscaledElapsed() < end) RunFrames(1, step);
}

}  // namespace cascade
