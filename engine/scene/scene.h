#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/async/cancellation.h"
#include "engine/scene/game_object.h"
#include "engine/scene/services.h"

namespace cascade {

class Construction;

/// Owns every scene object and runs their components' callbacks in the frame loop's phases.
/// The newest Scene is the active one: GameObject::Create puts objects there when it has no
/// parent. A SceneManager decides otherwise for the scenes it loads: they become active when they
/// activate. Instantiate is always told its scene.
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
    /// Components enabled since the last RunStarts: the next frame must run for their Start.
    bool HasPendingStarts() const { return !_pendingStart.empty(); }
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
    /// Every live component of type T, in the order they were added. For tools and tests: game
    /// code is handed its collaborators (services through Inject or the constructor, components
    /// through a Ref<T> its builder sets) instead of searching for them.
    template <typename T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : _components)
            if (c && !c->Destroyed() && (includeInactive || c->IsActiveAndEnabled()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;
    friend class Transform;
    friend class Construction;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);

    enum class Phase { None, Update, LateUpdate, FixedUpdate };
    template <typename F>
    void ForEachRunning(Phase phase, F&& call);
    /// Takes components out of _components; while a pass walks it they become holes instead.
    template <typename P>
    void RemoveComponents(P&& remove);
    /// Destroy()ed objects and everything under them, and destroyed components, in callback order.
    std::vector<Component*> DueForDestruction();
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
    Construction* _construction = nullptr;  // the innermost build under way in this scene
    // The pass over _components under way, if any, and how far it got.
    Phase _walkPhase = Phase::None;
    size_t _walkIndex = 0;
    bool _holes = false;
    // Components that arrived from another scene's pass of this phase after it had called them.
    Phase _visitedPhase = Phase::None;
    std::vector<Component*> _visited;
    bool _loading = false;
};

/// One build under way in a scene: Instantiate's, or a scene build step's. Objects created in the
/// scene while it runs are under construction: their components neither wake nor run. Finish
/// injects the services into their components in hierarchy order, then wakes them (Awake,
/// OnEnable) unless an outer build of the scene is still under way, which then takes them over.
/// A build left unfinished (its builder threw) removes its objects without any callback.
class Construction {
public:
    explicit Construction(Scene& scene);
    ~Construction();
    Construction(const Construction&) = delete;
    Construction& operator=(const Construction&) = delete;

    /// Injects and wakes what the build made. A missing service throws MissingService naming
    /// the component that asked; the build is then left unfinished.
    void Finish(const Services& services);

private:
    friend class Scene;
    /// The objects whose parent is not part of the build, in creation order.
    std::vector<GameObject*> Roots() const;
    void Discard();

    Scene& _scene;
    Construction* _outer;
    std::vector<GameObject*> _objects;  // created while the build ran, in creation order
    bool _finished = false;
};

}  // namespace cascade
