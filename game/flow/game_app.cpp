/*
 * Brings up what outlives a single scene and registers two scene builders that run later against
 * it. The constructor goes from assets to store, templates, publisher SDK and application
 * container, as each stage uses earlier ones. The game scene's builder only hands addresses and
 * options to a GameInstaller, which makes the services when the scene starts. The lookups at the
 * end go through the active scene's installer and answer with nothing until it has its container.
 * Teardown starts with the scenes, since their services point at the rest.
 */
#include "game/flow/game_app.h"

#include <stdexcept>

#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"
#include "engine/di/container.h"
#include "engine/platform/url_opener.h"
#include "engine/publisher/velto.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/template.h"
#include "engine/storage/folder_lock.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/sqlite_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/board/entities_manager.h"
#include "game/board/entity_templates.h"
#include "game/construction/platform.h"
#include "game/effects/effect_installer.h"
#include "game/effects/effect_library.h"
#include "game/effects/preferences.h"
#include "game/flow/game_installer.h"
#include "game/flow/game_keys.h"
#include "game/flow/level_manager.h"
#include "game/flow/loading_scene.h"
#include "game/flow/named_buttons.h"
#include "game/flow/screenshot_maker.h"
#include "game/flow/time_scaler.h"
#include "game/flow/velto_app.h"
#include "game/ui/panel_templates.h"
#include "game/ui/ui_templates.h"

