#include "engine/async/cancellation.h"

#include <algorithm>
#include <utility>

namespace cascade {

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : _state(std::move(other._state)), _id(std::exchange(other._id, 0)) {
    other._state.reset();
}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        Unregister();
        _state = std::move(other._state);
        other._state.reset();
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

void CancellationRegistration::Unregister() {
    if (auto state = _state.lock()) {
        auto& entries = state->entries;
        auto it = std::find_if(entries.begin(), entries.end(), [this](const auto& e) { return e.id == _id; });
        if (it != entries.end()) entries.erase(it);
    }
    _state.reset();
    _id = 0;
}

bool CancellationRegistration::Registered() const {
    auto state = _state.lock();
    if (!state) return false;
    return std::any_of(state->entries.begin(), state->entries.end(),
                       [this](const auto& e) { return e.id == _id; });
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceled();
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!_state || !callback) return {};
    if (_state->canceled) {
        callback();
        return {};
    }
    uint64_t id = ++_state->nextId;
    _state->entries.push_back({id, std::move(callback)});
    return CancellationRegistration(_state, id);
}

void CancellationTokenSource::Cancel() {
    // Held locally: a callback may destroy this source.
    std::shared_ptr<detail::CancellationState> state = _state;
    if (!state || state->canceled) return;
    state->canceled = true;
    std::exception_ptr firstError;
    // Each entry leaves the list before it runs, so a registration destroyed during its own
    // callback (or another's) finds nothing to remove and nothing runs twice.
    while (!state->entries.empty()) {
        std::function<void()> callback = std::move(state->entries.front().callback);
        state->entries.erase(state->entries.begin());
        try {
            callback();
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
}

}  // namespace cascade
