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
/// so a link has exactly one owner.
class Connection {
public:
    Connection() = default;
    Connection(std::function<void()> disconnect) : _disconnect(std::move(disconnect)) {}
    Connection(Connection&& o) noexcept : _disconnect(std::exchange(o._disconnect, nullptr)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            _disconnect = std::exchange(o._disconnect, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;  // two owners would end the link twice
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (auto d = std::exchange(_disconnect, nullptr)) d();
    }
    /// Keeps the subscription for the event's whole life.
    void Release() { _disconnect = nullptr; }
    bool Connected() const { return bool(_disconnect); }

private:
    std::function<void()> _disconnect;
};

/// A multicast callback raised synchronously in subscription order. A handler may subscribe or
/// unsubscribe any handler, itself included, while the event is raised: removed handlers are
/// skipped at once, handlers added during a raise are first called by the next raise.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Event() : _state(std::make_shared<State>()) {}
    Event(const Event&) = delete;  // subscribers hold links into this event's own list
    Event& operator=(const Event&) = delete;

    /// Adds a handler; the id removes it again.
    Id Subscribe(Handler handler) {
        Id id = ++_state->nextId;
        _state->handlers.push_back({id, std::move(handler)});
        return id;
    }
    /// Adds a handler that is removed when the returned connection ends.
    [[nodiscard]] Connection Connect(Handler handler) {
        Id id = Subscribe(std::move(handler));
        std::weak_ptr<State> weak = _state;
        return Connection([weak, id] {
            if (auto state = weak.lock()) Remove(*state, id);
        });
    }
    /// Adds a handler that removes itself after its first call.
    Id SubscribeOnce(Handler handler) {
        auto id = std::make_shared<Id>(0);
        *id = Subscribe([this, id, h = std::move(handler)](Args... args) {
            Unsubscribe(*id);
            h(std::forward<Args>(args)...);
        });
        return *id;
    }
    void Unsubscribe(Id id) { Remove(*_state, id); }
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
        Id id;
        Handler handler;
    };
    struct State {
        std::vector<Entry> handlers;
        Id nextId = 0;
        int raising = 0;
    };

    static void Remove(State& state, Id id) {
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
