#pragma once

#include "engine/async/cancellation.h"
#include "engine/async/task.h"
#include "game/flow/panel_ref.h"
#include "game/levels/level.h"
#include "game/ui/ui_panels.h"

namespace cascade {

class IUIFactory;
class LevelManager;
class LevelProvider;

/// The endless sequence of levels: the provider's current level is started, its completion
/// awaited, and after a short pause the provider and the progress bar advance to the next.
class Gameplay {
public:
    /// The pause between a completion and the next level, in game time.
    static constexpr float kPauseAfterCompletion = 0.5f;

    Gameplay(LevelManager& levelManager, LevelProvider& levelProvider, IUIFactory& uiFactory,
             CancellationToken ct);
    Gameplay(const Gameplay&) = delete;  // its flow points at it
    Gameplay& operator=(const Gameplay&) = delete;

    /// Never completes normally; ends when the token is cancelled or a level fails to start.
    Task<> GameLoop();

    /// The level being played; nullptr before the loop starts.
    const LevelPtr& CurrentLevel() const { return _currentLevel; }

private:
    Task<> LevelAttempt(LevelPtr level);
    void UpdateProgressBar();
    /// The step after a won level: the provider and the progress bar move on. `closing`: the
    /// game is closing, so no panel is made for it.
    void Advance(bool closing);

    CancellationToken _ct;
    LevelManager& _levelManager;
    LevelProvider& _levelProvider;
    IUIFactory& _uiFactory;
    PanelRef<ILevelUI> _levelUI;
    PanelRef<IProgressBar> _progressBar;
    LevelPtr _currentLevel;
};

}  // namespace cascade
