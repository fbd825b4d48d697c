#pragma once

#include <functional>
#include <utility>

namespace cascade {

/// Runs an action when a scope ends, however it ends (normally, by an early return, by an error
/// or a cancellation), unless Cancel() was called first.
class ExecuteAnyway {
public:
    explicit ExecuteAnyway(std::function<void()> action) : _action(std::move(action)) {}
    ~ExecuteAnyway() { Dispose(); }
    ExecuteAnyway(const ExecuteAnyway&) = delete;  // a copy would run the action a second time
    ExecuteAnyway& operator=(const ExecuteAnyway&) = delete;

    /// Forgets the action: nothing runs at the end of the scope.
    void Cancel() { _action = nullptr; }
    /// Runs the action if one is still stored; the destructor calls it too.
    void Dispose() {
        if (_action) _action();
    }

private:
    std::function<void()> _action;
};

}  // namespace cascade
