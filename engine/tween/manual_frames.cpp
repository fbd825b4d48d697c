/*
 * Drives frames by hand: the clock moves first, so the scheduler and then the tweens work with the
 * new frame's time. The longer runs just repeat that single step.
 */
#include "engine/tween/manual_frames.h"

#include "engine/async/task_scheduler.h"
#include "engine/core/time.h"
#include "engine/tween/tween_manager.h"

namespace cascade {

void ManualFrames::Step(double seconds) {
    Time::BeginFrame(seconds);
    TaskScheduler::Main().Update();
    TweenManager::Instance().Update(Time::DeltaTime(), Time::UnscaledDeltaTime());
    TaskScheduler::Main().EndOfFrame();
}

void ManualFrames::Steps(int count, double seconds) {
    for (int i = 0; i < count; ++i) Step(seconds);
}

void ManualFrames::RunFor(double seconds, double step) {
    // The small slack keeps accumulated rounding in the elapsed time from adding one extra frame.
    double end = Time::UnscaledElapsed() + seconds - 1e-9;
    while (Time::UnscaledElapsed() < end) Step(step);
}

void ManualFrames::ResetAll() {
    TaskScheduler::Main().Reset();
    TweenManager::Instance().Reset();
    Time::Reset();
}

}  // namespace cascade
