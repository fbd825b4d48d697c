#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "game/ui/ui_panels.h"

namespace cascade {

class Button;
class IUIFactory;
class LevelProvider;
class Settings;
class Text;

/// The level HUD: the caption with the level number (or "BOSS LEVEL"), the settings button that
/// opens the settings panel, and the restart button. Both buttons spin when used.
class LevelUI final : public Component, public ILevelUI {
public:
    static constexpr const char* BossCaption = "BOSS LEVEL";
    /// Real seconds the restart button stays off before it looks dimmed: longer than a swipe.
    static constexpr float kRestartDimDelay = 0.6f;

    // Set by the template's builder.
    Ref<Text> levelText;
    Ref<Button> settingsButton;
    Ref<Button> restartButton;
    Color levelTextColor = Color::White();

    /// The factory opens the settings panel; the provider numbers the levels.
    void Construct(IUIFactory& uiFactory, Settings& settings, const LevelProvider& levelProvider);

    void UpdateText(const Level& level) override;
    void SetRestartInteractable(bool value) override;
    void Hide() override;

    /// Whether the settings panel it opened is still open.
    bool SettingsOpen() const { return _settingsUI != nullptr; }

protected:
    void Inject(const Services& services) override;
    void Start() override;

private:
    void OnPauseClicked();
    void HidePause();
    void OnRestartClicked();
    /// Turns the settings button by `degrees` four times, keeping it off until it stops.
    void SpinSettings(float degrees);

    IUIFactory* _uiFactory = nullptr;
    Settings* _settings = nullptr;
    const LevelProvider* _levelProvider = nullptr;
    IGameSettingsUI* _settingsUI = nullptr;
    Connection _settingsClosed;
    Tween _spin;
    Connection _pauseClicked;
    Connection _restartClicked;
};

}  // namespace cascade
