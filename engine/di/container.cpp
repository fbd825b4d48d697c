/*
 * Keeps single instances in slots, maps type keys onto those slots, and creates a missing instance
 * when a lookup or Start reaches it. A lookup goes from key to slot to Resolve, then through the
 * key's cast, and passes to the parent only when the type has no key here. Bindings have to be
 * made before Start, which closes the list; lookups work before it too.
 */
#include "engine/di/container.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"

namespace cascade {
namespace {
Container* gApplication = nullptr;
}  // namespace

Container::Container(std::string name, const Container* parent, Scene* scene)
    : _name(std::move(name)), _parent(parent), _scene(scene) {}

Container::~Container() {
    while (!_created.empty()) _created.pop_back();
    while (!_slots.empty()) _slots.pop_back();  // owned given instances, newest first
    if (gApplication == this) gApplication = nullptr;
}

Container* Container::Application() {
    return gApplication;
}

void Container::SetApplication(Container* container) {
    gApplication = container;
}

size_t Container::NewSlot(std::string typeName, void* instance, std::shared_ptr<void> owner,
                          std::function<std::shared_ptr<void>(const Services&, void*&)> create) {
    if (_started) throw BindingError(typeName + " is bound in " + _name + " after it started");
    Slot slot;
    slot.typeName = std::move(typeName);
    slot.instance = instance;
    slot.owner = std::move(owner);
    slot.create = std::move(create);
    _slots.push_back(std::move(slot));
    return _slots.size() - 1;
}

void Container::AddKey(std::type_index type, const std::string& typeName, size_t slot,
                       std::function<void*(void*)> cast) {
    if (_keys.contains(type)) throw BindingError(typeName + " is bound twice in " + _name);
    _keys.emplace(type, Key{slot, std::move(cast)});
}

void* Container::Resolve(size_t index) const {
    Slot& slot = _slots[index];
    if (slot.instance) return slot.instance;
    if (slot.creating)
        throw BindingError(slot.typeName + " needs itself to be created (circular dependency) in " + _name);
    slot.creating = true;
    void* instance = nullptr;
    std::shared_ptr<void> owner;
    try {
        // The factory gets the container that holds the slot, so a service created in a parent
        // does not look up its collaborators in the child that asked.
        owner = slot.create(*this, instance);
    } catch (...) {
        // Clearing the mark lets a later request try again instead of reporting a false cycle.
        _slots[index].creating = false;
        throw;
    }
    // The factory may have created others and grown the list: look the slot up again.
    Slot& created = _slots[index];
    created.creating = false;
    created.instance = instance;
    _created.push_back(std::move(owner));
    return instance;
}

void* Container::FindService(std::type_index type) const {
    // The cast turns the stored void* of the bound type into the requested base, whose address can
    // differ.
    if (auto it = _keys.find(type); it != _keys.end()) return it->second.cast(Resolve(it->second.slot));
    return _parent ? _parent->FindService(type) : nullptr;
}

void Container::Start() {
    if (_started) throw BindingError(_name + " is started twice");
    _started = true;
    for (size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].eager) Resolve(i);
    // A second pass, so initialisers run after the eager creation; Resolve also creates a lazy
    // instance that has an initialiser.
    for (size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].initialize) _slots[i].initialize(Resolve(i));
}

BuildContext Container::Context(Scene& scene) const {
    return BuildContext(scene, this);
}

GameObject& Container::Instantiate(const Template& source, Transform* parent) const {
    Scene* scene = parent ? &parent->GetGameObject().GetScene() : _scene;
    if (!scene)
        throw std::logic_error("cannot instantiate " + source.Name() + " from " + _name +
                               ": no parent and no scene of its own");
    return Instantiate(source, *scene, parent);
}

GameObject& Container::Instantiate(const Template& source, Scene& scene, Transform* parent) const {
    return cascade::Instantiate(source, Context(scene), parent);
}

}  // namespace cascade
