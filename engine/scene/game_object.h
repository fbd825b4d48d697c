#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace cascade {

class Scene;
class GameObject;
void Destroy(GameObject* object);
void Destroy(Component* component);

/// A named object in the scene: a transform, an active flag and the components it owns.
/// Objects are created by a Scene (or Instantiate) and owned by it; Destroy() removes them at the
/// end of the frame, children included.
class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;  // components and children point at this object
    GameObject& operator=(const GameObject&) = delete;

    /// Creates an object in the parent's scene, or without a parent in the active scene. With
    /// neither it is a programmer error: an assertion, or std::logic_error where those are off.
    /// Code that has a scene or a BuildContext uses Scene::CreateObject.
    static GameObject& Create(std::string name, Transform* parent = nullptr);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene& GetScene() const { return *_scene; }

    bool ActiveSelf() const { return _activeSelf; }
    /// Active, and every parent active too.
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    LifetimeWatch Watch() const { return _lifetime.Watch(); }
    /// Cancelled inside Destroy() of this object or a parent, before the removal at the end of
    /// the frame; see Component::DestroyToken.
    CancellationToken DestroyToken() const { return _destroy.Token(); }
    /// Destroy() was called on it or on a parent; it goes at the end of the frame.
    bool Destroyed() const { return _destroyed; }
    /// A build (Instantiate, a scene build step) is still making it: its components wait.
    bool UnderConstruction() const { return _building; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    /// The first component of type T on this object, or nullptr.
    template <typename T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (!c->_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (!c->_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// This object first, then its children depth first, in hierarchy order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Walk(includeInactive, [&](const GameObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Walk(includeInactive, [&](const GameObject& o) {
            for (T* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    /// This object first, then its parents.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &_transform; t; t = t->Parent())
            if (T* c = t->GetGameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class Construction;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);

    void Attach(std::unique_ptr<Component> component);
    void OnHierarchyActiveChanged(bool wasActive);
    void RefreshComponents();
    template <typename F>
    bool Walk(bool includeInactive, F&& visit) const {
        if (!includeInactive && !ActiveInHierarchy()) return true;
        if (!visit(*this)) return false;
        for (Transform* child : _transform.Children())
            if (!child->GetGameObject().Walk(includeInactive, visit)) return false;
        return true;
    }

    Scene* _scene;
    std::string _name;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    Lifetime _lifetime;
    LazyCancellationSource _destroy;
    bool _activeSelf = true;
    bool _building = false;
    bool _destroyed = false;
};

/// Marks an object (with its children) or a component for destruction at the end of the frame,
/// and cancels their destroy tokens at once, so the flows bound to them have ended when it
/// returns. Does nothing for nullptr or for something already marked. What is in the object's
/// subtree when it is called goes at the frame's end even if it is moved out meanwhile; what is
/// created or moved under a doomed object before then goes with it.
void Destroy(GameObject* object);
void Destroy(Component* component);

}  // namespace cascade
