#include "engine/app/frame_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/async/task_scheduler.h"
#include "engine/core/frame_demand.h"
#include "engine/core/log.h"

#include "engine/app/application.h"
#include "engine/core/time.h"
#include "engine/platform/audio_device.h"
#include "engine/platform/backend.h"
#include "engine/platform/browser_page.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"

namespace cascade {

namespace {
// CASCADE_REST=0 draws every frame, as before resting: the benchmarks' baseline.
bool RestsByDefault() {
    const char* value = std::getenv("CASCADE_REST");
    return !value || std::string_view(value) != "0";
}
}  // namespace

FrameLoop::FrameLoop(Backend& backend, Scene& scene, FrameContext& context)
    : _backend(backend), _context(context), _scene(&scene), _rests(RestsByDefault()) {}
FrameLoop::FrameLoop(Backend& backend, SceneManager& scenes, FrameContext& context)
    : _backend(backend), _context(context), _scenes(&scenes), _rests(RestsByDefault()) {}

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
    double delta = _lastFrameStart < 0 ? 0.0 : now - _lastFrameStart;
    _lastFrameStart = now;
    if (std::exchange(_rested, false)) {
        // Waking up: the frame is one frame long, the rest of the time was slept through.
        FrameContext::Scope current(_context);
        int fps = Time::TargetFrameRate();
        double frame = fps > 0 ? std::min(delta, 1.0 / fps) : delta;
        Time::Rest(delta - frame);
        delta = frame;
    }
    FrameWithDelta(delta);
}

void FrameLoop::FrameWithDelta(double realSeconds) {
    RunFrame(_context, realSeconds, *this);
}

void FrameLoop::LoadScenes() {
    if (_scenes) _scenes->Step();
}

void FrameLoop::ReadInput(InputState& input) {
    input.BeginFrame();
    _backend.PumpEvents(input);
}

void FrameLoop::FixedSteps() {
    // Bounded, so a slow frame cannot snowball into ever more steps.
    _fixedAccumulator += Time::DeltaTime();
    float step = Time::FixedDeltaTime();
    for (int n = 0; _fixedAccumulator >= step && n < 8; ++n) {
        EachScene([](Scene& s) { s.FixedUpdate(); });
        _fixedAccumulator -= step;
    }
    _fixedAccumulator = std::min(_fixedAccumulator, double(step));
}

void FrameLoop::UpdateComponents() {
    EachScene([](Scene& s) { s.RunStarts(); });
    EachScene([](Scene& s) { s.Update(); });
    EachScene([](Scene& s) { s.LateUpdate(); });
}

void FrameLoop::DestroyPending() {
    EachScene([](Scene& s) { s.DestroyPending(); });
}

void FrameLoop::Draw() {
    if (_render) _render();
    _backend.Present();
    if (++_framesDrawn == 1) Log::Debug("First frame presented");
}

double FrameLoop::NeedsFrameBy(double frameStart) {
    FrameContext::Scope current(_context);
    FrameDemandState demand = FrameDemand::Take();
    const double now = frameStart;
    auto busy = [&] {
        _lastBusy = now;
        return now;
    };
    if (demand.nextFrame || !_context.Inputs().Idle()) return busy();
    bool starting = false;
    EachScene([&](Scene& s) { starting = starting || s.HasPendingStarts(); });
    if (starting || (_scenes && _scenes->PendingLoads() > 0)) return busy();
    double due = std::min(demand.dueAt, _context.Scheduler().NextDue());
    if (due == ScheduledWait::kEveryFrame) return busy();
    // The clocks were read when the frame began: a time on them maps to the backend's from there.
    auto onBackend = [&](double unscaled) { return frameStart + (unscaled - Time::UnscaledElapsed()); };
    double needed = due == ScheduledWait::kOnChange ? std::numeric_limits<double>::infinity() : onBackend(due);
    // Idle animations play on for a while after the last busy frame, then the screen rests.
    if (demand.idleDueAt < std::numeric_limits<double>::infinity() && !FrameDemand::IdleHeld() &&
        now - _lastBusy < kIdleAnimationSeconds)
        needed = std::min(needed, onBackend(demand.idleDueAt));
    return needed;
}

bool FrameLoop::MayRest() const {
    return _rests && Time::TargetFrameRate() > 0 && Time::CaptureFrameRate() == 0;
}

