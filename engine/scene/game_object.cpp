#include "engine/scene/game_object.h"

#include <exception>
#include <stdexcept>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {
// The flows bound to a destroy token end inside Cancel; an error thrown by any other callback
// on it must not stop the destruction.
void CancelDestroyToken(LazyCancellationSource& token) {
    try {
        token.Cancel();
    } catch (const std::exception& e) {
        Log::Error("a callback failed when its owner was destroyed: ", e.what());
    } catch (...) {
        Log::Error("a callback failed when its owner was destroyed");
    }
}
}  // namespace

GameObject::GameObject(Scene& scene, std::string name)
    : _scene(&scene), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Transform* parent) {
    Scene* scene = parent ? &parent->GetGameObject().GetScene() : Scene::Active();
    // An object outside every scene would never update nor be destroyed.
    CASCADE_ASSERT(scene, "GameObject::Create with no parent and no active scene");
    if (!scene) throw std::logic_error("GameObject::Create(\"" + name + "\"): no parent and no active scene");
    return scene->CreateObject(std::move(name), parent);
}

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = &_transform; t; t = t->Parent())
        if (!t->GetGameObject()._activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    bool wasActive = ActiveInHierarchy();
    _activeSelf = active;
    OnHierarchyActiveChanged(wasActive);
}

void GameObject::OnHierarchyActiveChanged(bool wasActive) {
    if (wasActive == ActiveInHierarchy()) return;
    RefreshComponents();
}

void GameObject::RefreshComponents() {
    // Snapshots: a callback may add components or children.
    std::vector<Component*> components;
    for (auto& c : _components) components.push_back(c.get());
    for (Component* c : components) c->Refresh();
    std::vector<Transform*> children = _transform.Children();
    for (Transform* child : children) {
        GameObject& o = child->GetGameObject();
        if (o._activeSelf) o.RefreshComponents();
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->_gameObject = this;
    _components.push_back(std::move(component));
    _scene->_components.push_back(c);
    c->Refresh();
}

void Destroy(GameObject* object) {
    if (!object || object->_destroyed) return;
    std::vector<GameObject*> subtree;
    object->Walk(true, [&](const GameObject& o) {
        subtree.push_back(const_cast<GameObject*>(&o));
        return true;
    });
    for (GameObject* o : subtree) o->_destroyed = true;
    object->_scene->_pendingObjects.push_back(object);
    // Marked first, so what the ending flows do sees the whole subtree as going. Snapshots: they
    // may add components.
    std::vector<Component*> components;
    for (GameObject* o : subtree)
        for (auto& c : o->_components) components.push_back(c.get());
    for (Component* c : components) CancelDestroyToken(c->_destroy);
    for (GameObject* o : subtree) CancelDestroyToken(o->_destroy);
}

void Destroy(Component* component) {
    if (!component || component->_destroyed) return;
    component->_destroyed = true;
    component->_gameObject->_scene->_pendingComponents.push_back(component);
    CancelDestroyToken(component->_destroy);
}

}  // namespace cascade
