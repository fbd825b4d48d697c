/*
 * Cancellation state is shared: tokens and sources hold it strongly, registrations only weakly, so
 * a registration that outlives them has nothing left to undo. Registering puts a callback in a
 * slot and returns a handle of slot and id; unregistering frees that slot for reuse. Cancelling
 * marks the state first, then runs the remaining callbacks on the calling thread. There is no
 * locking, so calls on one state must not overlap between threads.
 */
#include "engine/async/cancellation.h"

#include <algorithm>
#include <utility>

namespace cascade {

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : _state(std::move(other._state)), _slot(other._slot), _id(std::exchange(other._id, 0)) {
    other._state.reset();
}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        // Drops the callback held so far; overwriting the handle first would leave it registered
        // with nothing able to remove it.
        Unregister();
        _state = std::move(other._state);
        other._state.reset();
        _slot = other._slot;
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

void CancellationRegistration::Unregister() {
    if (auto state = _state.lock()) {
        // Once cancellation has reached this entry its id is 0, and after the run the list is
        // empty, so both tests are needed before touching the slot.
        if (_slot < state->entries.size() && state->entries[_slot].id == _id) {
            auto& entry = state->entries[_slot];
            entry.id = 0;
            entry.callback = nullptr;
            state->freeSlots.push_back(_slot);
        }
    }
    _state.reset();
    _id = 0;
}

bool CancellationRegistration::Registered() const {
    auto state = _state.lock();
    return state && _id != 0 && _slot < state->entries.size() && state->entries[_slot].id == _id;
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceled();
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!_state || !callback) return {};
    if (_state->canceled) {
        // Runs in the caller's stack, so what the callback throws leaves Register.
        callback();
        return {};
    }
    uint32_t slot;
    if (!_state->freeSlots.empty()) {
        slot = _state->freeSlots.back();
        _state->freeSlots.pop_back();
    } else {
        slot = uint32_t(_state->entries.size());
        _state->entries.emplace_back();
    }
    uint64_t id = ++_state->nextId;
    _state->entries[slot].id = id;
    _state->entries[slot].callback = std::move(callback);
    return CancellationRegistration(_state, slot, id);
}

void CancellationTokenSource::Cancel() {
    detail::Cancel(_state);  // a copy: a callback may destroy this source
}

CancellationToken LazyCancellationSource::Token() const {
    if (!_state) {
        if (_canceled) {
            // Sharing is harmless because a cancelled state takes no entries: Register runs the
            // callback instead.
            static const auto canceled = [] {
                auto state = std::make_shared<detail::CancellationState>();
                state->canceled = true;
                return state;
            }();
            return CancellationToken(canceled);
        }
        _state = std::make_shared<detail::CancellationState>();
    }
    return CancellationToken(_state);
}

void LazyCancellationSource::Cancel() {
    if (_canceled) return;
    _canceled = true;
    if (_state) detail::Cancel(_state);
}

void detail::Cancel(std::shared_ptr<CancellationState> state) {
    if (!state || state->canceled) return;
    // Set before any callback runs: a nested Cancel returns at once, and a nested Register adds no
    // entry, so the references into the vector below stay valid.
    state->canceled = true;
    std::vector<std::pair<uint64_t, uint32_t>> order;
    for (uint32_t slot = 0; slot < state->entries.size(); ++slot)
        if (state->entries[slot].id != 0) order.emplace_back(state->entries[slot].id, slot);
    // Slot order is not registration order. If ids 1 and 2 take slots 0 and 1, and id 1 leaves, id
    // 3 reuses slot 0; sorting by id still runs 2 before 3.
    std::sort(order.begin(), order.end());
    std::exception_ptr firstError;
    // Each entry is freed before it runs, so a registration destroyed during its own callback
    // (or another's) finds nothing to remove, and one unregistered meanwhile is skipped.
    for (auto [id, slot] : order) {
        auto& entry = state->entries[slot];
        if (entry.id != id) continue;
        std::function<void()> callback = std::move(entry.callback);
        entry.id = 0;
        entry.callback = nullptr;
        try {
            callback();
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    state->entries.clear();
    state->freeSlots.clear();
    if (firstError) std::rethrow_exception(firstError);
}

}  // namespace cascade
