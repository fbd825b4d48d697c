#pragma once

#include <memory>
#include <optional>

#include "engine/async/cancellation.h"
#include "engine/async/task.h"
#include "engine/core/color.h"
#include "engine/core/event.h"
#include "engine/scene/ref.h"
#include "game/flow/panel_ref.h"
#include "game/levels/built_level.h"
#include "game/levels/level.h"
#include "game/ui/ui_panels.h"

namespace cascade {

class Container;
class EffectConfigComponent;
class EntitiesManager;
class FirstHints;
class GameObject;
class IInput;
class IUIFactory;
class InputLock;
class LevelBuilder;
class LevelScores;
class LevelsConfig;
class ParticleSystem;
class Platform;
class Preferences;
class Settings;
class SwipeHandlerProvider;
class Transform;
class Tutorial;

/// The life of one level on the board: the old board out, the new one built and shown, the
/// tutorial where the level wants it, the board live; a restart rebuilds the same level behind
/// an input lock; a completion plays the win effects. The swipe counter that offers the
/// rewarded skip runs here too, one per level start or restart.
class LevelManager {
public:
    /// The current level was won or skipped.
    Event<> Completed;
    /// A level started by StartLevel is ready for input; a restart does not raise it.
    Event<> LevelStarted;
    /// The player pressed restart; raised before the rebuild begins.
    Event<> Restarted;
    /// The old board is out of sight (at once for the first level), before the next is built.
    Event<> LevelHidden;

    /// `container` makes the platform from LevelsConfig::PlatformPrefab() in its scene, so that
    /// the platform's effect call is injected.
    LevelManager(EntitiesManager& entitiesManager, IUIFactory& uiFactory, IInput& input,
                 LevelBuilder& levelBuilder, SwipeHandlerProvider& swipeHandlerProvider,
                 const LevelsConfig& config, Settings& settings, const Container& container);
    ~LevelManager();
    LevelManager(const LevelManager&) = delete;  // its subscriptions and flows point at it
    LevelManager& operator=(const LevelManager&) = delete;

    /// Completes when the level is ready for input; for the level already on the board it
    /// launches the restart and completes at once.
    Task<> StartLevel(LevelPtr level);

    /// The level on the board, or nullptr before the first start.
    const LevelPtr& CurrentLevel() const { return _currentLevel; }
    /// The running tutorial, or nullptr.
    Tutorial* CurrentTutorial() const { return _tutorial.get(); }
    /// The platform all entities of the board stand on.
    Transform* Platform() const { return _transform; }
    /// A restart is being run (its input lock is registered).
    bool IsRestarting() const { return _restartLock != nullptr; }
    /// The board movements made on the level since it started or was restarted.
    int32_t SwipesMade() const { return _swipesMade; }
    /// The stars the last win earned against its par; 0 before a win, for a skip, a boss level
    /// or a level whose par was not known by the end.
    int32_t LastStars() const { return _lastStars; }

private:
    void OnLevelCompleted(Color color);
    Task<> RestartLevel();
    /// Completes once no swipe of the board is being resolved any more; at once when none is.
    Task<> SwipeLanded();
    void OnRestartClicked();
    void InitLevel(LevelPtr level);
    void SpawnTutorialIfNeeded(const Level& level);
    void HideTutorial();
    void SetColors();
    void SetRestartInteractable(bool value);
    void BeginSwipesCount(const Level& level);
    /// A fresh count for the level on the board, shown on the HUD.
    void ResetSwipes();
    void ShowSwipes();
    void OnMovementCompleted();
    /// The win is judged against the par: the stars show and the best is kept.
    void AwardStars();
    /// Shows the par once the worker has found it (the count shows without it meanwhile).
    void WatchPar();
    Task<> ShowParWhenFound(CancellationToken ct);
    Task<> CountSwipes(Level::Difficulty difficulty, CancellationToken ct);

    Transform* _transform = nullptr;
    LevelBuilder& _levelBuilder;
    const LevelsConfig& _config;
    EntitiesManager& _entitiesManager;
    IUIFactory& _uiFactory;
    IInput& _input;
    Settings& _settings;
    SwipeHandlerProvider& _swipeHandlerProvider;
    LevelPtr _currentLevel;
    PanelRef<ILevelUI> _levelUI;
    std::unique_ptr<Tutorial> _tutorial;
    FirstHints* _hints = nullptr;  ///< the container's, when it has them
    LevelScores* _scores = nullptr;  ///< likewise
    const Preferences* _preferences = nullptr;
    int32_t _swipesMade = 0;
    int32_t _lastStars = 0;
    // Set by a win by play: its stars are given once its last movement has been counted. A skip
    // ends the level with no stars.
    bool _starsDue = false;
    bool _skipping = false;
    Connection _movementCompleted;
    std::optional<CancellationTokenSource> _parWatchCts;
    std::optional<Task<>> _parWatch;
    BuiltLevel _builtLevel;
    bool _animateTransition = false;
    // From a completion until the next start has made the board live: the board is no longer
    // played, so neither a restart nor the end of its last swipe may turn restarting on again.
    bool _levelOver = false;
    std::optional<CancellationTokenSource> _swipesCounterCts;
    Ref<ParticleSystem> _winParticles;

    Ref<cascade::Platform> _platform;  // its plate, floor and win effect, made by the template
    std::shared_ptr<InputLock> _restartLock;
    Connection _restartClicked;
    Connection _lockRestart;
    Connection _unlockRestart;
    Connection _levelCompleted;
    // The running counter; a new one replaces it only after it was cancelled.
    std::optional<Task<>> _swipesCounter;
};

}  // namespace cascade
