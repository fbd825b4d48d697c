#pragma once

// Async flows as C++20 coroutines driven by the frame loop.
//
//   Task<> ShowBoard(Transform& platform, CancellationToken ct) {
//       co_await Delay(0.5f, ct);                                 // scaled game time
//       co_await TweenPosition(platform, Vec3::Zero(), 0.4f);     // a tween's end
//       co_await WaitUntil(_ready, ct);                           // a bool, tested once per frame
//   }
//   ShowBoard(platform, ct).Forget();                             // fire and forget
//
// A Task starts at once: its body runs inside the call until it first suspends. It owns its
// coroutine frame (destroying an unfinished Task destroys the flow), is awaited once, and hands
// its error to the awaiter. Forget() lets it run on its own; an error it ends with goes to
// UnobservedErrors. Waits resume in TaskScheduler::Main().Update(), the update phase of the
// frame loop; cancelling a wait's token resumes it at once with OperationCanceled.
//
// Writing a flow safely (g++ 12 and coroutines in general):
//  - Take parameters by value. A reference parameter dangles after the first suspension unless
//    the caller guarantees the object outlives the flow (scene objects: bind the flow to
//    TaskScheduler::Main().LifetimeToken(object.Watch()) so it ends when the object goes).
//  - Inside a co_await expression, pass only plain values, strings, tokens, handles, named
//    locals and lambdas capturing by reference ([&], [this]). A lambda that copies a
//    non-trivial value ([name], [=] with strings or shared pointers) or a braced aggregate
//    (`Part{name, 2}`) written inside the co_await is destroyed twice by g++ 12: bind it to a
//    named local first, then co_await. WaitUntil refuses such a lambda at compile time and takes
//    a named one by reference; tween callbacks written inside a co_await need the same care.
//  - A braced list inside a co_await call does not compile: build the vector in a local
//    (`std::vector<Task<>> parts; ...; co_await WhenAll(std::move(parts));`) or use the
//    variadic WhenAll(a, b, c).
//  - Do not write a coroutine lambda that captures and is called at once
//    (`[x]() -> Task<> { ... }()`): the closure dies at the end of the statement while the flow
//    still uses its captures. Use a function or a member function with by-value parameters.
//  - Awaiting a task that has already finished does not suspend, so a loop over many finished
//    tasks cannot grow the stack.
//  - A flow holding `this` must end before the object does: bind it to the object's token, or
//    keep the Task as a member (destroying the member destroys the flow). A flow must not
//    destroy or reassign the Task that holds it while it runs.
//  - Other modules can add waits by deriving from ScheduledWait (task_scheduler.h).

#include <cassert>
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/async/cancellation.h"
#include "engine/async/task_scheduler.h"

