#include "engine/async/task_scheduler.h"

#include <algorithm>

#include "engine/async/scheduler_detail.h"
#include "engine/core/assert.h"
#include "engine/core/frame_demand.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace cascade {
namespace {
TaskScheduler::ForgetScope gForgetScope = nullptr;
}  // namespace

void detail::FlowLink::Interrupt() noexcept {
    _interrupted = true;
    if (ScheduledWait* wait = _wait)
        wait->OnCanceled();  // resumes the flow, which may end and take this link with it
    else if (FlowLink* awaited = _awaitedFlow)
        awaited->Interrupt();
}

void detail::FlowLink::BindTo(const CancellationToken& token, CancellationRegistration& slot) {
    if (token.IsCancellationRequested()) {
        Interrupt();  // nothing may touch this link afterwards
        return;
    }
    if (token.CanBeCanceled()) slot = token.Register([this] { Interrupt(); });
}

bool ScheduledWait::await_ready() {
    if (_token.IsCancellationRequested()) {
        _canceled = true;
        return true;
    }
    return false;  // readiness is decided in Suspend, once the flow is known
}

bool ScheduledWait::Suspend(std::coroutine_handle<> handle, detail::FlowLink* flow) {
    if (flow && flow->Interrupted()) {
        _canceled = true;
        return false;
    }
    if (ReadyNow()) return false;
    _handle = handle;
    _frame = Time::FrameCount();
    if (flow) {
        _flow = flow;
        flow->_wait = this;
    }
    OnSuspend();
    Enqueue(TaskScheduler::Main());
    if (_token.CanBeCanceled()) _registration = _token.Register([this] { OnCanceled(); });
    return true;
}

void ScheduledWait::UnlinkFlow() {
    if (_flow && _flow->_wait == this) _flow->_wait = nullptr;
    _flow = nullptr;
}

void ScheduledWait::await_resume() {
    Unlink();
    UnlinkFlow();
    _registration.Unregister();
    if (_canceled) throw OperationCanceled();
    if (_error) std::rethrow_exception(_error);
}

void ScheduledWait::Enqueue(TaskScheduler& scheduler) {
    detail::SchedulerAccess::WaitForUpdate(scheduler, *this);
}

void ScheduledWait::Resume() {
    Unlink();
    // The flow may change what a condition watches: test the conditions again next frame.
    if (!_quiet || _canceled) FrameDemand::NextFrame();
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
    CASCADE_ASSERT(!_inUpdate, "TaskScheduler::Update called from inside itself");
    if (_inUpdate) {
        Log::Warning("TaskScheduler::Update called from inside itself; ignored");
        return;
    }
    _inUpdate = true;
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
    CASCADE_ASSERT(!_inEndOfFrame, "TaskScheduler::EndOfFrame called from inside itself");
    if (_inEndOfFrame) {
        Log::Warning("TaskScheduler::EndOfFrame called from inside itself; ignored");
        return;
    }
    _inEndOfFrame = true;
    _endOfFrame.Walk([](WaitNode& node) { static_cast<ScheduledWait&>(node).Resume(); });
    _inEndOfFrame = false;
}

double TaskScheduler::NextDue() const {
    if (!_endOfFrame.Empty()) return ScheduledWait::kEveryFrame;
    double due = ScheduledWait::kOnChange;
    for (const WaitNode* node = _update.Front(); node; node = node->Next()) {
        double d = static_cast<const ScheduledWait*>(node)->Due();
        if (d == ScheduledWait::kEveryFrame) return d;
        due = std::min(due, d);
    }
    return due;
}

size_t TaskScheduler::PendingWaits() const {
    return _update.Size() + _endOfFrame.Size();
}

void TaskScheduler::Reset() {
    // The walk in progress holds its place in the very lists this clears, and the flow asking
    // may be one of the forgotten frames it would destroy.
    CASCADE_ASSERT(!_inUpdate && !_inEndOfFrame,
                   "TaskScheduler::Reset called from a flow the scheduler resumed");
    if (_inUpdate || _inEndOfFrame) {
        Log::Error("TaskScheduler::Reset called from a flow the scheduler resumed; refused");
        return;
    }
    while (WaitNode* node = _forgotten.PopFront()) static_cast<ForgottenTaskNode*>(node)->handle.destroy();
    _update.Clear();
    _endOfFrame.Clear();
}

void TaskScheduler::SetForgetScope(ForgetScope scope) {
    gForgetScope = scope;
}

CancellationToken TaskScheduler::CurrentForgetScope() {
    return gForgetScope ? gForgetScope() : CancellationToken();
}

}  // namespace cascade
