#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace cascade {

/// What a wait throws when its cancellation token is cancelled: the flow bound to the token ends.
class OperationCanceled : public std::exception {
public:
    const char* what() const noexcept override { return "operation canceled"; }
};

namespace detail {
struct CancellationState {
    struct Entry {
        uint64_t id = 0;  // 0: a free slot
        std::function<void()> callback;
    };
    bool canceled = false;
    uint64_t nextId = 0;
    // Slots reused through a free list, so a wait registering and leaving every frame costs
    // nothing however many others wait on the same token. Ids give the registration order.
    std::vector<Entry> entries;
    std::vector<uint32_t> freeSlots;
};
/// Cancels `state` once: every registered callback runs, in registration order.
void Cancel(std::shared_ptr<CancellationState> state);
}  // namespace detail

/// Keeps a callback registered on a token while it lives. After the destructor (or Unregister)
/// returns, the callback never runs.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(CancellationRegistration&& other) noexcept;
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;  // one owner ends the link
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Unregister(); }

    void Unregister();
    /// Still waiting for a cancellation that has not come.
    bool Registered() const;

private:
    friend class CancellationToken;
    CancellationRegistration(std::weak_ptr<detail::CancellationState> state, uint32_t slot, uint64_t id)
        : _state(std::move(state)), _slot(slot), _id(id) {}

    std::weak_ptr<detail::CancellationState> _state;
    uint32_t _slot = 0;
    uint64_t _id = 0;
};

/// A copyable view of a cancellation source. A default token is never cancelled.
class CancellationToken {
public:
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const { return _state && _state->canceled; }
    /// False for the default token, which nothing can cancel.
    bool CanBeCanceled() const { return _state != nullptr; }
    /// Throws OperationCanceled when cancellation was requested.
    void ThrowIfCancellationRequested() const;

    /// Runs `callback` when the token is cancelled: at once (before returning) if it already is.
    /// Callbacks run in registration order, on the thread that calls Cancel().
    [[nodiscard]] CancellationRegistration Register(std::function<void()> callback) const;

    bool operator==(const CancellationToken& other) const { return _state == other._state; }

private:
    friend class CancellationTokenSource;
    friend class LazyCancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : _state(std::move(state)) {}

    std::shared_ptr<detail::CancellationState> _state;
};

/// Requests cancellation of every token taken from it. Destroying the source does not cancel.
class CancellationTokenSource {
public:
    CancellationTokenSource() : _state(std::make_shared<detail::CancellationState>()) {}
    CancellationTokenSource(CancellationTokenSource&&) noexcept = default;
    CancellationTokenSource& operator=(CancellationTokenSource&&) noexcept = default;
    CancellationTokenSource(const CancellationTokenSource&) = delete;  // one owner decides to cancel
    CancellationTokenSource& operator=(const CancellationTokenSource&) = delete;

    CancellationToken Token() const { return CancellationToken(_state); }
    bool IsCancellationRequested() const { return _state && _state->canceled; }
    /// Cancels once; later calls do nothing. Every registered callback runs before it returns,
    /// so the waits bound to the token have ended (with OperationCanceled) by then. If callbacks
    /// throw, the rest still run and the first error is rethrown at the end.
    void Cancel();

private:
    std::shared_ptr<detail::CancellationState> _state;
};

/// A source for owners that most often hand out no token (scene objects, components): its state
/// is made when a token is first asked for, and a token asked for after Cancel() shares one
/// cancelled state, so neither case allocates per owner.
class LazyCancellationSource {
public:
    LazyCancellationSource() = default;
    LazyCancellationSource(const LazyCancellationSource&) = delete;  // one owner decides to cancel
    LazyCancellationSource& operator=(const LazyCancellationSource&) = delete;

    CancellationToken Token() const;
    bool IsCancellationRequested() const { return _canceled; }
    /// As CancellationTokenSource::Cancel.
    void Cancel();

private:
    mutable std::shared_ptr<detail::CancellationState> _state;
    bool _canceled = false;
};

}  // namespace cascade
