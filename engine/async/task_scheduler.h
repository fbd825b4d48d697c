#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "engine/async/cancellation.h"
#include "engine/async/wait_list.h"
#include "engine/core/lifetime.h"

namespace cascade {

class TaskScheduler;

/// The common part of every frame wait (next frame, delay, condition, end of frame, tween):
/// an awaiter that links itself into a wait list while its coroutine is suspended. Cancelling
/// its token resumes the coroutine at once with OperationCanceled; destroying the suspended
/// coroutine unlinks it, so nothing is resumed into a destroyed frame.
class ScheduledWait : public WaitNode {
public:
    explicit ScheduledWait(const CancellationToken& token) : _token(token) {}
    ScheduledWait(const ScheduledWait&) = delete;  // linked by address while suspended
    ScheduledWait& operator=(const ScheduledWait&) = delete;
    virtual ~ScheduledWait() = default;

    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume();

protected:
    /// True when the wait need not suspend at all.
    virtual bool ReadyNow() { return false; }
    /// Called once per frame in the update phase (from the frame after the wait began on).
    virtual bool Poll() { return true; }
    /// Links the node where it waits; the update list unless overridden.
    virtual void Enqueue(TaskScheduler& scheduler);
    /// Called when the wait begins, before Enqueue.
    virtual void OnSuspend() {}

private:
    friend class TaskScheduler;
    void Resume();
    void OnCanceled();

    CancellationToken _token;
    CancellationRegistration _registration;
    std::coroutine_handle<> _handle;
    std::exception_ptr _error;
    int64_t _frame = 0;
    bool _canceled = false;
};

/// The link of a fire-and-forget task in the scheduler's list; it lives in the task's promise.
struct ForgottenTaskNode : WaitNode {
    std::coroutine_handle<> handle;
};

/// Resumes the coroutines of the game from the frame loop.
class TaskScheduler {
public:
    TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;  // wait lists point back at it
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler();

    /// The current frame context's scheduler (FrameContext, engine/platform): the default
    /// context's unless another is current. Waits and forgotten tasks go to it.
    static TaskScheduler& Current();
    /// The same as Current().
    static TaskScheduler& Main() { return Current(); }
    /// Makes `scheduler` current and returns the one that was; FrameContext::Scope calls it.
    static TaskScheduler& MakeCurrent(TaskScheduler& scheduler);

    /// Resumes every continuation whose wait is over (next frame, delay, condition, a finished
    /// tween). A wait is first tested in a frame after the one it began in. Before anything
    /// resumes, tokens of objects that are gone are cancelled.
    void Update();
    /// Resumes the waits for the end of the frame.
    void EndOfFrame();

    /// A token that is cancelled in the first update phase after the watched object is gone
    /// (already cancelled if it is gone now). Flows bound to it end before they could resume
    /// into the object.
    CancellationToken LifetimeToken(const LifetimeWatch& watch);

    /// Waits currently suspended in the update and end-of-frame phases.
    size_t PendingWaits() const;
    /// Fire-and-forget tasks still running.
    size_t ForgottenTasks() const { return _forgotten.Size(); }

    /// Destroys every fire-and-forget task still running and drops every other wait (its task
    /// then never resumes). For tests and the end of a run.
    void Reset();

    // Used by waits and tasks.
    void WaitForUpdate(ScheduledWait& wait) { _update.PushBack(wait); }
    void WaitForEndOfFrame(ScheduledWait& wait) { _endOfFrame.PushBack(wait); }
    /// Makes a signalled wait (a finished tween) resume in the next update phase.
    void Wake(ScheduledWait& wait) { _update.PushBack(wait); }
    void TrackForgotten(ForgottenTaskNode& node) { _forgotten.PushBack(node); }

private:
    void CancelGoneLifetimes();

    struct LifetimeEntry {
        LifetimeWatch watch;
        std::weak_ptr<detail::CancellationState> state;
    };

    WaitList _update;
    WaitList _endOfFrame;
    WaitList _forgotten;
    std::vector<LifetimeEntry> _lifetimes;
    bool _inUpdate = false;
    bool _inEndOfFrame = false;
};

}  // namespace cascade
