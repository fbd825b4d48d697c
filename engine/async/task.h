#pragma once

// Async flows as C++20 coroutines driven by the frame loop.
//
//   Task<> Board::Show(CancellationToken ct) {                    // a member of a Component
//       co_await Delay(0.5f, ct);                                 // scaled game time
//       co_await TweenPosition(_platform, Vec3::Zero(), 0.4f);    // a tween's end
//       co_await WaitUntil(_ready);                               // a bool, tested once per frame
//   }
//   Show(ct).Forget();                                            // fire and forget
//
// A Task starts at once: its body runs inside the call until it first suspends. It owns its
// coroutine frame (destroying an unfinished Task destroys the flow), is awaited once, and hands
// its error to the awaiter. Waits resume in TaskScheduler::Main().Update(), the update phase of
// the frame loop; cancelling a wait's token resumes it at once with OperationCanceled.
//
// How a flow ends besides running out:
//  - Bound to its owner. A coroutine whose first parameter has a DestroyToken() (the object of a
//    member coroutine of a Component or GameObject, or a free function's first argument) is bound
//    to it: when the owner is destroyed, inside that Destroy() call, the wait the flow is
//    suspended on resumes with OperationCanceled, and so does every later wait of the flow.
//    That reaches down through the tasks it awaits, so a helper it awaits ends with it. A token
//    passed to a wait still works beside the owner: whichever is cancelled first ends the wait.
//    Binding costs one registration on the owner's token, made when the flow starts.
//  - Forget() without an owner binds to the scope the scene layer installs, the active scene:
//    the flow ends when that scene unloads. Forget(token) binds to that token instead.
//  - Unbind() is the named way out: the flow outlives its owner and, forgotten, every scene
//    load. Only for flows that touch nothing of the owner once it may be gone.
//  - A flow that stays suspended on something else than a frame wait or a Task (an awaiter of
//    another kind) is not woken by its owner; its next wait throws.
//
// Compiler traps of g++ 12 and the rules that avoid them: docs/coroutines.md.

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/async/cancellation.h"
#include "engine/async/scheduler_detail.h"
#include "engine/async/task_scheduler.h"
#include "engine/core/assert.h"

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
    FlowLink* _caller = nullptr;  // the awaiting flow, when it is a Task
};

/// What a flow can be bound to: anything that hands out a token cancelled when it is destroyed.
template <typename Owner>
concept HasDestroyToken = requires(const Owner& owner) {
    { owner.DestroyToken() } -> std::same_as<CancellationToken>;
};

class TaskPromiseBase : public FlowLink {
public:
    TaskPromiseBase() = default;
    /// The coroutine's parameters: the first one, when it has a destroy token, owns the flow.
    template <typename Owner, typename... Rest>
    requires HasDestroyToken<Owner>
    explicit TaskPromiseBase(Owner& owner, Rest&...) {
        _owned = true;
        BindTo(owner.DestroyToken(), _owner);
    }
    TaskPromiseBase(const TaskPromiseBase&) = delete;  // lives in its frame
    TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;
    ~TaskPromiseBase() {
        // Destroyed while someone waits: that flow stays suspended until its owner ends it.
        if (_awaiter) {
            if (FlowLink* caller = _awaiter->_caller; caller && caller->_awaitedFlow == this)
                caller->_awaitedFlow = nullptr;
            _awaiter->_awaited = nullptr;
        }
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

private:
    template <typename T>
    friend class cascade::Task;

    std::coroutine_handle<> _continuation;
    TaskAwaitLink* _awaiter = nullptr;
    std::exception_ptr _error;
    ForgottenTaskNode _forgotten;
    bool _observed = false;
    bool _detached = false;
    bool _owned = false;  // bound to the destroy token of its first parameter
};

template <typename T>
class TaskPromise : public TaskPromiseBase {
public:
    using TaskPromiseBase::TaskPromiseBase;
    Task<T> get_return_object() noexcept;
    void return_value(T value) { _value.emplace(std::move(value)); }

private:
    friend class cascade::Task<T>;
    std::optional<T> _value;
};

template <>
class TaskPromise<void> : public TaskPromiseBase {
public:
    using TaskPromiseBase::TaskPromiseBase;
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
        CASCADE_ASSERT(IsCompleted(), "Result() of a task that is still running");
        return Awaiter<false>(_handle).await_resume();
    }

    /// Lets the flow run on its own; it destroys its frame when it ends. An error it ends with
    /// goes to UnobservedErrors. A flow with no owner (and not unbound) is bound to the active
    /// scene: it ends when that scene unloads.
    void Forget() && { Detach(nullptr); }
    /// Lets the flow run on its own, bound to `scope` as well as to its owner (a component's
    /// DestroyToken(), a level's token) instead of to the active scene.
    void Forget(const CancellationToken& scope) && { Detach(&scope); }

    /// Ends the flow's binding to its owner and keeps Forget() from binding it to a scene: the
    /// flow runs on after both are gone. Flows it starts on the same owner stay bound to it, and
    /// a flow already ended by its owner stays ended.
    Task& Unbind() & {
        if (_handle) {
            promise_type& promise = _handle.promise();
            promise._owner.Unregister();
            promise._scope.Unregister();
            promise._unbound = true;
        }
        return *this;
    }
    Task&& Unbind() && { return std::move(Unbind()); }

    template <bool MoveResult>
    class Awaiter : public detail::TaskAwaitLink {
    public:
        explicit Awaiter(Handle handle) noexcept : _handle(handle) {}
        Awaiter(const Awaiter&) = delete;  // the awaited task points at it while suspended
        Awaiter& operator=(const Awaiter&) = delete;
        // A flow destroyed while it waits must not be resumed by the task finishing later.
        ~Awaiter() { Unlink(); }

        bool await_ready() const noexcept { return !_handle; }
        // A finished task does not suspend its awaiter (returning false), so a loop over many
        // finished tasks does not grow the stack.
        template <typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> caller) noexcept {
            promise_type& promise = _handle.promise();
            _caller = detail::FlowOf(caller);
            // An awaiter already ended by its owner ends what it awaits too.
            if (_caller && _caller->Interrupted() && !_handle.done()) promise.Interrupt();
            if (_handle.done()) return false;
            CASCADE_ASSERT(!promise._continuation, "a task is awaited once");
            promise._continuation = caller;
            promise._awaiter = this;
            _awaited = &promise;
            if (_caller) _caller->_awaitedFlow = &promise;
            return true;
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
                if (_caller && _caller->Interrupted()) throw OperationCanceled();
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
            if (_caller && _caller->_awaitedFlow == _awaited) _caller->_awaitedFlow = nullptr;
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

    void Detach(const CancellationToken* scope) {
        if (!_handle) return;
        Handle handle = std::exchange(_handle, {});
        promise_type& promise = handle.promise();
        CASCADE_ASSERT(!promise._continuation, "a task being awaited cannot be forgotten");
        if (handle.done()) {
            std::exception_ptr error = promise._observed ? nullptr : promise._error;
            handle.destroy();
            if (error) UnobservedErrors::Report(error);
            return;
        }
        promise._detached = true;
        promise._forgotten.handle = handle;
        detail::SchedulerAccess::TrackForgotten(TaskScheduler::Main(), promise._forgotten);
        // Last: a scope already cancelled ends the flow now, and its frame with it.
        if (scope)
            promise.BindTo(*scope, promise._scope);
        else if (!promise._owned && !promise._unbound)
            promise.BindTo(TaskScheduler::CurrentForgetScope(), promise._scope);
    }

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