namespace cascade {

/// The one place where errors of flows nobody awaits end up: a forgotten task that fails, or a
/// failed task destroyed without being awaited. The default handler logs the error with
/// Log::Error; a cancellation is not an error and is only logged at debug level.
class UnobservedErrors {
public:
    using Handler = std::function<void(std::exception_ptr)>;
    /// Installs a handler and returns the previous one; an empty handler restores the default.
    static Handler SetHandler(Handler handler);
    static void Report(std::exception_ptr error) noexcept;
    /// The default handler.
    static void LogError(std::exception_ptr error);
};

template <typename T = void>
class Task;

namespace detail {

class TaskPromiseBase;

/// The awaiter's side of the link between a suspended awaiter and the task it waits for, so
/// that whichever of the two goes first unhooks the other.
class TaskAwaitLink {
protected:
    friend class TaskPromiseBase;
    TaskPromiseBase* _awaited = nullptr;
};

class TaskPromiseBase {
public:
    TaskPromiseBase() = default;
    TaskPromiseBase(const TaskPromiseBase&) = delete;  // lives in its frame
    TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;
    ~TaskPromiseBase() {
        // Destroyed while someone waits: that flow stays suspended until its owner ends it.
        if (_awaiter) _awaiter->_awaited = nullptr;
    }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle) noexcept {
            TaskPromiseBase& promise = handle.promise();
            if (promise._continuation) return promise._continuation;
            if (promise._detached) {
                std::exception_ptr error = promise._error;
                handle.destroy();
                if (error) UnobservedErrors::Report(error);
            }
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { _error = std::current_exception(); }

    std::coroutine_handle<> _continuation;
    TaskAwaitLink* _awaiter = nullptr;
    std::exception_ptr _error;
    ForgottenTaskNode _forgotten;
    bool _observed = false;
    bool _detached = false;
};

template <typename T>
class TaskPromise : public TaskPromiseBase {
public:
    Task<T> get_return_object() noexcept;
    void return_value(T value) { _value.emplace(std::move(value)); }
    std::optional<T> _value;
};

template <>
class TaskPromise<void> : public TaskPromiseBase {
public:
    Task<void> get_return_object() noexcept;
    void return_void() const noexcept {}
};

}  // namespace detail

/// An async flow that returns T. Move-only; see the top of this file.
template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    /// An empty task: a Task<> that is already complete.
    Task() = default;
    Task(Task&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Release();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;  // the frame has one owner
    Task& operator=(const Task&) = delete;
    ~Task() { Release(); }

    /// Finished, normally or with an error (an empty task counts as finished).
    bool IsCompleted() const { return !_handle || _handle.done(); }
    bool IsFaulted() const { return _handle && _handle.done() && _handle.promise()._error; }
    bool IsCanceled() const {
        if (!IsFaulted()) return false;
        try {
            std::rethrow_exception(_handle.promise()._error);
        } catch (const OperationCanceled&) {
            return true;
        } catch (...) {
            return false;
        }
    }

    /// The result of a finished task; rethrows its error. The task must be completed.
    decltype(auto) Result() {
        assert(IsCompleted() && "Result() of a task that is still running");
        return Awaiter<false>(_handle).await_resume();
    }

    /// Lets the flow run on its own; it destroys its frame when it ends. An error it ends with
    /// goes to UnobservedErrors.
    void Forget() && {
        if (!_handle) return;
        Handle handle = std::exchange(_handle, {});
        promise_type& promise = handle.promise();
        assert(!promise._continuation && "a task being awaited cannot be forgotten");
        if (handle.done()) {
            std::exception_ptr error = promise._observed ? nullptr : promise._error;
            handle.destroy();
            if (error) UnobservedErrors::Report(error);
            return;
        }
        promise._detached = true;
        promise._forgotten.handle = handle;
        TaskScheduler::Main().TrackForgotten(promise._forgotten);
    }

    template <bool MoveResult>
    class Awaiter : public detail::TaskAwaitLink {
    public:
        explicit Awaiter(Handle handle) noexcept : _handle(handle) {}
        Awaiter(const Awaiter&) = delete;  // the awaited task points at it while suspended
        Awaiter& operator=(const Awaiter&) = delete;
        // A flow destroyed while it waits must not be resumed by the task finishing later.
        ~Awaiter() { Unlink(); }

        bool await_ready() const noexcept { return !_handle || _handle.done(); }
        void await_suspend(std::coroutine_handle<> caller) noexcept {
            promise_type& promise = _handle.promise();
            assert(!promise._continuation && "a task is awaited once");
            promise._continuation = caller;
            promise._awaiter = this;
            _awaited = &promise;
        }
        decltype(auto) await_resume() {
            Unlink();
            if (!_handle) {
                if constexpr (std::is_void_v<T>)
                    return;
                else
                    throw std::logic_error("awaited an empty task");
            } else {
                promise_type& promise = _handle.promise();
                promise._observed = true;
                if (promise._error) std::rethrow_exception(promise._error);
                if constexpr (std::is_void_v<T>)
                    return;
                else if constexpr (MoveResult)
                    return T(std::move(*promise._value));
                else
                    return static_cast<T&>(*promise._value);
            }
        }

    private:
        void Unlink() noexcept {
            if (!_awaited) return;
            if (_awaited->_awaiter == this) {
                _awaited->_awaiter = nullptr;
                _awaited->_continuation = nullptr;
            }
            _awaited = nullptr;
        }
        Handle _handle;
    };

    /// Awaiting a named task leaves the result in it; awaiting a temporary moves it out.
    Awaiter<false> operator co_await() & noexcept { return Awaiter<false>(_handle); }
    Awaiter<true> operator co_await() && noexcept { return Awaiter<true>(_handle); }

private:
    friend class detail::TaskPromise<T>;
    explicit Task(Handle handle) : _handle(handle) {}

    void Release() {
        if (!_handle) return;
        Handle handle = std::exchange(_handle, {});
        promise_type& promise = handle.promise();
        std::exception_ptr error = handle.done() && !promise._observed ? promise._error : nullptr;
        handle.destroy();
        if (error) UnobservedErrors::Report(error);
    }

    Handle _handle;
};

namespace detail {
template <typename T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

template <typename T>
Task<> Discard(Task<T> task) {
    co_await std::move(task);
}
inline Task<> Discard(Task<> task) {
    return task;
}
}  // namespace detail

/// Completes when every task has completed. If any failed, the first failure in list order is
/// rethrown after all of them have ended, so none is left running unobserved.
Task<> WhenAll(std::vector<Task<>> tasks);

template <typename... Ts>
Task<> WhenAll(Task<Ts>... tasks) {
    std::vector<Task<>> list;
    list.reserve(sizeof...(Ts));
    (list.push_back(detail::Discard(std::move(tasks))), ...);
    return WhenAll(std::move(list));
}

}  // namespace cascade
