/*
 * Keeps scaled and unscaled time for whichever clock is current. BeginFrame turns real time into
 * the frame's deltas and adds them to the totals, Rest adds time without a frame, and the
 * accessors read the results. MakeCurrent redirects all of these to another clock.
 */
#include "engine/core/time.h"

#include <algorithm>

namespace cascade {
namespace {
constexpr float kMaximumDelta = 1.0f / 3.0f;

// Both are constant-initialised, so the clock is usable from any static initialiser.
constinit TimeState g_defaultClock;
constinit TimeState* g_current = &g_defaultClock;
}  // namespace

TimeState& Time::Current() {
    return *g_current;
}

TimeState& Time::MakeCurrent(TimeState& clock) {
    TimeState& previous = *g_current;
    // Only the address is kept, so the clock must outlive its time as current. Passing the
    // returned reference back restores the old one.
    g_current = &clock;
    return previous;
}

double Time::Elapsed() {
    return Current()._elapsed;
}
double Time::UnscaledElapsed() {
    return Current()._unscaledElapsed;
}
float Time::DeltaTime() {
    return Current()._delta;
}
float Time::UnscaledDeltaTime() {
    return Current()._unscaledDelta;
}
float Time::TimeScale() {
    return Current()._scale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale becomes 0, so scaled time can pause but not run backwards.
    Current()._scale = std::max(0.0f, scale);
}
double Time::TimeSinceSceneLoad() {
    return Current()._elapsed - Current()._sceneLoadedAt;
}
void Time::MarkSceneLoaded() {
    Current()._sceneLoadedAt = Current()._elapsed;
}
int64_t Time::FrameCount() {
    return Current()._frames;
}
int Time::TargetFrameRate() {
    return Current()._targetFps;
}
void Time::SetTargetFrameRate(int fps) {
    Current()._targetFps = fps;
}
int Time::CaptureFrameRate() {
    return Current()._captureFps;
}
void Time::SetCaptureFrameRate(int fps) {
    Current()._captureFps = std::max(0, fps);
}
float Time::FixedDeltaTime() {
    return Current()._fixedDelta;
}
void Time::SetFixedDeltaTime(float seconds) {
    // The floor keeps the step above zero.
    Current()._fixedDelta = std::max(1e-4f, seconds);
}
float Time::MaximumDeltaTime() {
    return kMaximumDelta;
}

void Time::BeginFrame(double realSeconds) {
    TimeState& c = Current();
    float real = c._captureFps > 0 ? 1.0f / float(c._captureFps) : float(std::max(0.0, realSeconds));
    // The cap comes before scaling: a 0.5 s stall at scale 2 gives an unscaled delta of 1/3 and a
    // scaled delta of 2/3.
    real = std::min(real, kMaximumDelta);
    c._unscaledDelta = real;
    c._delta = real * c._scale;
    c._unscaledElapsed += c._unscaledDelta;
    c._elapsed += c._delta;
    ++c._frames;
}

void Time::Rest(double realSeconds) {
    TimeState& c = Current();
    // Written as a negation so that NaN is rejected along with zero and negative times. The frame
    // cap does not apply here.
    if (!(realSeconds > 0)) return;
    c._unscaledElapsed += realSeconds;
    c._elapsed += realSeconds * double(c._scale);
}

void Time::Reset() {
    // Settings such as the time scale and frame rates return to their defaults too, but only on
    // the current clock.
    Current() = TimeState{};
}

}  // namespace cascade
