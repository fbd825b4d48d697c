#include "engine/async/waits.h"

#include "engine/async/scheduler_detail.h"
#include "engine/core/time.h"

namespace cascade {
namespace {
// Elapsed time is a sum of float frame times; without a little slack a delay of 0.3 s would
// miss the third frame of 0.1 s by a few nanoseconds.
constexpr double kDelaySlack = 1e-5;
}  // namespace

double DelayWait::Now() const {
    return _unscaled ? Time::UnscaledElapsed() : Time::Elapsed();
}

void DelayWait::OnSuspend() {
    _start = Now();
}

bool DelayWait::Poll() {
    return Now() - _start >= double(_seconds) - kDelaySlack;
}

double DelayWait::Due() const {
    double left = double(_seconds) - kDelaySlack - (Now() - _start);
    if (_unscaled) return Time::UnscaledElapsed() + left;
    float scale = Time::TimeScale();
    if (scale <= 0) return kOnChange;  // a change of the time scale comes with a frame
    return Time::UnscaledElapsed() + left / double(scale);
}

void EndOfFrameWait::Enqueue(TaskScheduler& scheduler) {
    detail::SchedulerAccess::WaitForEndOfFrame(scheduler, *this);
}

}  // namespace cascade
