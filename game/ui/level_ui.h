#pragma once

#include <array>
#include <string>

#include "engine/core/color.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "game/ui/ui_panels.h"

namespace cascade {

class Button;
class Image;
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
    /// The swipe count beside the par, under the caption.
    Ref<Text> swipesText;
    /// The row of stars shown after a win, hidden otherwise; its three stars left to right.
    Ref<GameObject> starsRow;
    std::array<Ref<Image>, 3> stars;
    Color starEarned = Color::FromRgb(0xFFC93C);
    Color starMissed{1, 1, 1, 0.22f};
    /// Seconds between one star popping in and the next; each pop takes kStarPop.
    static constexpr float kStarStagger = 0.12f;
    static constexpr float kStarPop = 0.3f;

    /// The factory opens the settings panel; the provider numbers the levels.
    void Construct(IUIFactory& uiFactory, Settings& settings, const LevelProvider& levelProvider);

    void UpdateText(const Level& level) override;
    void SetRestartInteractable(bool value) override;
    void Hide() override;
    void ShowSwipes(int32_t made, std::optional<int32_t> par) override;
    void ShowStars(int32_t earned, bool animate) override;
    /// The stars on screen now, 0 when the row is hidden.
    int32_t StarsShown() const { return _starsShown; }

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
    void HideStars();

    IUIFactory* _uiFactory = nullptr;
    Settings* _settings = nullptr;
    const LevelProvider* _levelProvider = nullptr;
    IGameSettingsUI* _settingsUI = nullptr;
    Connection _settingsClosed;
    Tween _spin;
    std::array<Tween, 3> _starPops;
    int32_t _starsShown = 0;
    Connection _pauseClicked;
    Connection _restartClicked;
};

}  // namespace cascade
