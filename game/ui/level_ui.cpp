#include "game/ui/level_ui.h"

#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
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
    button->SetInteractable(false);
    Transform& transform = button->GetTransform();
    Vec3 end = transform.EulerAngles() + Vec3{0, 0, degrees};
    Button* spun = button;
    _spin = TweenRotation(transform, end, 0.075f, RotateMode::LocalAxisAdd)
                .SetLoops(4, LoopType::Incremental)
                .SetEase(Ease::OutQuint)
                .OnComplete([spun] { spun->SetInteractable(true); });
}

void LevelUI::OnPauseClicked() {
    if (_settingsUI) return;
    SpinSettings(-360);
    _settingsUI = &_uiFactory->GetSettings();
    _settingsClosed = _settingsUI->Closed.Subscribe([this] { HidePause(); });
}

void LevelUI::HidePause() {
    SpinSettings(360);
    IGameSettingsUI* open = _settingsUI;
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
