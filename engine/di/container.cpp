/*
 * Keeps single instances in a list of slots, with type keys pointing into it, so several types can
 * share one instance. FindService maps a type to its slot, Resolve creates the instance if it is
 * missing, and the key's cast turns the stored pointer into the requested type; an unknown type
 * goes to the parent. Bindings come first, then Start, which closes the container to new ones.
 * While a factory or initialiser runs, _building attributes its lookups to its slot, and the
 * destructor orders its work by those records.
 */
#include "engine/di/container.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"

namespace cascade {
namespace {
Container* gApplication = nullptr;
}  // namespace

Container::Container(std::string name, const Container* parent, Scene* scene)
    : _name(std::move(name)), _parent(parent), _scene(scene) {}

class Container::BuildingScope {
public:
    BuildingScope(const Container& container, size_t slot) : _building(container._building) {
        _building.push_back(slot);
    }
    ~BuildingScope() { _building.pop_back(); }
    BuildingScope(const BuildingScope&) = delete;  // pops once
    BuildingScope& operator=(const BuildingScope&) = delete;

private:
    std::vector<size_t>& _building;
};

Container::~Container() {
    // Oldest first: the given instances it owns, then the created ones.
    std::vector<size_t> order;
    // Created instances have an owner too; they are left out here because _created lists them, and
    // in creation order.
    for (size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].owner && !_slots[i].create) order.push_back(i);
    order.insert(order.end(), _created.begin(), _created.end());
    auto usedByAnother = [&](size_t slot) {
        for (size_t other : order)
            if (other != slot && std::find(_slots[other].uses.begin(), _slots[other].uses.end(), slot) != _slots[other].uses.end())
                return true;
        return false;
    };
    while (!order.empty()) {
        // The newest that no remaining instance uses; when they all use each other, the newest.
        size_t pick = order.size() - 1;
        // With A created before B and A's initialiser having looked up B, B is newest but still
        // used, so A goes first and B next round.
        for (size_t k = order.size(); k-- > 0;)
            if (!usedByAnother(order[k])) {
                pick = k;
                break;
            }
        _slots[order[pick]].owner.reset();
        order.erase(order.begin() + std::ptrdiff_t(pick));
    }
    while (!_slots.empty()) _slots.pop_back();
    // Another container's destruction leaves the application pointer alone.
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
    // Recorded before the early return below, so a lookup of an existing instance counts as a use
    // too. Start resolves a slot inside its own scope; the comparison keeps it from listing
    // itself.
    if (!_building.empty() && _building.back() != index) {
        std::vector<size_t>& uses = _slots[_building.back()].uses;
        if (std::find(uses.begin(), uses.end(), index) == uses.end()) uses.push_back(index);
    }
    Slot& slot = _slots[index];
    if (slot.instance) return slot.instance;
    if (slot.creating)
        throw BindingError(slot.typeName + " needs itself to be created (circular dependency) in " + _name);
    slot.creating = true;
    void* instance = nullptr;
    std::shared_ptr<void> owner;
    try {
        BuildingScope building(*this, index);
        owner = slot.create(*this, instance);
    } catch (...) {
        // Cleared so that a later request runs the factory again instead of reporting a circular
        // dependency.
        _slots[index].creating = false;
        throw;
    }
    // The factory may have created others and grown the list: look the slot up again.
    Slot& created = _slots[index];
    created.creating = false;
    created.instance = instance;
    created.owner = std::move(owner);
    // Appended only after the factory returns, so whatever it had created stands earlier in the
    // list.
    _created.push_back(index);
    return instance;
}

void* Container::FindService(std::type_index type) const {
    // A service found through the parent is created with the parent as its Services, so it never
    // sees this container's bindings.
    if (auto it = _keys.find(type); it != _keys.end()) return it->second.cast(Resolve(it->second.slot));
    return _parent ? _parent->FindService(type) : nullptr;
}

void Container::Start() {
    if (_started) throw BindingError(_name + " is started twice");
    _started = true;
    for (size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].eager) Resolve(i);
    for (size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].initialize) {
            // Covers the initialiser as well as the creation, so services it looks up outlive this
            // instance.
            BuildingScope building(*this, i);
            _slots[i].initialize(Resolve(i));
        }
}

BuildContext Container::Context(Scene& scene) const {
    return BuildContext(scene, this);
}

GameObject& Container::Instantiate(const Template& source, Transform* parent) const {
    // A parent's scene wins over the container's own.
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