bool FrameLoop::AnimationFrame() {
    FrameContext::Scope current(_context);
    double start = _backend.Now();
    if (_restUntil >= 0) {
        if (MayRest() && start < _restUntil && !_backend.HasPendingEvents()) return false;
        _restUntil = -1;
        _rested = true;
    }
    Frame();
    if (MayRest()) {
        double needed = NeedsFrameBy(start);
        // The backend is asked only once the rest has begun: this frame pumped what had come.
        if (needed > start + 1.0 / Time::TargetFrameRate()) _restUntil = needed;
    }
    return true;
}

#ifdef __EMSCRIPTEN__
namespace {
// The browser calls the loop once per animation frame; nothing may block its thread.
struct BrowserRun {
    FrameLoop* loop;
    int64_t maxFrames;
    int64_t frames = 0;
    int interval = 0;
};

void BrowserFrame(void* arg) {
    auto* run = static_cast<BrowserRun*>(arg);
    FrameLoop& loop = *run->loop;
    FrameContext::Scope current(loop.Context());
    auto quitting = [&] { return loop.GetBackend().QuitRequested() || Application::QuitRequested(); };
    if (quitting() || (run->maxFrames > 0 && run->frames >= run->maxFrames)) {
        BrowserPage::Stop();
        if (quitting()) loop.Shutdown();
        return;
    }
    if (!loop.AnimationFrame()) {
        if (loop.RestsUntil() >= 0) BrowserPage::Sleep(loop.RestsUntil() - loop.GetBackend().Now());
        return;
    }
    ++run->frames;
    AudioDevice::AfterFrame();
    BrowserPage::ShowFramesRun(run->frames);
    // Animation frames come at the display's rate; a lower target skips some of them.
    int fps = Time::TargetFrameRate();
    int interval = fps > 0 ? std::max(1, int(std::lround(60.0 / fps))) : 1;
    if (interval != run->interval) {
        run->interval = interval;
        BrowserPage::SetFrameInterval(interval);
    }
}
}  // namespace
#endif

void FrameLoop::Run(int64_t maxFrames) {
#ifdef __EMSCRIPTEN__
    // Never returns: the browser drives the frames from here on, and what the caller keeps on
    // its stack stays alive for them.
    static BrowserRun run{this, maxFrames};
    run = BrowserRun{this, maxFrames};
    BrowserPage::Run(BrowserFrame, &run);
#endif
    FrameContext::Scope current(_context);  // the pacing reads this loop's clock
    auto quitting = [&] { return _backend.QuitRequested() || Application::QuitRequested(); };
    _backend.SetWakeCheck(&Application::QuitRequested);  // a quit from a signal ends a rest
    for (int64_t n = 0; (maxFrames <= 0 || n < maxFrames) && !quitting(); ++n) {
        double start = _backend.Now();
        Frame();
        int fps = Time::TargetFrameRate();
        if (fps <= 0) continue;
        double next = start + 1.0 / fps;
        double needed = NeedsFrameBy(start);
        // A limit in frames is a limit in time: the frames slept through count too.
        if (maxFrames > 0) needed = std::min(needed, start + double(maxFrames - n) / fps);
        if (MayRest() && needed > next && !quitting()) {
            // Nothing moves before `needed`: sleep until then or an event, drawing nothing.
            _backend.WaitUntil(next);
            if (_backend.WaitForEvent(needed)) {
                _rested = true;
                n += std::max<int64_t>(0, int64_t((_backend.Now() - next) * fps));
                continue;
            }
        }
        _backend.WaitUntil(next);
    }
    if (quitting()) Shutdown();
}

void FrameLoop::Shutdown() {
    FrameContext::Scope current(_context);  // flows the handlers start belong to this loop
    Application::NotifyQuitting();
}

void FrameLoop::RunFrames(int count, double step) {
    for (int n = 0; n < count; ++n) {
        _rested = false;
        _lastFrameStart = _backend.Now();
        FrameWithDelta(step);
    }
}

void FrameLoop::RunFor(double seconds, double step) {
    FrameContext::Scope current(_context);
    double end = Time::UnscaledElapsed() + seconds - 1e-9;
    while (Time::UnscaledElapsed() < end) RunFrames(1, step);
}

}  // namespace cascade
