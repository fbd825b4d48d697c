#include "engine/async/task_scheduler.h"

namespace cascade {

TaskScheduler& TaskScheduler::Main() {
    static TaskScheduler scheduler;
    return scheduler;
}

void TaskScheduler::Update() {}
void TaskScheduler::EndOfFrame() {}

}  // namespace cascade
