#include "engine/scene/component.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {

Transform& Component::GetTransform() const {
    return _gameObject->GetTransform();
}

CancellationToken Component::DestroyToken() const {
    // Added to an object that is already going: it goes with it.
    if (_gameObject && _gameObject->Destroyed()) _destroy.Cancel();
    return _destroy.Token();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    Refresh();
}

void Component::Refresh() {
    GameObject& object = *_gameObject;
    // A build wakes its components once it is over; a loading scene when it activates.
    if (object._building || object._scene->_loading) return;
    bool objectActive = object.ActiveInHierarchy() && !object._destroyed;
    if (objectActive && !_awoken && !_destroyed) {
        _awoken = true;
        Awake();
        objectActive = object.ActiveInHierarchy() && !object._destroyed;  // Awake may change it
    }
    bool shouldRun = objectActive && _enabled && !_destroyed;
    if (shouldRun && !_enableCalled) {
        _enableCalled = true;
        OnEnable();
        if (!_started) object._scene->_pendingStart.push_back(this);
    } else if (!shouldRun && _enableCalled) {
        _enableCalled = false;
        OnDisable();
    }
}

}  // namespace cascade
