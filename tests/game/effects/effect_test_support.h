/*
 * Builds the scene, the application container and the template registry that the effect tests play
 * in. A test constructs the fixture with the pool's properties, registers templates, calls Start,
 * then plays through the manager and advances the frame loop. The application pointer and the
 * resource registry outlive a fixture, so the destructor clears what it put there.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/app/frame_loop.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/di/container.h"
#include "engine/platform/headless_backend.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "game/effects/effect_installer.h"
#include "game/effects/effect_manager.h"
#include "game/effects/effects.h"
#include "game/effects/particle_player.h"

namespace cascade::test {

/// A particle effect of one burst of `count` particles living `lifetime` seconds.
inline std::shared_ptr<Template> BurstTemplate(std::string name, float lifetime = 0.3f, bool loop = false) {
    auto t = std::make_shared<FunctionTemplate>(name, [lifetime, loop](GameObject& o) {
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.Main().playOnAwake = false;
        ps.Main().loop = loop;
        ps.Main().duration = loop ? 1.0f : 0.1f;
        ps.Main().startLifetime = lifetime;
        ps.Emission().rateOverTime = loop ? 30.0f : 0.0f;
        if (!loop) ps.Emission().bursts = {{0, 8.0f}};
        o.AddComponent<ParticlePlayer>().OnValidate();
    });
    // Copies start inactive, so nothing plays until the copy is switched on.
    t->SetActiveOnInstantiate(false);
    return t;
}

/// A scene on a manual clock with the pool and the manager bound in an application container.
class EffectsFixture {
public:
    explicit EffectsFixture(std::vector<EffectProperty> properties) {
        // Clock and random state go back to fixed values, so a test doesn't depend on the ones run
        // before it.
        Time::Reset();
        Random::SetState(Random::StateFromSeed(3));
        auto pool = std::make_shared<FunctionTemplate>("Effects", [properties](GameObject& o) {
            o.AddComponent<Effects>().SetEffectsProperties(properties);
        });
        EffectInstaller(pool).InstallBindings(application, scene);
        Container::SetApplication(&application);
    }
    ~EffectsFixture() {
        Container::SetApplication(nullptr);
        for (const std::string& path : registered) Resources::Unregister(path);
    }
    void Register(const std::shared_ptr<Template>& t) {
        // The path is kept for the destructor to unregister.
        registered.push_back("Prefabs/Effects/" + t->Name());
        Resources::Register(registered.back(), t);
    }
    // Register templates first: an effect that is instantiated at start needs its template by
    // then.
    void Start() { application.Start(); }
    EffectManager& Manager() { return application.Get<EffectManager>(); }
    Effects& Pool() { return application.Get<Effects>(); }

    HeadlessBackend backend;
    Scene scene;
    // Holds the backend and the scene, so it is declared after both and destroyed before them.
    FrameLoop loop{backend, scene};
    Container application{"application"};
    std::vector<std::string> registered;
};

}  // namespace cascade::test
