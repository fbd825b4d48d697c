/*
 * Stores a callable of unknown type in a fixed buffer, next to a pointer to a table of functions
 * that know how to call, move and destroy it. The constructor picks the table for the callable's
 * type and place, and later operations go through it. A null table pointer means empty, so it must
 * be cleared whenever the content is destroyed or moved away.
 */
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace cascade {

template <typename Signature, size_t Capacity = 32>
class SmallFunction;

/// A move-only callable that keeps callables of up to `Capacity` bytes (a few pointers or
/// values) inside itself, so tween callbacks and accessors need no allocation. Larger ones go
/// to the heap.
template <typename R, typename... Args, size_t Capacity>
class SmallFunction<R(Args...), Capacity> {
public:
    SmallFunction() = default;
    SmallFunction(std::nullptr_t) {}
    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, SmallFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) SmallFunction(F&& f) {
        using Fn = std::decay_t<F>;
        // A null function or member pointer leaves the object empty, so the bool test reports it.
        if constexpr (std::is_pointer_v<Fn> || std::is_member_pointer_v<Fn>) {
            if (!f) return;
        }
        if constexpr (kInline<Fn>) {
            ::new (static_cast<void*>(_storage)) Fn(std::forward<F>(f));
            _ops = &kInlineOps<Fn>;
        } else {
            *reinterpret_cast<Fn**>(_storage) = new Fn(std::forward<F>(f));
            _ops = &kHeapOps<Fn>;
        }
    }
    SmallFunction(SmallFunction&& other) noexcept { MoveFrom(other); }
    SmallFunction& operator=(SmallFunction&& other) noexcept {
        // Reset would destroy the very callable to be moved if both sides were the same object.
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    SmallFunction(const SmallFunction&) = delete;  // may own a move-only callable
    SmallFunction& operator=(const SmallFunction&) = delete;
    ~SmallFunction() { Reset(); }

    explicit operator bool() const { return _ops != nullptr; }
    // Needs a callable inside: an empty object has no table to call through, so test bool first.
    R operator()(Args... args) { return _ops->call(_storage, std::forward<Args>(args)...); }
    void Reset() {
        if (_ops) _ops->destroy(_storage);
        _ops = nullptr;
    }

private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*move)(void* from, void* to);
        void (*destroy)(void*);
    };

    // The move must not throw because SmallFunction's own move is noexcept. With the default
    // capacity, a lambda holding four 8-byte pointers just fits; a fifth sends it to the heap.
    template <typename Fn>
    static constexpr bool kInline =
        sizeof(Fn) <= Capacity &&
        alignof(Fn) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<Fn>;

    template <typename Fn>
    static constexpr Ops kInlineOps = {
        [](void* s, Args&&... args) -> R { return (*static_cast<Fn*>(s))(std::forward<Args>(args)...); },
        [](void* from, void* to) {
            ::new (to) Fn(std::move(*static_cast<Fn*>(from)));
            // The source is destroyed as part of the move, so MoveFrom must empty it or its
            // destructor would run twice.
            static_cast<Fn*>(from)->~Fn();
        },
        [](void* s) { static_cast<Fn*>(s)->~Fn(); },
    };
    // The buffer holds just a pointer here, so a move hands over ownership by copying it, and the
    // callable stays put.
    template <typename Fn>
    static constexpr Ops kHeapOps = {
        [](void* s, Args&&... args) -> R { return (**static_cast<Fn**>(s))(std::forward<Args>(args)...); },
        [](void* from, void* to) { *static_cast<Fn**>(to) = *static_cast<Fn**>(from); },
        [](void* s) { delete *static_cast<Fn**>(s); },
    };

    // Expects this object to be empty, as it overwrites the buffer without destroying what is
    // there.
    void MoveFrom(SmallFunction& other) {
        if (!other._ops) return;
        other._ops->move(other._storage, _storage);
        _ops = std::exchange(other._ops, nullptr);
    }

    alignas(std::max_align_t) unsigned char _storage[Capacity];
    const Ops* _ops = nullptr;
};

}  // namespace cascade
