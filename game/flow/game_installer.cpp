/*
 * Composes the services of one running game scene in a container of its own. Awake binds them and
 * starts the container, which calls back into Initialize to spawn the interface and launch the
 * game loop. Configuration is settled before services are bound: stored choices, then remote
 * values, then a copy of the settings that the services share. Most services are bound as
 * factories that fetch what they need from the container, so a binding's place in the list does
 * not fix when its service is made. One cancellation token, tied to this component, ends the input
 * and the loop with the scene.
 */
#include "game/flow/game_installer.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/haptics/haptics.h"
#include "engine/platform/screen.h"
#include "engine/publisher/velto.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_manager.h"
#include "game/board/entities_manager.h"
#include "game/board/swipe_handler_provider.h"
#include "game/construction/block_pool.h"
#include "game/construction/level_builder.h"
#include "game/construction/wall_pool.h"
#include "game/effects/effect_manager.h"
#include "game/flow/first_hints.h"
#include "game/flow/gameplay.h"
#include "game/flow/level_manager.h"
#include "game/flow/level_scores.h"
#include "game/flow/velto_helper.h"
#include "game/input/mobile_input.h"
#include "game/levels/all_levels_config.h"
#include "game/levels/entities_config.h"
#include "game/levels/level_provider.h"
#include "game/levels/levels_config.h"
#include "game/levels/remote_config.h"
#include "game/levels/settings.h"
#include "game/levels/ui_config.h"
#include "game/ui/screen_layout.h"
#include "game/ui/ui_factory.h"

