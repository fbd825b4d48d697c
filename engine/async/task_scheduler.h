#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <limits>
#include <type_traits>

#include "engine/async/cancellation.h"
#include "engine/async/wait_list.h"

namespace cascade {

class TaskScheduler;
class ScheduledWait;
template <typename T>
class Task;

namespace detail {
struct SchedulerAccess;
class TaskPromiseBase;

/// The part of a flow's promise that its owner's cancellation reaches: what the flow is
/// suspended on right now, so that Interrupt() can end that wait with OperationCanceled.
class FlowLink {
public:
    FlowLink() = default;
    FlowLink(const FlowLink&) = delete;  // waits point at it while the flow is suspended
    FlowLink& operator=(const FlowLink&) = delete;

    /// Ends the flow: the frame wait it is suspended on (or the one the task it awaits is
    /// suspended on, and so on down) resumes at once with OperationCanceled, and every later
    /// wait of the flow throws OperationCanceled without suspending. May destroy this flow.
    void Interrupt() noexcept;
    bool Interrupted() const { return _interrupted; }
    /// Interrupts the flow when `token` is cancelled (now, if it already is). May destroy this
    /// flow when it is suspended.
    void BindTo(const CancellationToken& token, CancellationRegistration& slot);

private:
    // The waits and the tasks a flow is suspended on keep these links up to date.
    friend class cascade::ScheduledWait;
    friend class TaskPromiseBase;
    template <typename T>
    friend class cascade::Task;

    ScheduledWait* _wait = nullptr;    // the frame wait it is suspended on
    FlowLink* _awaitedFlow = nullptr;  // the task it is suspended on
    CancellationRegistration _owner;   // the owner's destroy token
    CancellationRegistration _scope;   // the scope a forgotten flow belongs to
    bool _interrupted = false;
    bool _unbound = false;  // Unbind() was called: no owner, no scope
};

template <typename Promise>
FlowLink* FlowOf(std::coroutine_handle<Promise> handle) {
    if constexpr (std::is_base_of_v<FlowLink, Promise>)
        return &handle.promise();
    else
        return nullptr;
}
}  // namespace detail

/// The common part of every frame wait (next frame, delay, condition, end of frame, tween):
/// an awaiter that links itself into a wait list while its coroutine is suspended. Cancelling
/// its token, or the owner of the flow it is in, resumes the coroutine at once with
/// OperationCanceled; destroying the suspended coroutine unlinks it, so nothing is resumed into
/// a destroyed frame. Other modules add waits by deriving from it.
class ScheduledWait : public WaitNode {
public:
    explicit ScheduledWait(const CancellationToken& token) : _token(token) {}
    ScheduledWait(const ScheduledWait&) = delete;  // linked by address while suspended
    ScheduledWait& operator=(const ScheduledWait&) = delete;
    virtual ~ScheduledWait() { UnlinkFlow(); }

    bool await_ready();
    template <typename Promise>
    bool await_suspend(std::coroutine_handle<Promise> handle) {
        return Suspend(handle, detail::FlowOf(handle));
    }
    void await_resume();

    /// What Due() answers for a wait tested in every frame.
    static constexpr double kEveryFrame = -std::numeric_limits<double>::infinity();
    /// What Due() answers for a wait that only a change can end (a condition, a flag).
    static constexpr double kOnChange = std::numeric_limits<double>::infinity();
    /// When a resting frame loop must run a frame for this wait, on the unscaled clock
    /// (Time::UnscaledElapsed()): a time for a wait that ends by the clock, kEveryFrame for one
    /// that must be polled every frame (the default: a wait that does not say is never slept
    /// through), kOnChange for one tested whenever a frame runs for another reason: input, or a
    /// frame after one in which something happened.
    virtual double Due() const { return kEveryFrame; }

protected:
    /// A quiet wait asks for no frame when it resumes (others do: the flow may change what a
    /// condition watches); for flows that only look at something once a frame.
    void SetQuiet() { _quiet = true; }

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
    friend class detail::FlowLink;
    bool Suspend(std::coroutine_handle<> handle, detail::FlowLink* flow);
    void UnlinkFlow();
    void Resume();
    void OnCanceled();

    CancellationToken _token;
    CancellationRegistration _registration;
    std::coroutine_handle<> _handle;
    std::exception_ptr _error;
    detail::FlowLink* _flow = nullptr;
    int64_t _frame = 0;
    bool _canceled = false;
    bool _quiet = false;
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
    /// tween). A wait is first tested in a frame after the one it began in. Calling it from
    /// inside itself is a programming error (release builds ignore the call with a warning).
    void Update();
    /// Resumes the waits for the end of the frame; not from inside itself either.
    void EndOfFrame();

    /// Waits currently suspended in the update and end-of-frame phases.
    size_t PendingWaits() const;
    /// The earliest Due() of the waits in the update and end-of-frame phases, on the unscaled
    /// clock: kEveryFrame when one of them needs the next frame, kOnChange when none has a time.
    double NextDue() const;
    /// Fire-and-forget tasks still running.
    size_t ForgottenTasks() const { return _forgotten.Size(); }

    /// Destroys every fire-and-forget task still running and drops every other wait (its task
    /// then never resumes). For tests and the end of a run, between frames: calling it from a
    /// flow that Update or EndOfFrame resumed is a programming error (release builds refuse it
    /// with an error line and carry on).
    void Reset();

    /// The token a forgotten flow without an owner is bound to: the scene layer installs one
    /// that reads its active scene's UnloadToken. Without one, such flows are bound to nothing.
    using ForgetScope = CancellationToken (*)();
    static void SetForgetScope(ForgetScope scope);
    static CancellationToken CurrentForgetScope();

private:
    friend struct detail::SchedulerAccess;

    WaitList _update;
    WaitList _endOfFrame;
    WaitList _forgotten;
    bool _inUpdate = false;
    bool _inEndOfFrame = false;
};

}  // namespace cascade
