#include "engine/scene/scene.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "engine/async/task_scheduler.h"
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
    auto moves = [&](Component* c) { return moving.contains(c->_gameObject); };
    auto take = [&](std::vector<Component*>& source, std::vector<Component*>& target) {
        for (Component* c : source)
            if (moves(c)) target.push_back(c);
        std::erase_if(source, moves);
    };
    take(from->_components, _components);
    take(from->_pendingStart, _pendingStart);
    take(from->_pendingComponents, _pendingComponents);
    for (GameObject* o : from->_pendingObjects)
        if (moving.contains(o)) _pendingObjects.push_back(o);
    std::erase_if(from->_pendingObjects, [&](GameObject* o) { return moving.contains(o); });
}

void Scene::Wake() {
    _loading = false;
    for (GameObject* root : RootObjects())
        if (root->_activeSelf && !root->_destroyed) root->RefreshComponents();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    _objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *_objects.back();
    if (parent) object.GetTransform().SetParent(parent, false);
    return object;
}

void Scene::RunStarts() {
    // Components enabled by a Start run theirs in the next round, still before any Update.
    while (!_pendingStart.empty()) {
        std::vector<Component*> batch;
        batch.swap(_pendingStart);
        for (Component* c : batch) {
            if (c->_started || !c->_enableCalled || c->_destroyed) continue;
            c->_started = true;
            c->Start();
        }
    }
}

template <typename F>
void Scene::ForEachRunning(F&& call) {
    // Index loop over the count at entry: components added during the pass wait for the next one.
    size_t count = _components.size();
    for (size_t i = 0; i < count && i < _components.size(); ++i) {
        Component* c = _components[i];
        if (c->_started && c->_enableCalled && !c->_destroyed && !c->_gameObject->_destroyed) call(*c);
    }
}

void Scene::Update() {
    ForEachRunning([](Component& c) { c.Update(); });
}
void Scene::LateUpdate() {
    ForEachRunning([](Component& c) { c.LateUpdate(); });
}
void Scene::FixedUpdate() {
    ForEachRunning([](Component& c) { c.FixedUpdate(); });
}

void Scene::DestroyPending() {
    // OnDestroy may destroy more; keep going until nothing is left.
    while (!_pendingObjects.empty() || !_pendingComponents.empty()) {
        std::vector<GameObject*> objects;
        std::vector<Component*> components;
        objects.swap(_pendingObjects);
        components.swap(_pendingComponents);
        DestroyNow(std::move(objects), std::move(components));
    }
}

void Scene::DestroyNow(std::vector<GameObject*> roots, std::vector<Component*> components) {
    std::vector<GameObject*> doomed;
    for (GameObject* root : roots)
        root->Walk(true, [&](const GameObject& o) {
            doomed.push_back(const_cast<GameObject*>(&o));
            return true;
        });
    std::unordered_set<Component*> doomedComponents(components.begin(), components.end());
    for (GameObject* o : doomed)
        for (auto& c : o->_components) {
            c->_destroyed = true;
            doomedComponents.insert(c.get());
        }

    // Callbacks first, while everything is still in place.
    auto finish = [](Component* c) {
        c->Refresh();  // runs OnDisable when it was running
        if (c->_awoken) c->OnDestroy();
        c->_lifetime.End();
    };
    for (Component* c : components) finish(c);
    for (GameObject* o : doomed)
        for (auto& c : o->_components)
            if (std::find(components.begin(), components.end(), c.get()) == components.end()) finish(c.get());
    for (GameObject* o : doomed) o->_lifetime.End();

    auto isDoomed = [&](Component* c) { return doomedComponents.contains(c); };
    std::erase_if(_components, isDoomed);
    std::erase_if(_pendingStart, isDoomed);
    for (Component* c : components) {
        auto& owned = c->_gameObject->_components;
        if (c->_gameObject->_destroyed) continue;  // goes with its object below
        std::erase_if(owned, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    std::unordered_set<GameObject*> doomedObjects(doomed.begin(), doomed.end());
    for (GameObject* root : roots) root->GetTransform().DetachFromParent();
    // Children of doomed objects are doomed too; nothing else points at them any more.
    std::erase_if(_objects,
                  [&](const std::unique_ptr<GameObject>& o) { return doomedObjects.contains(o.get()); });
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

}  // namespace cascade
