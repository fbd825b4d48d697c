#pragma once

#include "engine/core/lifetime.h"

namespace cascade {

/// A weak reference to a scene object or component: Get() is nullptr once it has been destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _target(target), _watch(target ? target->Watch() : LifetimeWatch{}) {}
    Ref(T& target) : Ref(&target) {}

    T* Get() const { return _watch.Alive() ? _target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }

private:
    T* _target = nullptr;
    LifetimeWatch _watch;
};

}  // namespace cascade
