#include "engine/async/task_scheduler.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace cascade {
bool ScheduledWait::await_ready() {
    if (_token.IsCancellationRequested()) {
        _canceled = true;
        return true;
    }
    return ReadyNow();
}

void ScheduledWait::await_suspend(std::coroutine_handle<> handle) {
    _handle = handle;
    _frame = Time::FrameCount();
    OnSuspend();
    Enqueue(TaskScheduler::Main());
    if (_token.CanBeCanceled()) _registration = _token.Register([this] { OnCanceled(); });
}

void ScheduledWait::await_resume() {
    Unlink();
    _registration.Unregister();
    if (_canceled) throw OperationCanceled();
    if (_error) std::rethrow_exception(_error);
}

void ScheduledWait::Enqueue(TaskScheduler& scheduler) {
    scheduler.WaitForUpdate(*this);
}

void ScheduledWait::Resume() {
    Unlink();
    _handle.resume();  // may destroy this awaiter; nothing below touches it
}

void ScheduledWait::OnCanceled() {
    if (!_handle) return;
    _canceled = true;
    Resume();
}

TaskScheduler::~TaskScheduler() {
    Reset();
}

namespace {
TaskScheduler* g_current = nullptr;  // the default scheduler until a frame context installs its own

TaskScheduler& DefaultScheduler() {
    static TaskScheduler scheduler;
    return scheduler;
}
}  // namespace

TaskScheduler& TaskScheduler::Current() {
    return g_current ? *g_current : DefaultScheduler();
}

TaskScheduler& TaskScheduler::MakeCurrent(TaskScheduler& scheduler) {
    TaskScheduler& previous = Current();
    g_current = &scheduler;
    return previous;
}

void TaskScheduler::Update() {
    if (_inUpdate) {
        Log::Warning("TaskScheduler::Update called from inside itself; ignored");
        return;
    }
    _inUpdate = true;
    CancelGoneLifetimes();
    const int64_t frame = Time::FrameCount();
    _update.Walk([frame](WaitNode& node) {
        auto& wait = static_cast<ScheduledWait&>(node);
        if (wait._frame >= frame) return;  // began this frame
        bool ready;
        try {
            ready = wait.Poll();
        } catch (...) {
            wait._error = std::current_exception();  // a failing condition fails the flow
            ready = true;
        }
        if (ready) wait.Resume();
    });
    _inUpdate = false;
}

void TaskScheduler::EndOfFrame() {
    if (_inEndOfFrame) {
        Log::Warning("TaskScheduler::EndOfFrame called from inside itself; ignored");
        return;
    }
    _inEndOfFrame = true;
    _endOfFrame.Walk([](WaitNode& node) { static_cast<ScheduledWait&>(node).Resume(); });
    _inEndOfFrame = false;
}

CancellationToken TaskScheduler::LifetimeToken(const LifetimeWatch& watch) {
    auto state = std::make_shared<detail::CancellationState>();
    if (!watch.Alive()) {
        state->canceled = true;
        return CancellationToken(std::move(state));
    }
    // Forget entries whose tokens are all gone, so a stream of short flows does not pile up.
    std::erase_if(_lifetimes, [](const LifetimeEntry& e) { return e.state.expired(); });
    _lifetimes.push_back({watch, state});
    return CancellationToken(std::move(state));
}

void TaskScheduler::CancelGoneLifetimes() {
    std::vector<std::shared_ptr<detail::CancellationState>> gone;
    std::erase_if(_lifetimes, [&gone](const LifetimeEntry& e) {
        auto state = e.state.lock();
        if (!state) return true;
        if (e.watch.Alive()) return false;
        gone.push_back(std::move(state));
        return true;
    });
    // Cancelled after the list is settled: the flows that end here may ask for new tokens.
    for (auto& state : gone) {
        CancellationTokenSource source;
        source._state = std::move(state);
        try {
            source.Cancel();
        } catch (const std::exception& e) {
            Log::Error("Error in a cancellation callback: ", e.what());
        } catch (...) {
            Log::Error("Error in a cancellation callback");
        }
    }
}

size_t TaskScheduler::PendingWaits() const {
    return _update.Size() + _endOfFrame.Size();
}

void TaskScheduler::Reset() {
    while (WaitNode* node = _forgotten.PopFront()) static_cast<ForgottenTaskNode*>(node)->handle.destroy();
    _update.Clear();
    _endOfFrame.Clear();
    _lifetimes.clear();
}

}  // namespace cascade
