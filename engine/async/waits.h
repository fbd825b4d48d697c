#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/async/cancellation.h"
#include "engine/async/task_scheduler.h"

namespace cascade {

// Frame waits. Each is a plain object to co_await at once (`co_await Delay(0.5f, ct);`), or to
// keep in a named local and co_await later. Each takes an optional cancellation token: a token
// already cancelled throws OperationCanceled without suspending, and cancelling it during the
// wait resumes the flow at once with OperationCanceled. The owner a Task is bound to (task.h)
// ends its waits the same way, whatever token they were given. A wait never ends in the frame
// in which it began; the update phase of a later frame resumes it.

/// Resumes in the update phase of the next frame.
class NextFrameWait final : public ScheduledWait {
public:
    explicit NextFrameWait(const CancellationToken& token) : ScheduledWait(token) {}
};

/// Resumes in the update phase of the next frame that runs, as NextFrameWait does, but asks for
/// no frame: a resting loop sleeps through it, and resuming it keeps nobody awake. For a flow
/// that looks once a frame at what only input or other flows change (keys pressed, a count).
class AwakeFrameWait final : public ScheduledWait {
public:
    explicit AwakeFrameWait(const CancellationToken& token) : ScheduledWait(token) { SetQuiet(); }

    double Due() const override { return kOnChange; }
};

/// Resumes once `seconds` of game time have passed since the wait began, counted from
/// Time::Elapsed() (scaled: time scale 0 stops it, 2 halves it) or Time::UnscaledElapsed().
class DelayWait final : public ScheduledWait {
public:
    /// A negative or not-a-number time waits one frame.
    DelayWait(float seconds, bool unscaled, const CancellationToken& token)
        : ScheduledWait(token), _seconds(seconds > 0 ? seconds : 0), _unscaled(unscaled) {}

    /// When the delay is over on the unscaled clock; never while the time scale is 0.
    double Due() const override;

protected:
    void OnSuspend() override;
    bool Poll() override;

private:
    double Now() const;
    double _start = 0;
    float _seconds;
    bool _unscaled;
};

/// Resumes in the first update phase, after the frame in which the wait began, in which the
/// predicate returns true. The predicate is called once per frame; an error it throws ends the
/// wait with that error.
template <typename Predicate>
class ConditionWait final : public ScheduledWait {
public:
    ConditionWait(Predicate predicate, const CancellationToken& token)
        : ScheduledWait(token), _predicate(std::move(predicate)) {}

    double Due() const override { return kOnChange; }

protected:
    bool Poll() override { return static_cast<bool>(_predicate()); }

private:
    Predicate _predicate;
};

/// Resumes when the flag it watches reads true in an update phase after the wait began.
class FlagWait final : public ScheduledWait {
public:
    FlagWait(const bool& flag, const CancellationToken& token) : ScheduledWait(token), _flag(&flag) {}

    double Due() const override { return kOnChange; }

protected:
    bool Poll() override { return *_flag; }

private:
    const bool* _flag;
};

/// Resumes in the end-of-frame phase (after tweens), of this frame when the wait began before
/// that phase, else of the next frame.
class EndOfFrameWait final : public ScheduledWait {
public:
    explicit EndOfFrameWait(const CancellationToken& token) : ScheduledWait(token) {}

protected:
    void Enqueue(TaskScheduler& scheduler) override;
};

[[nodiscard]] inline NextFrameWait NextFrame(const CancellationToken& token = {}) {
    return NextFrameWait(token);
}
/// The next frame the loop runs while awake (AwakeFrameWait).
[[nodiscard]] inline AwakeFrameWait NextAwakeFrame(const CancellationToken& token = {}) {
    return AwakeFrameWait(token);
}
/// A delay in scaled game time.
[[nodiscard]] inline DelayWait Delay(float seconds, const CancellationToken& token = {}) {
    return DelayWait(seconds, false, token);
}
/// A delay in real time, unaffected by the time scale.
[[nodiscard]] inline DelayWait DelayRealtime(float seconds, const CancellationToken& token = {}) {
    return DelayWait(seconds, true, token);
}
/// Waits until `predicate()` is true, tested once per frame. Written inline, the condition must
/// capture by reference or only plain values ([&], [this], [count]); g++ 12 destroys a lambda
/// temporary inside co_await twice, so one that copies a string or a shared pointer is refused:
/// bind it to a named local and pass that, which the wait then uses by reference.
template <typename Predicate>
requires std::predicate<Predicate&> &&(!std::is_lvalue_reference_v<Predicate>)
    [[nodiscard]] ConditionWait<Predicate> WaitUntil(Predicate&& predicate,
                                                     const CancellationToken& token = {}) {
    static_assert(std::is_trivially_destructible_v<Predicate>,
                  "WaitUntil: this condition owns values that g++ 12 would destroy twice inside co_await; "
                  "bind the lambda to a named local and pass the local");
    return ConditionWait<Predicate>(std::move(predicate), token);
}
/// A named condition (a local of the flow, a member): used by reference, so it must outlive
/// the wait.
template <typename Predicate>
requires std::predicate<Predicate&>
[[nodiscard]] ConditionWait<std::reference_wrapper<Predicate>> WaitUntil(
    Predicate& predicate, const CancellationToken& token = {}) {
    return ConditionWait<std::reference_wrapper<Predicate>>(std::ref(predicate), token);
}
/// Waits until `flag` is true, tested once per frame. The flag must outlive the wait.
[[nodiscard]] inline FlagWait WaitUntil(const bool& flag, const CancellationToken& token = {}) {
    return FlagWait(flag, token);
}
void WaitUntil(bool&&, CancellationToken = {}) = delete;  // a temporary flag can never change
[[nodiscard]] inline EndOfFrameWait WaitForEndOfFrame(const CancellationToken& token = {}) {
    return EndOfFrameWait(token);
}

}  // namespace cascade
