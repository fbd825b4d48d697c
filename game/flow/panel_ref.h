#pragma once

#include "engine/core/lifetime.h"
#include "engine/scene/component.h"

namespace cascade {

/// A panel held through its interface that may go at any time (its Hide(), its scene's end):
/// Get() answers nullptr from the moment the component behind it is destroyed. A panel that is
/// no component (a test's fake) counts as alive.
template <typename I>
class PanelRef {
public:
    PanelRef() = default;
    explicit PanelRef(I& panel) : _panel(&panel), _component(dynamic_cast<Component*>(&panel)) {
        _watch = _component ? _component->Watch() : LifetimeWatch::Forever();
    }

    I* Get() const {
        if (!_panel || !_watch.Alive()) return nullptr;
        if (_component && _component->Destroyed()) return nullptr;
        return _panel;
    }
    I* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = PanelRef(); }

private:
    I* _panel = nullptr;
    Component* _component = nullptr;
    LifetimeWatch _watch;
};

}  // namespace cascade
