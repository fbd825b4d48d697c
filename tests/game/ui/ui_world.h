#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/frame_loop.h"
#include "engine/core/random.h"
#include "engine/di/container.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "engine/storage/memory_store.h"
#include "engine/ui/rect_transform.h"
#include "game/levels/level_provider.h"
#include "game/levels/level_test_helpers.h"
#include "game/levels/settings.h"
#include "game/levels/ui_config.h"
#include "game/ui/ui_factory.h"
#include "game/ui/ui_templates.h"

namespace cascade::testing {

/// Four block colours, so wrapping is visible.
inline std::shared_ptr<Palette> FourColourPalette() {
    auto palette = std::make_shared<Palette>();
    palette->name = "Test";
    palette->environment = std::make_shared<EnvironmentColors>();
    palette->block = std::make_shared<BlockColors>();
    palette->block->materials = {Color::FromRgb(0x8BD3E6), Color::FromRgb(0x9BE3B0), Color::FromRgb(0xFFE08A),
                                 Color::FromRgb(0xFFB07C)};
    return palette;
}

/// A game scene as the composition root wires it for the interface: the store, the settings, the
/// level provider and the UI factory in a container, the game's templates registered, and a
/// headless screen (by default 2960 high, so canvas units are pixels).
class UiWorld {
public:
    explicit UiWorld(int width = 1366, int height = 2960, Features features = Features::Full)
        : backend(width, height),
          config(MakeConfig(OrdinaryLevels(3), SpecialLevels({LevelType::Magnet, LevelType::Boss}), {2, 2})),
          settings(
              std::make_unique<Settings>(FourColourPalette(), nullptr, GameMode::Default, features, true)),
          container("scene 'Game'", nullptr, &scene) {
        uiConfig.root = ui_paths::Root;
        uiConfig.levelUI = ui_paths::LevelHud;
        uiConfig.progressBar = ui_paths::ProgressBar;
        uiConfig.gameSettingsUI = "Test/UI/Settings";
        uiConfig.tutorialUI = "Test/UI/Tutorial";
        uiConfig.rateUs = "Test/UI/RateUs";
        uiConfig.rewardButton = "Test/UI/RewardButton";
        uiConfig.debugWindow = "Test/UI/DebugWindow";
        uiConfig.winParticles = "Test/UI/WinParticles";
        ui_templates::Register();
    }
    ~UiWorld() { Resources::Clear(); }

    /// Binds the services and makes the root. A test may put keys into the store first.
    UIFactory& Start() {
        provider = std::make_unique<LevelProvider>(config, *settings, store);
        container.BindInstance<KeyValueStore>(store);
        container.BindInstance(*settings);
        container.BindInstance(*provider);
        factory = std::make_unique<UIFactory>(container, uiConfig);
        container.BindInstance<IUIFactory>(*factory);
        container.Start();
        factory->SpawnRoot();
        return *factory;
    }

    /// Presses and releases a finger on the centre of a rectangle.
    void Tap(const RectTransform& rect) {
        Vec2 at = rect.WorldRect().Center();
        backend.TouchDown(at);
        loop.RunFrames(1);
        backend.TouchUp(at);
        loop.RunFrames(1);
    }

    HeadlessBackend backend;
    Scene scene;
    FrameLoop loop{backend, scene};
    MemoryStore store;
    LevelsConfig config;
    std::unique_ptr<Settings> settings;
    UIConfig uiConfig;
    Container container;
    std::unique_ptr<LevelProvider> provider;
    std::unique_ptr<UIFactory> factory;
};

}  // namespace cascade::testing
