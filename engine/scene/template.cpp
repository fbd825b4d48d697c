/*
 * Turns templates into scene objects and keeps a process-wide table of templates by path. Both
 * Instantiate overloads go through Make, which wraps creation, building and placement in one
 * Construction and finishes it last.
 */
#include "engine/scene/template.h"

#include <map>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {
std::map<std::string, std::shared_ptr<Template>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<Template>, std::less<>> registry;
    return registry;
}
}  // namespace

namespace {
GameObject& Make(const Template& source, const BuildContext& context, Transform* parent, const Vec3* position,
                 const Quat* rotation) {
    Scene& scene = parent ? parent->GetGameObject().GetScene() : context.scene;
    // The builder gets a context naming the scene chosen above, so copies it makes through that
    // context land there too, even when the parent's scene differs from the caller's.
    BuildContext inScene(scene, context.services);
    Construction build(scene);
    GameObject& object = scene.CreateObject(source.Name(), parent);
    source.Build(object, inScene);
    // Applied after Build, so a given position replaces one the builder set; null keeps the
    // builder's value.
    if (position) object.GetTransform().SetPosition(*position);
    if (rotation) object.GetTransform().SetRotation(*rotation);
    // Set before Finish, which wakes the components, so that an inactive copy stays asleep.
    object.SetActive(source.ActiveOnInstantiate());
    build.Finish(inScene.GetServices());
    return object;
}
}  // namespace

GameObject& Instantiate(const Template& source, const BuildContext& context, Transform* parent) {
    return Make(source, context, parent, nullptr, nullptr);
}

GameObject& Instantiate(const Template& source, const BuildContext& context, Vec3 position, Quat rotation,
                        Transform* parent) {
    return Make(source, context, parent, &position, &rotation);
}

void Resources::Register(const std::string& path, std::shared_ptr<Template> source) {
    Registry()[path] = std::move(source);
}
void Resources::Unregister(const std::string& path) {
    Registry().erase(path);
}
void Resources::Clear() {
    Registry().clear();
}

// The caller shares ownership, so a loaded template survives a later Unregister.
std::shared_ptr<Template> Resources::Load(const std::string& path) {
    auto it = Registry().find(path);
    return it == Registry().end() ? nullptr : it->second;
}

}  // namespace cascade
