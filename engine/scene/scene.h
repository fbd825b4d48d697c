#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/async/cancellation.h"
#include "engine/scene/game_object.h"

namespace cascade {

/// Owns every scene object and runs their components' callbacks in the frame loop's phases.
/// The newest Scene is the active one: GameObject::Create and Instantiate put objects there.
/// A SceneManager decides otherwise for the scenes it loads: they become active when they activate.
class Scene {
public:
    Scene();
    ~Scene();  // cancels UnloadToken, then destroys every object with OnDisable and OnDestroy
    Scene(const Scene&) = delete;  // objects point back at their scene
    Scene& operator=(const Scene&) = delete;

    static Scene* Active();

    GameObject& CreateObject(std::string name, Transform* parent = nullptr);

    /// Start for every component enabled since the last call, in the order they were enabled.
    void RunStarts();
    void Update();
    void LateUpdate();
    void FixedUpdate();
    /// Removes what was destroyed this frame; OnDisable and OnDestroy run here.
    void DestroyPending();

    std::vector<GameObject*> RootObjects() const;
    /// The first root-level or nested object with this name, depth first from the roots.
    GameObject* Find(std::string_view name) const;
    size_t ObjectCount() const { return _objects.size(); }
    /// Cancelled when the scene goes, before any of its objects is disabled or destroyed. A flow
    /// forgotten without an owner while this scene is active is bound to it.
    CancellationToken UnloadToken() const { return _unload.Token(); }
    /// Still being built by a SceneManager: its components wait, without Awake or OnEnable,
    /// until it activates.
    bool IsLoading() const { return _loading; }
    /// Every live component of type T, in the order they were added.
    template <typename T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : _components)
            if (!c->Destroyed() && (includeInactive || c->IsActiveAndEnabled()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;
    friend class Transform;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);

    template <typename F>
    void ForEachRunning(F&& call);
    void DestroyNow(std::vector<GameObject*> objects, std::vector<Component*> components);
    static void SetActive(Scene* scene);
    /// Takes `root` and its subtree over from the scene that holds them.
    void Adopt(GameObject& root);
    /// Ends loading: components run Awake and OnEnable, in hierarchy order from the roots.
    void Wake();

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _components;
    std::vector<Component*> _pendingStart;
    std::vector<GameObject*> _pendingObjects;
    std::vector<Component*> _pendingComponents;
    CancellationTokenSource _unload;
    bool _loading = false;
};

}  // namespace cascade