namespace cascade {

GameInstaller::GameInstaller() = default;

GameInstaller::~GameInstaller() {
    // Repeats OnDestroy for an installer destroyed without it and does nothing after it. The
    // services go while the members they point at, such as the settings copy, still exist.
    _container.reset();
}

void GameInstaller::Awake() {
    InstallBindings();
    _container->Start();
}

void GameInstaller::OnDestroy() {
    // The flows bound to this component ended inside Destroy(); the services go now, each before
    // those it uses.
    _levelBuilder = nullptr;
    // The builder belongs to the container, so its pointer is cleared first and Update cannot
    // follow it afterwards. From here GetContainer() is null, which makes GameApp::Installer()
    // pass this installer over.
    _container.reset();
}

void GameInstaller::InstallBindings() {
    // The par table is left out of the check because it may be absent; BindServices then gives
    // LevelScores an empty one.
    if (!mainCamera || !settings || !settingsOptions || !uiConfig || !levelsConfig || !entitiesConfig ||
        !allLevelsConfig)
        throw std::logic_error("the game installer needs its camera and every configuration asset");
    _container = std::make_unique<Container>("scene of the game", Container::Application(),
                                             &GetGameObject().GetScene());

    TweenManager::Instance().SetCapacity(500, 125);
    // The order matters: the copy made by MakeSettingsBackup must already carry the stored palette
    // and effect, BindConfigs binds that copy, and BindServices uses the token BindTools takes.
    // The store itself is found in the parent container.
    RestoreStoredSettings(_container->Get<KeyValueStore>());
    MakeSettingsBackup();
    BindConfigs();
    BindTools();
    BindServices();
    _container->BindSingle<Gameplay>([](const Services& s) {
        return std::make_unique<Gameplay>(s.Get<LevelManager>(), s.Get<LevelProvider>(), s.Get<IUIFactory>(),
                                          s.Get<CancellationToken>());
    });
    // Bound as IInitializable so that the container's Start() calls Initialize() on this
    // component. The component is bound by reference and stays owned by its game object.
    _container->BindInstance(*this).As<IInitializable>();
}

void GameInstaller::RestoreStoredSettings(KeyValueStore& store) {
    if (store.HasKey(InitializedKey)) {
        std::shared_ptr<Palette> palette = settingsOptions->FindPalette(store.GetString(PaletteKey));
        // A stored palette name that no longer matches a palette falls back to the default. The
        // effect below is treated alike, and in both cases the store keeps the old name.
        settings->SetPalette(palette ? palette : settingsOptions->DefaultPalette());
        std::string effect = store.GetString(EffectKey);
        const std::vector<std::string>& effects = settings->Effects();
        if (std::find(effects.begin(), effects.end(), effect) == effects.end())
            effect = settingsOptions->DefaultEffect();
        settings->SetEffect(effect);
        return;
    }
    settings->SetPalette(settingsOptions->DefaultPalette());
    settings->SetEffect(settingsOptions->DefaultEffect());
    // With no default palette an empty name is stored instead of following a null pointer.
    store.SetString(PaletteKey,
                    settingsOptions->DefaultPalette() ? settingsOptions->DefaultPalette()->name : "");
    store.SetString(EffectKey, settingsOptions->DefaultEffect());
    // Only the presence of this key is tested, so the 0 marks the store as well as another number
    // would. It is written last: if the writes above were cut short, the next start would set the
    // defaults again.
    store.SetInt(InitializedKey, 0);
}

void GameInstaller::MakeSettingsBackup() {
    const VeltoGameConfig& remote = Velto::gameConfig();
    const Features assetFeature = settings->Feature();
    // Read before ApplyRemoteSettings, which changes the same settings object; afterwards the
    // asset's own level could not be recovered. BindConfigs needs it again for its second check.
    _assetFeature = assetFeature;
    ApplyRemoteSettings(remote, *settings);
    // A feature level the level provider cannot serve would stop the game from ever starting.
    if (remote.featureLevel < int32_t(Features::None) || remote.featureLevel > int32_t(Features::Full)) {
        // For example, a remote featureLevel of 3 lies above the range: it is logged and the
        // asset's level is put back, while the other remote settings stay applied.
        Log::Warning("remote configuration: featureLevel ", remote.featureLevel,
                     " is not 0, 1 or 2; the asset's feature level ", int32_t(assetFeature), " stays");
        settings->SetFeature(assetFeature);
    }
    settingsOptions->FillMissingColorSets();
    // Copied last, so the copy holds the stored choices, the remote values and the feature level
    // that was kept.
    _settingsBackup = settings->Clone();
}

void GameInstaller::BindConfigs() {
    _container->BindInstance(*_settingsBackup);
    _container->BindInstance(*settingsOptions);
    _container->BindInstance(*uiConfig);
    // Needs the copy's feature level, so it has to follow MakeSettingsBackup. The levels
    // configuration is changed in place before it is bound. The check after it works on the copy
    // bound above, and a false result puts the asset's settings back to the same level.
    ApplyRemoteLevelsConfig(Velto::gameConfig().levelsConfig, *levelsConfig, *allLevelsConfig,
                            _settingsBackup->Feature());
    // Special levels the remote feature level cannot serve would stop the game when the first is due.
    if (!KeepServableFeatureLevel(*_settingsBackup, _assetFeature, *levelsConfig))
        settings->SetFeature(_assetFeature);
    _container->BindInstance(*levelsConfig);
    _container->BindInstance(*entitiesConfig);
}

void GameInstaller::BindTools() {
    _container->BindInstance(*mainCamera);
    // Kept as a member as well as bound: BindServices passes it to the input and Initialize gives
    // it to the game loop, so both end with this component.
    _destroyCt = DestroyToken();
    _container->BindInstance(std::make_unique<CancellationToken>(_destroyCt));
    Scene& scene = GetGameObject().GetScene();
    Container& container = *_container;
    // The factories refer to the scene and the container themselves, not to the local names, and
    // the container that owns the factories is one of the two. EffectManager is asked for with
    // Find, which gives a pointer, so the pool is made even when none is bound.
    _container
        ->BindSingle<BlockPool>([&scene, &container](const Services& s) {
            return std::make_unique<BlockPool>(BuildContext(scene, &container), s.Get<EntitiesConfig>(),
                                               s.Get<Settings>(), s.Find<EffectManager>());
        })
        .As<IPool<Block>>();
    _container
        ->BindSingle<WallPool>([&scene, &container](const Services& s) {
            return std::make_unique<WallPool>(BuildContext(scene, &container), s.Get<EntitiesConfig>(),
                                              s.Get<Settings>());
        })
        .As<IPool<Wall>>();
}

void GameInstaller::BindServices() {
    auto input = std::make_unique<MobileInput>(mainCamera, _destroyCt);
    // The input is made at once, unlike the services below, and the pointer is taken before
    // ownership moves to the container. The ad lock is added first, so no service receives an
    // input without it.
    _input = input.get();
    _input->AddRestriction(std::make_shared<AdOnScreenLock>());
    _container->BindInstance(std::move(input)).As<IInput>();
    Container& container = *_container;
    _container
        ->BindSingle<UIFactory>([&container](const Services& s) {
            auto factory = std::make_unique<UIFactory>(container, s.Get<UIConfig>());
            // The skip video counts as an ad on screen while it shows.
            factory->SetShowRewarded(&VeltoHelper::ShowRewarded);
            return factory;
        })
        .As<IUIFactory>();
    // Copied to a local so the factory keeps its own function and does not reach back into this
    // component. A missing function, or one that returns null, leads to RecordingHaptics.
    auto makeHaptics = this->makeHaptics;
    _container->BindSingle<IHaptics>([makeHaptics](const Services&) -> std::unique_ptr<IHaptics> {
        if (makeHaptics)
            if (std::unique_ptr<IHaptics> haptics = makeHaptics()) return haptics;
        return std::make_unique<RecordingHaptics>();
    });
    _container->BindSingle<LevelProvider>([](const Services& s) {
        return std::make_unique<LevelProvider>(s.Get<LevelsConfig>(), s.Get<Settings>(),
                                               s.Get<KeyValueStore>());
    });
    _container->BindSingle<EntitiesManager>([](const Services& s) {
        return std::make_unique<EntitiesManager>(s.Get<IInput>(), s.Get<IHaptics>(), s.Get<EntitiesConfig>(),
                                                 s.Get<Settings>());
    });
    _container->BindSingle<LevelBuilder>([this, &container](const Services& s) {
        auto builder = std::make_unique<LevelBuilder>(s.Get<IPool<Block>>(), s.Get<IPool<Wall>>(),
                                                      s.Get<EntitiesConfig>(), s.Get<Settings>(),
                                                      s.Get<LevelsConfig>(), s.Get<Camera>(), &container);
        // The board keeps between the HUD and the reward button on every screen shape.
        builder->ScreenFrame = [] { return ScreenLayout::Current().board; };
        // Set only when the builder is first made; until then the pointer is null and Update
        // leaves the camera alone.
        _levelBuilder = builder.get();
        return builder;
    });
    _container->BindSingle<SwipeHandlerProvider>();
    _container->BindSingle<FirstHints>([](const Services& s) {
        return std::make_unique<FirstHints>(s.Get<KeyValueStore>(), s.Get<IUIFactory>(), s.Get<IInput>());
    });
    _container->BindSingle<LevelScores>([this](const Services& s) {
        // Static, so the empty fallback table outlasts a LevelScores that keeps a reference to it.
        static const ParTable none;
        return std::make_unique<LevelScores>(s.Get<KeyValueStore>(), parTable ? *parTable : none);
    });
    _container->BindSingle<LevelManager>([&container](const Services& s) {
        return std::make_unique<LevelManager>(s.Get<EntitiesManager>(), s.Get<IUIFactory>(), s.Get<IInput>(),
                                              s.Get<LevelBuilder>(), s.Get<SwipeHandlerProvider>(),
                                              s.Get<LevelsConfig>(), s.Get<Settings>(), container);
    });
    // None of the bindings here asks for VeltoHelper, so without NonLazy it would not be made on
    // demand. Creating it at start also brings up the level manager and the services that one
    // takes.
    _container
        ->BindSingle<VeltoHelper>([](const Services& s) {
            return std::make_unique<VeltoHelper>(s.Get<LevelManager>(), s.Get<LevelProvider>(),
                                                 s.Get<IUIFactory>());
        })
        .NonLazy();
}

void GameInstaller::Update() {
    const Rect screen{0, 0, float(Screen::Width()), float(Screen::Height())};
    const Rect safeArea = Screen::SafeArea();
    // Compares with the last frame's rectangles so the camera is worked out only on a change. When
    // a window goes from 1280x720 to 1920x1080, the first frame differs, is remembered and
    // reframes the board; the next one returns here.
    if (screen == _framedScreen && safeArea == _framedSafeArea) return;
    _framedScreen = screen;
    _framedSafeArea = safeArea;
    // Before the first build there is no board to frame; Build frames it then.
    if (_levelBuilder && _levelBuilder->LevelSize().x > 0) _levelBuilder->RecalculateCamera();
}

void GameInstaller::Initialize() {
    // The interface root comes before the loop, since Gameplay works with the same UI factory.
    _container->Get<IUIFactory>().SpawnRoot();
    // The loop is detached and runs until the token is cancelled. With runLevels off, Gameplay is
    // not requested here at all.
    if (runLevels) _container->Get<Gameplay>().GameLoop().Forget(_destroyCt);
    KeyValueStore& store = _container->Get<KeyValueStore>();
    // A player with no stored choice gets vibration, because the default is 1. Any stored value
    // other than 1, such as 0 or 2, switches it off.
    _container->Get<IHaptics>().SetEnabled(store.GetInt(VibrationKey, 1) == 1);
}

}  // namespace cascade