namespace cascade {
GameApp::GameApp(Options options) : _options(std::move(options)) {
    std::filesystem::path assets = _options.assets.empty() ? FindAssetsDirectory() : _options.assets;
    if (assets.empty())
        throw std::runtime_error(
            "no assets folder was found: neither PREFIX/share/cascade for the program in PREFIX/bin nor an "
            "assets folder beside it");
    Log::Info("Assets from ", assets.string());
    _assets = GameAssets::Load(assets);

    if (_options.dataFolder.empty()) {
        _store = std::make_unique<MemoryStore>();
    } else {
        // A lock handed in by the caller is used as it is; otherwise Acquire waits up to
        // folderWait. A null result ends the constructor with FolderInUseError, while a lock
        // object that is not held is accepted and its error, if there is one, is logged.
        _folderLock = std::move(_options.folderLock);
        if (!_folderLock) {
            std::string error;
            _folderLock = FolderLock::Acquire(_options.dataFolder, _options.folderWait, &error);
            if (!_folderLock) throw FolderInUseError(error);
            // Where no lock file can be made, no store can be written either: nothing to share.
            if (!_folderLock->Held() && !error.empty()) Log::Info("Data folder not locked: ", error);
        }
        // Opened only once the lock is settled, so a folder in use is reported before its store is
        // touched.
        _store = OpenDeviceStore((_options.dataFolder / StoreFile).string());
    }

    effect_library::RegisterTemplates();
    RegisterBoardTemplates(_assets.entitiesConfig);
    RegisterPlatformTemplate(_assets.levelsConfig.PlatformPrefab());
    ui_templates::Register();
    // Registered before the check below, so a WinParticles template already supplied is kept and
    // the library's effect only fills a gap.
    panel_templates::Register();
    // The interface's win burst is the effect library's, drawn in the canvas and shown at once.
    if (!Resources::Load(ui_paths::WinParticles))
        if (const effect_library::Description* win = effect_library::Find(effect_library::kWinParticles)) {
            // Built once and shared: the function template's closure holds the pointer, so the
            // effect's template lives as long as that registration.
            std::shared_ptr<Template> effect = effect_library::BuildTemplate(*win);
            Resources::Register(ui_paths::WinParticles,
                                std::make_shared<FunctionTemplate>(
                                    "WinParticles", [effect](GameObject& root, const BuildContext& context) {
                                        effect->Build(root, context);
                                        // A silent system on the root plays the layers below it.
                                        auto& system = root.AddComponent<ParticleSystem>();
                                        system.Main().playOnAwake = false;
                                        system.Main().duration = 0.1f;
                                        system.Main().loop = false;
                                        system.Emission().rateOverTime = 0;
                                    }));
        }

    VeltoSdk::Options sdk;
    sdk.dataFolder = _options.dataFolder;
    sdk.remoteConfig = _options.remoteConfig;
    sdk.ads = _options.ads;
    sdk.seed = _options.adSeed;
    sdk.interstitialPacing = _options.adPacing;
    auto made = std::make_unique<VeltoSdk>(std::move(sdk));
    // The plain pointer is taken before ownership moves to Velto in the next line; Sdk() relies on
    // this SDK staying installed.
    _sdk = made.get();
    // The SDK must be in place before a game scene starts, because GameInstaller reads
    // Velto::gameConfig() while binding. The one it displaces is kept for the destructor to put
    // back.
    _previousSdk = Velto::Replace(std::move(made));

    _scenes = std::make_unique<SceneManager>();
    _application = std::make_unique<Container>("application");
    // The store and the scene manager are bound by reference and stay owned by this object, unlike
    // the URL opener, which is moved into the container.
    _application->BindInstance(*_store);
    _application->BindInstance(*_scenes);
    // Before the effects, whose instances follow the motion choice; the sound is muted from here.
    _preferences = std::make_unique<Preferences>(*_store, AudioMixer::Instance());
    _application->BindInstance(*_preferences);
    // Both a missing factory and a factory that returns null end with the recording opener, so
    // IUrlOpener is bound in either case.
    std::unique_ptr<IUrlOpener> opener = _options.makeUrlOpener ? _options.makeUrlOpener() : nullptr;
    if (!opener) opener = std::make_unique<RecordingUrlOpener>();
    _application->BindInstance(std::move(opener));
    EffectInstaller(effect_library::PoolTemplate())
        .InstallBindings(*_application, _scenes->PersistentScene());
    // Started after its bindings are complete and only then published: GameInstaller takes
    // Container::Application() as the parent of its own container.
    _application->Start();
    Container::SetApplication(_application.get());
    _scenes->SetServices(_application.get());

    // The palette is read when the scene is built, not now. Without a default palette, or with one
    // that has no block, blobs stays empty.
    _scenes->Register(LoadingScene, [this](const BuildContext& context) {
        std::vector<Color> blobs;
        if (auto palette = _assets.settingsOptions.DefaultPalette(); palette && palette->block)
            blobs = palette->block->Materials();
        BuildLoadingScene(context, blobs);
    });
    _scenes->Register(GameScene, [this](const BuildContext& context) { BuildGameScene(context); });
}

GameApp::~GameApp() {
    // The scenes go first: their services point at the store, the effects and the SDK.
    _scenes.reset();
    // The global is cleared only if it still names this container, so another application's
    // container is left in place. The comparison has to come before the reset below.
    if (Container::Application() == _application.get()) Container::SetApplication(nullptr);
    _application.reset();
    // The SDK that Replace returns is dropped here and so destroyed. The members left go in
    // reverse order of declaration: the preferences before the store they use, the store before
    // the folder lock.
    Velto::Replace(std::move(_previousSdk));
}

void GameApp::BuildGameScene(const BuildContext& context) {
    GameObject& cameraObject = context.scene.CreateObject("Main Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.SetMain(true);

    GameObject& root = context.scene.CreateObject("GameInstaller");
    GameInstaller& installer = root.AddComponent<GameInstaller>();
    // These are plain addresses into this object and its assets, so the application must outlive
    // the scene. They are filled in before the scene starts, because InstallBindings throws when a
    // required one is null.
    installer.mainCamera = &camera;
    installer.settings = _assets.settings.get();
    installer.settingsOptions = &_assets.settingsOptions;
    installer.uiConfig = &_assets.uiConfig;
    installer.levelsConfig = &_assets.levelsConfig;
    installer.entitiesConfig = &_assets.entitiesConfig;
    installer.allLevelsConfig = &_assets.allLevels;
    installer.parTable = &_assets.parTable;
    installer.makeHaptics = _options.makeHaptics;
    installer.runLevels = !_options.editor;
    if (_options.editor) _options.editor(root);
    root.AddComponent<GameKeys>();
    // The capture function is copied while the scene is built; one set later reaches only a game
    // scene built afterwards.
    if (_options.development) {
        root.AddComponent<TimeScaler>();
        if (_options.capture) {
            auto& shots = root.AddComponent<ScreenShotMaker>();
            shots.SetCapture(_options.capture);
            // The store's portrait phone and tablet sizes; the shot itself is the window's.
            for (auto [name, size] :
                 {std::pair{"Phone 6.7in", Vec2{1290, 2796}}, std::pair{"Phone 6.5in", Vec2{1242, 2688}},
                  std::pair{"Tablet 12.9in", Vec2{2048, 2732}}}) {
                ScreenShotMaker::ScreenShotSize entry;
                entry.Name = name;
                entry.Size = size;
                shots.ScreenShotSizes.push_back(entry);
            }
        }
    }
}

void GameApp::Start() {
    VeltoApp::init();
    _scenes->LoadScene(LoadingScene);
}

GameInstaller* GameApp::Installer() const {
    // An installer without a container has not started yet or has already ended, so it is passed
    // over.
    for (GameInstaller* installer : _scenes->ActiveScene().FindComponents<GameInstaller>())
        if (installer->GetContainer()) return installer;
    return nullptr;
}

LevelManager* GameApp::Levels() const {
    GameInstaller* installer = Installer();
    return installer ? installer->GetContainer()->Find<LevelManager>() : nullptr;
}

std::string GameApp::LevelPlayed() const {
    GameInstaller* installer = Installer();
    if (!installer) return {};
    auto* levels = installer->GetContainer()->Find<LevelManager>();
    auto* board = installer->GetContainer()->Find<EntitiesManager>();
    if (!levels || !board || !levels->CurrentLevel() || levels->IsRestarting()) return {};
    EntitiesManager::SwipeHandler* handler = board->CurrentSwipeHandler();
    // A swipe still being resolved gives an empty name too, so a caller can poll this until the
    // board takes the next swipe.
    if (!handler || handler->IsSwiping()) return {};
    return levels->CurrentLevel()->name;
}

std::optional<Vec2> GameApp::FindButton(const std::string& name) const {
    return NamedButtons::TouchPoint(*_scenes, name);
}

}  // namespace cascade
