#pragma once

#include "engine/async/cancellation.h"
#include "engine/core/lifetime.h"

namespace cascade {

class GameObject;
class Transform;
class Scene;
class Component;
void Destroy(GameObject* object);
class Services;
void Destroy(Component* component);

/// Behaviour attached to a scene object. The scene calls, in this order: Inject once if a build
/// made it; Awake once when the object is first live and active; OnEnable whenever it becomes
/// active and enabled; Start once before its first Update; Update and LateUpdate every frame and
/// FixedUpdate every fixed step while active and enabled; OnDisable when it stops being so;
/// OnDestroy once, at the end of the frame in which it was destroyed.
///
/// Whether Awake runs inside AddComponent depends only on the object, never on the caller: on a
/// live, active object it does (Awake and OnEnable before AddComponent returns); on an object a
/// build is making (Instantiate of a template, a scene's build steps) it never does: the build's
/// components are injected, then wake together in hierarchy order once the build is over, so
/// a builder may set fields and Refs after AddComponent and Awake sees them.
///
/// Wiring: services come through the constructor, or through Inject calling the component's own
/// Construct(...); other components through a Ref<T> that the builder sets. Scene searches
/// (Scene::FindComponents) are for tools and tests.
class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;  // owned by exactly one object
    Component& operator=(const Component&) = delete;

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// Enabled, on an object active in the hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const { return _enableCalled; }
    /// Watches this component's life: ends when it is destroyed (or its object is).
    LifetimeWatch Watch() const { return _lifetime.Watch(); }
    /// Cancelled inside Destroy() of this component or of its object or a parent, before the
    /// removal at the end of the frame: the flows bound to it (its member coroutines, see
    /// engine/async/task.h) end in that call. Already cancelled once it is destroyed.
    CancellationToken DestroyToken() const;
    bool Destroyed() const { return _destroyed; }

protected:
    /// Asks for services from what built it: `Construct(services.Get<Settings>())`. Runs after
    /// the whole build, before Awake; a missing service throws and the build leaves nothing.
    virtual void Inject(const Services& services) { (void)services; }
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    friend void Destroy(GameObject*);  // cancels the destroy tokens of the subtree
    friend class Construction;
    friend void Destroy(Component*);
    /// Brings the enable state in line with the object and the flag, calling the callbacks.
    void Refresh();

    GameObject* _gameObject = nullptr;
    Lifetime _lifetime;
    mutable LazyCancellationSource _destroy;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _injected = false;
    bool _enableCalled = false;
    bool _destroyed = false;  // Destroy() was called; the removal waits for the frame's end
};

}  // namespace cascade
