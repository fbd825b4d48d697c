#include "game/flow/gameplay.h"

#include <stdexcept>

#include "engine/async/waits.h"
#include "engine/core/execute_anyway.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/particle_system.h"
#include "game/flow/level_manager.h"
#include "game/levels/level_provider.h"
#include "game/ui/ui_factory.h"

namespace cascade {

Gameplay::Gameplay(LevelManager& levelManager, LevelProvider& levelProvider, IUIFactory& uiFactory,
                   CancellationToken ct)
    : _ct(std::move(ct)), _levelManager(levelManager), _levelProvider(levelProvider), _uiFactory(uiFactory) {}

void Gameplay::UpdateProgressBar() {
    IProgressBar* bar = _progressBar.Get();
    if (!bar) {
        bar = &_uiFactory.GetProgressBar();
        _progressBar = PanelRef<IProgressBar>(*bar);
    }
    // With no special level ahead the bar keeps its present target.
    if (LevelPtr special = _levelProvider.NextSpecialLevel())
        bar->SetTarget(*special, _levelProvider.LevelsTillNextSpecial());
}

Task<> Gameplay::GameLoop() {
    Time::SetTargetFrameRate(60);
    _progressBar = PanelRef<IProgressBar>(_uiFactory.GetProgressBar());
    _levelUI = PanelRef<ILevelUI>(_uiFactory.GetLevelUI());
    UpdateProgressBar();
    for (;;) {
        _currentLevel = _levelProvider.Current();
        if (!_currentLevel) throw std::runtime_error("the level provider has no level to play");
        co_await LevelAttempt(_currentLevel);
        Advance(false);
    }
}

void Gameplay::Advance(bool closing) {
    const int32_t tillSpecial = _levelProvider.LevelsTillNextSpecial();
    _levelProvider.MoveNext();
    IProgressBar* bar = _progressBar.Get();
    if (bar) bar->Next();
    // A closing game makes no new panel: a bar already gone stays as it was stored.
    if (tillSpecial == 0 && (bar || !closing)) UpdateProgressBar();
}

Task<> Gameplay::LevelAttempt(LevelPtr level) {
    bool completed = false;
    Connection once = _levelManager.Completed.SubscribeOnce([&completed] { completed = true; });
    if (!_levelUI.Get()) _levelUI = PanelRef<ILevelUI>(_uiFactory.GetLevelUI());
    // The caption and the celebration belong to the board on screen: the new number comes, and
    // the last level's confetti goes, once the old board is out of sight (at once for the first).
    Connection hidden = _levelManager.LevelHidden.SubscribeOnce([this, level] {
        if (ILevelUI* ui = _levelUI.Get()) ui->UpdateText(*level);
        _uiFactory.GetWinParticles().Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    });
    co_await _levelManager.StartLevel(level);
    completed = false;
    // A game closed between the win and the loop's advance still takes the step: the win is
    // counted already (analytics), so the next start must not hand the level out again.
    ExecuteAnyway keepWin([this, &completed] {
        if (!completed) return;
        try {
            Advance(true);
        } catch (const std::exception& e) {
            Log::Error("The step after the won level was not taken: ", e.what());
        } catch (...) {
            Log::Error("The step after the won level was not taken");
        }
    });
    FlagWait done(completed, _ct);
    co_await done;
    DelayWait pause(kPauseAfterCompletion, false, _ct);
    co_await pause;
    keepWin.Cancel();
}

}  // namespace cascade
