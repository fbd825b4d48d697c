#pragma once

#include <memory>

namespace cascade {

class Container;
class Scene;
class Template;

/// Registers the effect pool and the effect manager with the application-wide container, so the
/// pool outlives the game scene.
class EffectInstaller {
public:
    /// `effects`: the template of the pool object, with an Effects component on its root.
    explicit EffectInstaller(std::shared_ptr<const Template> effects) : effects(std::move(effects)) {}

    /// Binds Effects, the component of a new instance of the pool template in `scene` (the scene
    /// manager's PersistentScene() keeps it across scene loads), and EffectManager, created
    /// eagerly; the manager makes the static effects when the container starts.
    void InstallBindings(Container& container, Scene& scene) const;

    std::shared_ptr<const Template> effects;
};

}  // namespace cascade
