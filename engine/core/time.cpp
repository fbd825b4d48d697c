#include "engine/core/time.h"

#include <algorithm>

namespace cascade {
namespace {
struct State {
    double elapsed = 0;
    double unscaledElapsed = 0;
    double sceneLoadedAt = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float scale = 1;
    int64_t frames = 0;
    int targetFps = 60;
    int captureFps = 0;
    float fixedDelta = 0.02f;
};
State g;
constexpr float kMaximumDelta = 1.0f / 3.0f;
}  // namespace

double Time::Elapsed() {
    return g.elapsed;
}
double Time::UnscaledElapsed() {
    return g.unscaledElapsed;
}
float Time::DeltaTime() {
    return g.delta;
}
float Time::UnscaledDeltaTime() {
    return g.unscaledDelta;
}
float Time::TimeScale() {
    return g.scale;
}
void Time::SetTimeScale(float scale) {
    g.scale = std::max(0.0f, scale);
}
double Time::TimeSinceSceneLoad() {
    return g.elapsed - g.sceneLoadedAt;
}
void Time::MarkSceneLoaded() {
    g.sceneLoadedAt = g.elapsed;
}
int64_t Time::FrameCount() {
    return g.frames;
}
int Time::TargetFrameRate() {
    return g.targetFps;
}
void Time::SetTargetFrameRate(int fps) {
    g.targetFps = fps;
}
int Time::CaptureFrameRate() {
    return g.captureFps;
}
void Time::SetCaptureFrameRate(int fps) {
    g.captureFps = std::max(0, fps);
}
float Time::FixedDeltaTime() {
    return g.fixedDelta;
}
void Time::SetFixedDeltaTime(float seconds) {
    g.fixedDelta = std::max(1e-4f, seconds);
}
float Time::MaximumDeltaTime() {
    return kMaximumDelta;
}

void Time::BeginFrame(double realSeconds) {
    float real = g.captureFps > 0 ? 1.0f / float(g.captureFps) : float(std::max(0.0, realSeconds));
    real = std::min(real, kMaximumDelta);
    g.unscaledDelta = real;
    g.delta = real * g.scale;
    g.unscaledElapsed += g.unscaledDelta;
    g.elapsed += g.delta;
    ++g.frames;
}

void Time::Reset() {
    g = State{};
}

}  // namespace cascade
