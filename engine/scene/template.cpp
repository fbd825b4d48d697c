#include "engine/scene/template.h"

#include <map>

#include "engine/scene/game_object.h"

namespace cascade {
namespace {
std::map<std::string, std::shared_ptr<Template>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<Template>, std::less<>> registry;
    return registry;
}
}  // namespace

GameObject& Instantiate(const Template& source, Transform* parent) {
    GameObject& object = GameObject::Create(source.Name(), parent);
    object.SetActive(false);
    source.Build(object);
    object.SetActive(source.ActiveOnInstantiate());
    return object;
}

GameObject& Instantiate(const Template& source, Vec3 position, Quat rotation, Transform* parent) {
    GameObject& object = GameObject::Create(source.Name(), parent);
    object.SetActive(false);
    source.Build(object);
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetRotation(rotation);
    object.SetActive(source.ActiveOnInstantiate());
    return object;
}

void Resources::Register(const std::string& path, std::shared_ptr<Template> source) { Registry()[path] = std::move(source); }
void Resources::Unregister(const std::string& path) { Registry().erase(path); }
void Resources::Clear() { Registry().clear(); }

std::shared_ptr<Template> Resources::Load(const std::string& path) {
    auto it = Registry().find(path);
    return it == Registry().end() ? nullptr : it->second;
}

}  // namespace cascade
