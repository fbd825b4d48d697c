#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace cascade {

template <typename... Args>
class Event;

/// Ends one subscription when it goes out of scope (or on Disconnect()). Movable, not copyable,
/// so a link has exactly one owner; a component keeps its connections as members, so they end
/// with it. Holds no allocation of its own.
class Connection {
public:
    Connection() = default;
    Connection(Connection&& o) noexcept
        : _state(std::move(o._state)),
          _id(std::exchange(o._id, 0)),
          _remove(std::exchange(o._remove, nullptr)),
          _contains(std::exchange(o._contains, nullptr)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            _state = std::move(o._state);
            _id = std::exchange(o._id, 0);
            _remove = std::exchange(o._remove, nullptr);
            _contains = std::exchange(o._contains, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;  // two owners would end the link twice
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    /// Removes the handler; does nothing when it is already gone or the event is.
    void Disconnect() {
        auto remove = std::exchange(_remove, nullptr);
        std::shared_ptr<void> state = std::exchange(_state, {}).lock();
        if (remove && state) remove(state.get(), _id);
        _id = 0;
        _contains = nullptr;
    }
    /// Linked to a handler of an event that still exists (a one-shot handler that ran is gone).
    bool Connected() const {
        std::shared_ptr<void> state = _state.lock();
        return state && _contains && _contains(state.get(), _id);
    }

private:
    template <typename... Args>
    friend class Event;
    using Remove = void (*)(void* state, uint64_t id);
    using Contains = bool (*)(const void* state, uint64_t id);
    Connection(std::weak_ptr<void> state, uint64_t id, Remove remove, Contains contains)
        : _state(std::move(state)), _id(id), _remove(remove), _contains(contains) {}

    std::weak_ptr<void> _state;
    uint64_t _id = 0;
    Remove _remove = nullptr;
    Contains _contains = nullptr;
};

/// A multicast callback raised synchronously in subscription order. A handler may subscribe or
/// unsubscribe any handler, itself included, while the event is raised: removed handlers are
/// skipped at once, handlers added during a raise are first called by the next raise.
///
/// Subscribe returns the Connection that keeps the handler; SubscribeForever is the named form
/// for a handler kept as long as the event (a program-wide listener that captures nothing that
/// may go).
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : _state(std::make_shared<State>()) {}
    Event(const Event&) = delete;  // subscribers hold links into this event's own list
    Event& operator=(const Event&) = delete;

    /// Adds a handler that is removed when the returned connection ends.
    [[nodiscard]] Connection Subscribe(Handler handler) { return Link(Add(std::move(handler))); }
    /// Adds a handler that is skipped from the moment `owner` is destroyed (a component or scene
    /// object: from inside its Destroy() call) and removed when the connection ends, which a
    /// member connection does when the owner goes at the end of that frame.
    template <typename Owner>
    requires requires(const Owner& owner) { owner.DestroyToken().IsCancellationRequested(); }
    [[nodiscard]] Connection Subscribe(const Owner& owner, Handler handler) {
        return Subscribe([token = owner.DestroyToken(), h = std::move(handler)](Args... args) {
            if (!token.IsCancellationRequested()) h(std::forward<Args>(args)...);
        });
    }
    /// Adds a handler that removes itself after its first call, or when the connection ends.
    [[nodiscard]] Connection SubscribeOnce(Handler handler) {
        uint64_t id = _state->nextId + 1;
        std::weak_ptr<State> weak = _state;
        Add([weak, id, h = std::move(handler)](Args... args) {
            // Raise runs a copy of this wrapper, so removing the entry first leaves `h` alive,
            // and a raise from inside the handler finds it gone.
            if (auto state = weak.lock()) Remove(*state, id);
            h(std::forward<Args>(args)...);
        });
        return Link(id);
    }
    /// Adds a handler for the event's whole life; only Clear() removes it.
    void SubscribeForever(Handler handler) { Add(std::move(handler)); }

    void Clear() {
        for (auto& h : _state->handlers) h.handler = nullptr;
        Compact(*_state);
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& h : _state->handlers) n += h.handler != nullptr;
        return n;
    }

    void Raise(Args... args) const {
        auto state = _state;  // a handler may destroy the owner of this event
        ++state->raising;
        size_t count = state->handlers.size();
        for (size_t i = 0; i < count && i < state->handlers.size(); ++i) {
            // Copy the handler: it may unsubscribe itself and be overwritten while it runs.
            if (Handler h = state->handlers[i].handler) h(args...);
        }
        --state->raising;
        Compact(*state);
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

private:
    struct Entry {
        uint64_t id;
        Handler handler;
    };
    struct State {
        std::vector<Entry> handlers;
        uint64_t nextId = 0;
        int raising = 0;
    };

    uint64_t Add(Handler handler) {
        uint64_t id = ++_state->nextId;
        _state->handlers.push_back({id, std::move(handler)});
        return id;
    }
    Connection Link(uint64_t id) {
        return Connection(std::weak_ptr<State>(_state), id, &RemoveLink, &HasLink);
    }
    static void RemoveLink(void* state, uint64_t id) { Remove(*static_cast<State*>(state), id); }
    static bool HasLink(const void* state, uint64_t id) {
        for (auto& h : static_cast<const State*>(state)->handlers)
            if (h.id == id) return h.handler != nullptr;
        return false;
    }
    static void Remove(State& state, uint64_t id) {
        for (auto& h : state.handlers)
            if (h.id == id) h.handler = nullptr;
        Compact(state);
    }
    static void Compact(State& state) {
        if (state.raising > 0) return;
        std::erase_if(state.handlers, [](const Entry& e) { return e.handler == nullptr; });
    }

    std::shared_ptr<State> _state;
};

}  // namespace cascade
