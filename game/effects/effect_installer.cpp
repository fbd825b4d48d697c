/*
 * Creates the pool object in the scene, checks that it carries an Effects component, and binds
 * that component together with an EffectManager built on it.
 */
#include "game/effects/effect_installer.h"

#include <stdexcept>

#include "engine/di/container.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "game/effects/effect_manager.h"
#include "game/effects/effects.h"

namespace cascade {

void EffectInstaller::InstallBindings(Container& container, Scene& scene) const {
    if (!effects) throw std::invalid_argument("the effect installer has no pool template");
    GameObject& pool = container.Instantiate(*effects, scene);
    auto* component = pool.GetComponent<Effects>();
    if (!component) {
        // The instance is already in the scene at this point, so it is removed before the throw; a
        // failed install would otherwise leave a stray object there.
        Destroy(&pool);
        throw std::invalid_argument("the pool template " + effects->Name() + " has no Effects component");
    }
    // A position without a parent is a world position: the pool sits at the origin, unturned.
    pool.GetTransform().SetLocalPosition({});
    pool.GetTransform().SetLocalRotation({});
    pool.GetTransform().SetLocalScale(Vec3::One());
    // The manager's factory below asks the container for Effects and so gets this instance.
    container.BindInstance(*component);
    container
        .BindSingle<EffectManager>(
            [](const Services& s) { return std::make_unique<EffectManager>(s.Get<Effects>()); })
        .NonLazy()
        .WithInitialize(&EffectManager::Init);
}

}  // namespace cascade
