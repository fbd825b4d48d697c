#include "engine/scene/scene.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "engine/async/task_scheduler.h"
#include "engine/core/assert.h"
#include "engine/core/log.h"

namespace cascade {
namespace {
Scene* gActive = nullptr;
// Every live scene in creation order, so the active one falls back to a scene that still exists.
std::vector<Scene*>& LiveScenes() {
    static std::vector<Scene*> scenes;
    return scenes;
}
// A flow forgotten without an owner belongs to the scene active when it was forgotten.
CancellationToken ActiveSceneUnloadToken() {
    return gActive ? gActive->UnloadToken() : CancellationToken();
}
}  // namespace

Scene::Scene() {
    TaskScheduler::SetForgetScope(&ActiveSceneUnloadToken);
    LiveScenes().push_back(this);
    gActive = this;
}

Scene::~Scene() {
    // Flows bound to the scene end first, while the objects they use still exist.
    try {
        _unload.Cancel();
    } catch (const std::exception& e) {
        Log::Error("a flow failed while its scene was unloaded: ", e.what());
    } catch (...) {
        Log::Error("a flow failed while its scene was unloaded");
    }
    std::vector<GameObject*> roots = RootObjects();
    for (GameObject* root : roots) Destroy(root);
    DestroyPending();
    std::erase(LiveScenes(), this);
    if (gActive == this) gActive = LiveScenes().empty() ? nullptr : LiveScenes().back();
}

Scene* Scene::Active() {
    return gActive;
}

void Scene::SetActive(Scene* scene) {
    gActive = scene;
}

void Scene::Adopt(GameObject& root) {
    Scene* from = root._scene;
    if (from == this) return;
    std::unordered_set<GameObject*> moving;
    root.Walk(true, [&](const GameObject& o) {
        moving.insert(const_cast<GameObject*>(&o));
        return true;
    });
    for (auto& owned : from->_objects)
        if (moving.contains(owned.get())) _objects.push_back(std::move(owned));
    std::erase_if(from->_objects, [](const std::unique_ptr<GameObject>& o) { return !o; });
    for (GameObject* o : moving) o->_scene = this;
    auto moves = [&](Component* c) { return c && moving.contains(c->_gameObject); };
    // Components the source's pass has already called this phase skip it here.
    if (from->_walkPhase != Phase::None) {
        if (_visitedPhase != from->_walkPhase) _visited.clear();
        _visitedPhase = from->_walkPhase;
        for (size_t i = 0; i <= from->_walkIndex && i < from->_components.size(); ++i)
            if (moves(from->_components[i])) _visited.push_back(from->_components[i]);
    }
    for (Component* c : from->_components)
        if (moves(c)) _components.push_back(c);
    from->RemoveComponents(moves);
    auto take = [&](std::vector<Component*>& source, std::vector<Component*>& target) {
        for (Component* c : source)
            if (moves(c)) target.push_back(c);
        std::erase_if(source, moves);
    };
    take(from->_pendingStart, _pendingStart);
    take(from->_pendingComponents, _pendingComponents);
    for (GameObject* o : from->_pendingObjects)
        if (moving.contains(o)) _pendingObjects.push_back(o);
    std::erase_if(from->_pendingObjects, [&](GameObject* o) { return moving.contains(o); });
    // A doomed object keeps its doom wherever it goes.
    for (GameObject* o : moving)
        if (o->_destroyed) _pendingObjects.push_back(o);
    // Out of a loading scene into a running one: it runs from now on, like the rest of this scene.
    if (!_loading && !root._destroyed) root.RefreshComponents();
}

void Scene::Wake() {
    _loading = false;
    for (GameObject* root : RootObjects())
        if (root->_activeSelf && !root->_destroyed) root->RefreshComponents();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    _objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *_objects.back();
    if (_construction) {
        object._building = true;
        _construction->_objects.push_back(&object);
    }
    if (parent) object.GetTransform().SetParent(parent, false);
    return object;
}

void Scene::RunStarts() {
    // Components enabled by a Start run theirs in the next round, still before any Update.
    while (!_pendingStart.empty()) {
        std::vector<Component*> batch;
        batch.swap(_pendingStart);
        for (Component* c : batch) {
            // An earlier Start of the batch may have destroyed it or its object.
            if (c->_started || !c->_enableCalled || c->_destroyed || c->_gameObject->_destroyed) continue;
            c->_started = true;
            c->Start();
        }
    }
}

template <typename P>
void Scene::RemoveComponents(P&& remove) {
    if (_walkPhase == Phase::None) {
        std::erase_if(_components, [&](Component* c) { return !c || remove(c); });
        return;
    }
    for (Component*& c : _components)
        if (c && remove(c)) {
            c = nullptr;
            _holes = true;
        }
}

template <typename F>
void Scene::ForEachRunning(Phase phase, F&& call) {
    std::vector<Component*> visited;
    if (_visitedPhase == phase) visited.swap(_visited);
    _visited.clear();
    _visitedPhase = Phase::None;
    Phase outer = _walkPhase;
    size_t outerIndex = _walkIndex;
    _walkPhase = phase;
    struct End {
        Scene& scene;
        Phase outer;
        size_t outerIndex;
        ~End() {
            scene._walkPhase = outer;
            scene._walkIndex = outerIndex;
            if (outer == Phase::None && scene._holes) {
                std::erase(scene._components, nullptr);
                scene._holes = false;
            }
        }
    } end{*this, outer, outerIndex};
    // Index loop over the count at entry: components added during the pass wait for the next one.
    size_t count = _components.size();
    for (size_t i = 0; i < count && i < _components.size(); ++i) {
        _walkIndex = i;
        Component* c = _components[i];
        if (!c || !c->_started || !c->_enableCalled || c->_destroyed || c->_gameObject->_destroyed) continue;
        if (!visited.empty() && std::find(visited.begin(), visited.end(), c) != visited.end()) continue;
        call(*c);
    }
}

void Scene::Update() {
    ForEachRunning(Phase::Update, [](Component& c) { c.Update(); });
}
void Scene::LateUpdate() {
    ForEachRunning(Phase::LateUpdate, [](Component& c) { c.LateUpdate(); });
}
void Scene::FixedUpdate() {
    ForEachRunning(Phase::FixedUpdate, [](Component& c) { c.FixedUpdate(); });
}

std::vector<Component*> Scene::DueForDestruction() {
    // The doomed objects whose parent lives: Destroy() calls in order, then children moved out of
    // a doomed subtree.
    std::vector<GameObject*> roots;
    std::unordered_set<GameObject*> listed;
    auto addRoot = [&](GameObject* o) {
        if (o->_scene != this || !o->_destroyed) return;
        Transform* parent = o->_transform.Parent();
        if (parent && parent->_owner->_destroyed) return;
        if (listed.insert(o).second) roots.push_back(o);
    };
    for (GameObject* o : _pendingObjects) addRoot(o);
    for (auto& o : _objects) addRoot(o.get());

    std::vector<Component*> due;
    for (Component* c : _pendingComponents)
        if (c->_gameObject->_scene == this) due.push_back(c);
    for (GameObject* root : roots) {
        // Created or moved under a doomed object since: it goes too.
        std::vector<GameObject*> subtree;
        root->Walk(true, [&](const GameObject& o) {
            subtree.push_back(const_cast<GameObject*>(&o));
            return true;
        });
        for (GameObject* o : subtree) {
            if (!o->_destroyed) Destroy(o);
            for (auto& c : o->_components) due.push_back(c.get());
        }
    }
    return due;
}

void Scene::DestroyPending() {
    if (_pendingObjects.empty() && _pendingComponents.empty()) return;
    // Callbacks may destroy, create or move objects, so what is due is found again after each round.
    std::unordered_set<Component*> finished;
    for (;;) {
        std::vector<Component*> due = DueForDestruction();
        std::erase_if(due, [&](Component* c) { return finished.contains(c); });
        if (due.empty()) break;
        for (Component* c : due) c->_destroyed = true;
        for (Component* c : due) {
            if (!finished.insert(c).second) continue;
            c->Refresh();  // runs OnDisable when it was running
            if (c->_awoken) c->OnDestroy();
            c->_lifetime.End();
        }
    }

    std::vector<GameObject*> doomed;
    for (auto& o : _objects)
        if (o->_destroyed) doomed.push_back(o.get());
    auto isFinished = [&](Component* c) { return finished.contains(c); };
    RemoveComponents(isFinished);
    std::erase_if(_pendingStart, isFinished);
    std::erase_if(_visited, isFinished);
    for (Component* c : finished) {
        GameObject& owner = *c->_gameObject;
        if (owner._destroyed || owner._scene != this) continue;  // goes with its object
        std::erase_if(owner._components, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    for (GameObject* o : doomed) o->_lifetime.End();
    // Out of every child list, a living parent's included; their children are all doomed too.
    for (GameObject* o : doomed) o->_transform.DetachFromParent();
    std::unordered_set<GameObject*> doomedObjects(doomed.begin(), doomed.end());
    std::erase_if(_objects,
                  [&](const std::unique_ptr<GameObject>& o) { return doomedObjects.contains(o.get()); });
    _pendingObjects.clear();
    _pendingComponents.clear();
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& o : _objects)
        if (!o->GetTransform().Parent()) roots.push_back(o.get());
    return roots;
}

GameObject* Scene::Find(std::string_view name) const {
    for (GameObject* root : RootObjects()) {
        if (root->Name() == name) return root;
        if (Transform* t = root->GetTransform().Find(name)) return &t->GetGameObject();
    }
    return nullptr;
}

// ---- Construction ---------------------------------------------------------------------------

Construction::Construction(Scene& scene) : _scene(scene), _outer(scene._construction) {
    scene._construction = this;
}

Construction::~Construction() {
    if (!_finished) Discard();
}

std::vector<GameObject*> Construction::Roots() const {
    std::unordered_set<const GameObject*> built(_objects.begin(), _objects.end());
    std::vector<GameObject*> roots;
    for (GameObject* o : _objects) {
        Transform* parent = o->_transform.Parent();
        if (!parent || !built.contains(parent->_owner)) roots.push_back(o);
    }
    return roots;
}

void Construction::Finish(const Services& services) {
    CASCADE_ASSERT(_scene._construction == this, "builds of a scene finish in the reverse order they began");
    std::vector<GameObject*> roots = Roots();
    for (GameObject* root : roots) {
        std::vector<GameObject*> subtree;
        root->Walk(true, [&](const GameObject& o) {
            subtree.push_back(const_cast<GameObject*>(&o));
            return true;
        });
        for (GameObject* o : subtree) {
            std::vector<Component*> components;
            for (auto& c : o->_components) components.push_back(c.get());
            for (Component* c : components) {
                if (c->_injected || c->_awoken || c->_destroyed) continue;
                c->_injected = true;
                try {
                    c->Inject(services);
                } catch (const MissingService& e) {
                    if (!e.User().empty()) throw;
                    throw MissingService(e.Type(), e.Provider(),
                                         TypeName(typeid(*c)) + " on '" + o->Name() + "'");
                }
            }
        }
    }
    _finished = true;
    _scene._construction = _outer;
    if (_outer) {
        // Still part of the outer build, which wakes them with its own objects.
        _outer->_objects.insert(_outer->_objects.end(), _objects.begin(), _objects.end());
        return;
    }
    for (GameObject* o : _objects) o->_building = false;
    for (GameObject* root : roots)
        if (!root->_destroyed && !root->_scene->_loading) root->RefreshComponents();
}

void Construction::Discard() {
    _scene._construction = _outer;
    std::unordered_set<GameObject*> built(_objects.begin(), _objects.end());
    for (auto it = _objects.rbegin(); it != _objects.rend(); ++it) {
        GameObject* o = *it;
        Scene& scene = *o->_scene;  // a builder may have moved it to another scene
        auto ofObject = [o](Component* c) { return c && c->_gameObject == o; };
        scene.RemoveComponents(ofObject);
        std::erase_if(scene._pendingStart, ofObject);
        std::erase_if(scene._pendingComponents, ofObject);
        std::erase_if(scene._visited, ofObject);
        std::erase(scene._pendingObjects, o);
        // Objects that were there before the build are not the build's to remove.
        for (Transform* child : std::vector<Transform*>(o->_transform.Children()))
            if (!built.contains(child->_owner)) child->DetachFromParent();
        o->_transform.DetachFromParent();
        std::erase_if(scene._objects, [o](const std::unique_ptr<GameObject>& p) { return p.get() == o; });
    }
}

}  // namespace cascade
