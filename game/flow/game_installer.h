#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/async/cancellation.h"
#include "engine/async/task.h"
#include "engine/core/rect.h"
#include "engine/di/container.h"
#include "engine/scene/component.h"
#include "game/levels/settings.h"

namespace cascade {

class AllLevelsConfig;
class Camera;
class EntitiesConfig;
class IHaptics;
class IInput;
class KeyValueStore;
class LevelBuilder;
class LevelsConfig;
class ParTable;
class Settings;
class SettingsOptions;
class UIConfig;

/// The entry of the game scene. When the scene starts it restores the stored palette and death
/// effect, applies the remote game configuration, gives the running game a copy of the settings,
/// binds every service once in its own container (whose parent is the application's, with the
/// store and the effects), then spawns the interface root, launches the game loop and switches
/// haptics from the stored choice. The services live until the scene ends.
class GameInstaller final : public Component, public IInitializable {
public:
    static constexpr const char* InitializedKey = "Initialized";
    static constexpr const char* PaletteKey = "Palette";
    static constexpr const char* EffectKey = "Effect";
    static constexpr const char* VibrationKey = "Vibration";

    // Set by the scene's builder before the scene starts.
    Camera* mainCamera = nullptr;
    Settings* settings = nullptr;  ///< the asset: changed in memory at start, never bound itself
    SettingsOptions* settingsOptions = nullptr;
    UIConfig* uiConfig = nullptr;
    LevelsConfig* levelsConfig = nullptr;  ///< the remote levels text overrides it in memory
    EntitiesConfig* entitiesConfig = nullptr;
    const AllLevelsConfig* allLevelsConfig = nullptr;
    /// The shipped pars; none: every par is worked out in play.
    const ParTable* parTable = nullptr;
    /// Makes the haptics controller; none: haptics that only remember their switch.
    std::function<std::unique_ptr<IHaptics>()> makeHaptics;
    /// The endless levels run; off, something else (the editor) starts the levels it wants.
    bool runLevels = true;

    GameInstaller();
    ~GameInstaller() override;

    /// Binds everything into a new container for this scene; the scene's start calls it.
    void InstallBindings();
    /// Runs once the container has created its eager services.
    void Initialize() override;

    /// The scene's container, or nullptr before the scene started and after it ended.
    Container* GetContainer() const { return _container.get(); }
    /// The working copy of the settings every service receives.
    Settings* SettingsBackup() const { return _settingsBackup.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    /// A window resized (or turned fullscreen) while the game runs gets the board framed anew.
    void Update() override;

private:
    void RestoreStoredSettings(KeyValueStore& store);
    void MakeSettingsBackup();
    void BindConfigs();
    void BindTools();
    void BindServices();

    CancellationToken _destroyCt;
    IInput* _input = nullptr;
    std::unique_ptr<Settings> _settingsBackup;
    /// The asset's feature level, put back when the remote one cannot be served.
    Features _assetFeature = Features::None;
    std::unique_ptr<Container> _container;
    LevelBuilder* _levelBuilder = nullptr;
    Rect _framedScreen;
    Rect _framedSafeArea;
};

}  // namespace cascade
