/*
 * Runs the level HUD: it shows the caption, swipe count and stars it is given, and turns clicks
 * into an event or an open settings panel. Construct must run before UpdateText or a settings
 * click, because both use the stored pointers unchecked. While the settings panel is open
 * _settingsUI points to it; the panel's Closed event leads to HidePause, which clears the pointer
 * and hides the panel.
 */
#include "game/ui/level_ui.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/levels/level.h"
#include "game/levels/level_provider.h"
#include "game/levels/settings.h"
#include "game/ui/special_color.h"
#include "game/ui/ui_factory.h"

namespace cascade {

void LevelUI::Construct(IUIFactory& uiFactory, Settings& settings, const LevelProvider& levelProvider) {
    _uiFactory = &uiFactory;
    _settings = &settings;
    _levelProvider = &levelProvider;
}

void LevelUI::Inject(const Services& services) {
    Construct(services.Get<IUIFactory>(), services.Get<Settings>(), services.Get<LevelProvider>());
}

void LevelUI::Start() {
    if (Button* button = settingsButton.Get())
        _pauseClicked = button->Clicked.Subscribe([this] { OnPauseClicked(); });
    if (Button* button = restartButton.Get()) {
        _restartClicked = button->Clicked.Subscribe([this] { OnRestartClicked(); });
        // The button is off for every board movement; only a longer wait (a rebuild, the end of
        // a level) dims it, so it does not flash on every swipe.
        Selectable::ColorBlock colors = button->Colors();
        colors.disabledDelay = kRestartDimDelay;
        button->SetColors(colors);
    }
}

void LevelUI::UpdateText(const Level& level) {
    // A new caption means a new level, so stars left from the last win go first, even when there
    // is no caption to set.
    HideStars();
    Text* text = levelText.Get();
    if (!text) return;
    if (level.LevelType() != LevelType::Boss) {
        text->SetText(" " + std::to_string(_levelProvider->LevelsPlayed()));
        text->SetColor(levelTextColor);
        return;
    }
    text->SetText(BossCaption);
    text->SetColor(SpecialLevelColor(*_settings, _levelProvider->SpecialLevelsPlayed(), levelTextColor));
}

void LevelUI::ShowSwipes(int32_t made, std::optional<int32_t> par) {
    Text* text = swipesText.Get();
    if (!text) return;
    std::string line = "Swipes " + std::to_string(made);
    if (par) line += " / Par " + std::to_string(*par);
    text->SetText(line);
}

void LevelUI::ShowStars(int32_t earned, bool animate) {
    GameObject* row = starsRow.Get();
    if (!row) return;
    HideStars();
    // A win shows at least one star: 0 becomes 1, and 5 becomes 3.
    _starsShown = std::clamp<int32_t>(earned, 1, 3);
    row->SetActive(true);
    for (size_t i = 0; i < stars.size(); ++i) {
        Image* star = stars[i].Get();
        if (!star) continue;
        star->SetColor(int32_t(i) < _starsShown ? starEarned : starMissed);
        Transform& transform = star->GetTransform();
        if (!animate) {
            transform.SetLocalScale({1, 1, 1});
            continue;
        }
        transform.SetLocalScale({0, 0, 0});
        // The pops start at 0, 0.12 and 0.24 seconds, so the last one ends at 0.54. The tweens are
        // kept so that HideStars can stop them.
        _starPops[i] = TweenScale(transform, 1.0f, kStarPop)
                           .SetDelay(kStarStagger * float(i))
                           .SetEase(Ease::OutBack);
    }
}

void LevelUI::HideStars() {
    // A pop still waiting or running would otherwise go on scaling its star after the row is shown
    // again without animation.
    for (Tween& pop : _starPops) pop.Kill();
    _starsShown = 0;
    if (GameObject* row = starsRow.Get()) row->SetActive(false);
}

void LevelUI::SetRestartInteractable(bool value) {
    if (Button* button = restartButton.Get()) button->SetInteractable(value);
}

void LevelUI::Hide() {
    Closed.Raise();
    Destroy(&GetGameObject());
}

void LevelUI::SpinSettings(float degrees) {
    Button* button = settingsButton.Get();
    if (!button) return;
    // A spin still running (the panel closed quickly) ends upright first, so the new one starts
    // from a whole turn and the button never comes to rest askew.
    _spin.Kill(true);
    // This has to follow the Kill above, since completing the old spin can switch the button on
    // again.
    button->SetInteractable(false);
    Transform& transform = button->GetTransform();
    Vec3 end = transform.EulerAngles() + Vec3{0, 0, degrees};
    Button* spun = button;
    // Four loops of 0.075 seconds make 0.3 seconds in all, and each loop goes on from where the
    // last one ended.
    _spin = TweenRotation(transform, end, 0.075f, RotateMode::LocalAxisAdd)
                .SetLoops(4, LoopType::Incremental)
                .SetEase(Ease::OutQuint)
                .OnComplete([spun] { spun->SetInteractable(true); });
}

void LevelUI::OnPauseClicked() {
    // Only one panel at a time: a second one would overwrite the pointer and the connection to the
    // first.
    if (_settingsUI) return;
    SpinSettings(-360);
    _settingsUI = &_uiFactory->GetSettings();
    _settingsClosed = _settingsUI->Closed.Subscribe([this] { HidePause(); });
}

void LevelUI::HidePause() {
    SpinSettings(360);
    IGameSettingsUI* open = _settingsUI;
    // The link is cut and the pointer cleared before Hide is called, so a Closed raised while the
    // panel goes cannot lead back here.
    _settingsClosed.Disconnect();
    _settingsUI = nullptr;
    if (open) open->Hide();
}

void LevelUI::OnRestartClicked() {
    RestartClicked.Raise();
    if (Button* button = restartButton.Get())
        TweenRotation(button->GetTransform(), {0, 0, 360}, 1.0f, RotateMode::LocalAxisAdd)
            .SetEase(Ease::OutQuint);
}

}  // namespace cascade
