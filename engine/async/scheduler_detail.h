#pragma once

// The scheduler's side that waits and tasks use to link themselves in. Not for game code: a
// flow reaches the scheduler only by co_awaiting a wait.

#include "engine/async/task_scheduler.h"

namespace cascade::detail {

struct SchedulerAccess {
    static void WaitForUpdate(TaskScheduler& scheduler, ScheduledWait& wait) {
        scheduler._update.PushBack(wait);
    }
    static void WaitForEndOfFrame(TaskScheduler& scheduler, ScheduledWait& wait) {
        scheduler._endOfFrame.PushBack(wait);
    }
    /// Makes a signalled wait (a finished tween) resume in the next update phase.
    static void Wake(TaskScheduler& scheduler, ScheduledWait& wait) { scheduler._update.PushBack(wait); }
    static void TrackForgotten(TaskScheduler& scheduler, ForgottenTaskNode& node) {
        scheduler._forgotten.PushBack(node);
    }
};

}  // namespace cascade::detail
