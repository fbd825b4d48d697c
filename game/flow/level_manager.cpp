/*
 * Takes the game from one level to the next: it builds the board, plays the slides, counts swipes,
 * awards stars and handles the restart button and the rewarded skip. StartLevel hides the old
 * board, builds the new one and hands it to the entities manager, whose events then drive the
 * counting and the completion here. RestartLevel refills the same board with swipes locked.
 * _levelOver, _starsDue and _skipping decide which clicks and movements still count around a win.
 * The swipe counter and the par watch run beside this as tasks, and each must be cancelled before
 * it is destroyed or replaced.
 */
#include "game/flow/level_manager.h"

#include <stdexcept>

#include "engine/async/waits.h"
#include "engine/core/execute_anyway.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/di/container.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template.h"
#include "game/board/entities_manager.h"
#include "game/board/swipe_handler_provider.h"
#include "game/construction/level_builder.h"
#include "game/construction/platform.h"
#include "game/effects/effect_applier.h"
#include "game/effects/effect_config.h"
#include "game/effects/effect_library.h"
#include "game/effects/effect_manager.h"
#include "game/effects/preferences.h"
#include "game/flow/first_hints.h"
#include "game/flow/level_scores.h"
#include "game/flow/tutorial.h"
#include "game/input/input.h"
#include "game/levels/levels_config.h"
#include "game/levels/settings.h"
#include "game/ui/ui_factory.h"

namespace cascade {

LevelManager::LevelManager(EntitiesManager& entitiesManager, IUIFactory& uiFactory, IInput& input,
                           LevelBuilder& levelBuilder, SwipeHandlerProvider& swipeHandlerProvider,
                           const LevelsConfig& config, Settings& settings, const Container& container)
    : _levelBuilder(levelBuilder),
      _config(config),
      _entitiesManager(entitiesManager),
      _uiFactory(uiFactory),
      _input(input),
      _settings(settings),
      _swipeHandlerProvider(swipeHandlerProvider) {
    std::shared_ptr<Template> platformPrefab = Resources::Load(config.PlatformPrefab());
    if (!platformPrefab)
        throw std::runtime_error("the platform template \"" + config.PlatformPrefab() +
                                 "\" is not registered");
    GameObject& object = container.Instantiate(*platformPrefab);
    _transform = &object.GetTransform();
    cascade::Platform* platform = object.GetComponent<cascade::Platform>();
    if (!platform || !platform->Plate() || !platform->Floor())
        throw std::runtime_error("the platform template \"" + config.PlatformPrefab() +
                                 "\" needs a Platform with its level plate and floor renderer");
    _platform = platform;
    if (!platform->WinEffect()) {
        // A platform template without its win effect gets the game's own.
        EffectConfigComponent& win = object.AddComponent<EffectConfigComponent>();
        win.Effect().SetEffectName(effect_library::kPlatformWin);
        win.Effect().SetParent(_transform);
        if (EffectManager* effects = container.Find<EffectManager>()) win.Effect().Construct(*effects);
        platform->SetWinEffect(win);
    }
    _levelBuilder.SetPlatform(*platform);
    SetColors();

    // These three are optional: each may be null, and the code that uses them tests for it.
    _hints = container.Find<FirstHints>();
    _scores = container.Find<LevelScores>();
    _preferences = container.Find<Preferences>();

    // The restart button goes off with a swipe and comes back when the entities are ready to move
    // again, so a rebuild is not started from it in mid-slide.
    _lockRestart = _input.Swiped.Subscribe([this](Int2) { SetRestartInteractable(false); });
    _unlockRestart = _entitiesManager.ReadyToMove.Subscribe([this] {
        // After a win the entities can become ready once more, but the finished level must not
        // offer a restart.
        if (!_levelOver) SetRestartInteractable(true);
    });
    _levelCompleted =
        _entitiesManager.LevelCompleted.Subscribe([this](Color color) { OnLevelCompleted(color); });
    _movementCompleted = _entitiesManager.MovementCompleted.Subscribe([this] { OnMovementCompleted(); });
}

LevelManager::~LevelManager() {
    // The counter's guard hides its button: it ends here, while the factory still exists.
    _swipesCounter.reset();
    if (_parWatchCts) _parWatchCts->Cancel();
    _parWatch.reset();
    // A restart still under way has its lock in the input, which this class does not own, so the
    // lock is taken out here.
    if (_restartLock) _input.RemoveRestriction(_restartLock.get());
}

void LevelManager::SetColors() {
    const auto& colors = _settings.EnvironmentColors();
    if (!colors) return;
    const cascade::Platform& platform = *_platform;
    for (Renderer* renderer : platform.GetGameObject().GetComponentsInChildren<Renderer>(true)) {
        if (renderer == platform.Floor()) continue;  // the floor takes its colour from the level builder
        // Each renderer gets its own copy, because colouring the shared material in place would
        // tint everything else that uses it.
        auto material = renderer->SharedMaterial() ? std::make_shared<Material>(*renderer->SharedMaterial())
                                                   : std::make_shared<Material>();
        material->color = colors->PlatformColor();
        renderer->SetSharedMaterial(std::move(material));
    }
}

void LevelManager::SetRestartInteractable(bool value) {
    if (ILevelUI* levelUI = _levelUI.Get()) levelUI->SetRestartInteractable(value);
}

Task<> LevelManager::StartLevel(LevelPtr level) {
    if (!level) throw std::invalid_argument("LevelManager::StartLevel needs a level");
    if (!_winParticles) _winParticles = &_uiFactory.GetWinParticles();
    // The click is subscribed together with fetching the panel, so starting further levels does
    // not add a second subscription.
    if (!_levelUI) {
        ILevelUI& levelUI = _uiFactory.GetLevelUI();
        _levelUI = PanelRef<ILevelUI>(levelUI);
        _restartClicked = levelUI.RestartClicked.Subscribe([this] { OnRestartClicked(); });
    }
    SetRestartInteractable(false);
    BeginSwipesCount(*level);

    // The same level again is refilled in place. The rebuild runs on its own, so StartLevel
    // returns without waiting for its end, and LevelStarted is not raised on this path.
    if (level == _currentLevel) {
        _levelOver = false;
        RestartLevel().Forget();
        co_return;
    }

    if (_animateTransition) co_await _levelBuilder.AnimateHide();
    co_await SwipeLanded();
    // Raised after the old board has slid away and before the next is built, which is when
    // listeners can change what belongs to the old board unseen.
    LevelHidden();
    InitLevel(level);
    // The last board, its effects and panels are gone and the next is built: a quiet moment to
    // give their memory back, before the new board's slide.
    ReturnFreedMemory();
    // ResetSwipes shows the par and WatchPar asks whether it is being searched for, so the scores
    // move to the new level before both.
    if (_scores) _scores->BeginLevel(*_currentLevel);
    ResetSwipes();
    WatchPar();
    Log::Info("Started level ", level->name);
    if (_animateTransition) co_await _levelBuilder.AnimateShow();
    SpawnTutorialIfNeeded(*_currentLevel);
    _entitiesManager.StartLevel(_builtLevel, _swipeHandlerProvider[*_currentLevel]);
    // Cleared only when the new board is in play; until then a restart click that follows a win is
    // ignored.
    _levelOver = false;
    SetRestartInteractable(true);
    LevelStarted();
}

void LevelManager::InitLevel(LevelPtr level) {
    HideTutorial();
    _currentLevel = std::move(level);
    _builtLevel = _levelBuilder.Build(*_currentLevel);
}

Task<> LevelManager::RestartLevel() {
    SetRestartInteractable(false);
    BeginSwipesCount(*_currentLevel);
    ResetSwipes();
    auto lock = std::make_shared<InputLock>();
    // The member lets the destructor remove the lock if this object goes while the rebuild is
    // unfinished.
    _restartLock = lock;
    _input.AddRestriction(lock);
    // Whatever ends the rebuild, swipes must come back.
    ExecuteAnyway unlock([this, raw = lock.get()] {
        _input.RemoveRestriction(raw);
        // Compared by pointer, so this guard clears only its own lock and not one that a later
        // restart has stored.
        if (_restartLock.get() == raw) _restartLock.reset();
    });
    HideTutorial();
    co_await _entitiesManager.HideEntities();
    // Respawn reuses the built level and its entities, so it has to wait until nothing slides on
    // them any more.
    co_await SwipeLanded();
    LevelHidden();
    _builtLevel = _levelBuilder.Respawn(*_currentLevel, _builtLevel);
    _levelBuilder.RecalculateCamera();
    _entitiesManager.StartLevel(_builtLevel, _swipeHandlerProvider[*_currentLevel]);
    co_await _entitiesManager.ShowEntities();
    SpawnTutorialIfNeeded(*_currentLevel);
    // Swipes are given back before the restart button comes on; the Cancel after it keeps the
    // guard from acting a second time when the function ends.
    unlock.Dispose();
    unlock.Cancel();
    SetRestartInteractable(true);
}

Task<> LevelManager::SwipeLanded() {
    // The build takes the board's entities back to the pools or destroys them; a swipe still
    // sliding on them (one a rewarded skip ended, or a boss celebration) finishes first.
    if (!_entitiesManager.SwipeInFlight()) co_return;
    auto landed = [this] { return !_entitiesManager.SwipeInFlight(); };
    co_await WaitUntil(landed);
}

void LevelManager::OnRestartClicked() {
    // A finished level is not rebuilt: the game is already moving on to the next.
    if (!_currentLevel || IsRestarting() || _levelOver) return;
    Restarted();
    RestartLevel().Forget();
}

void LevelManager::OnLevelCompleted(Color color) {
    if (_swipesCounterCts) _swipesCounterCts->Cancel();
    // A win by play is followed by the movement that made it; a skip by none.
    _starsDue = !_skipping && !_levelOver;
    // CountSwipes sets this just before it ends the level; it is used up here so that the next win
    // by play earns its stars.
    _skipping = false;
    _animateTransition = true;
    _levelOver = true;
    // The flags above are set first, so a listener that acts on the event at once finds the level
    // already over.
    Completed();
    SetRestartInteractable(false);
    if (EffectConfigComponent* winEffect = _platform ? _platform->WinEffect() : nullptr)
        EffectApplier::ChangeEffectColor(winEffect->PlayEffectInParent(), color);
    if (ParticleSystem* particles = _winParticles.Get()) particles->Play();
}

void LevelManager::ResetSwipes() {
    _swipesMade = 0;
    _lastStars = 0;
    _starsDue = false;
    ShowSwipes();
}

void LevelManager::ShowSwipes() {
    ILevelUI* levelUI = _levelUI.Get();
    if (!levelUI) return;
    // Stays empty without scores or while the par is still unknown, and the panel is given the
    // count with no par.
    std::optional<int32_t> par;
    if (_scores) par = _scores->Par();
    levelUI->ShowSwipes(_swipesMade, par);
}

void LevelManager::WatchPar() {
    if (_parWatchCts) _parWatchCts->Cancel();
    _parWatch.reset();  // cancelled above, so it has ended
    _parWatchCts.reset();
    // With no search going on there is nothing to wait for: ResetSwipes has just shown what is
    // known.
    if (!_scores || !_scores->Searching()) return;
    _parWatchCts.emplace();
    _parWatch.emplace(ShowParWhenFound(_parWatchCts->Token()));
}

Task<> LevelManager::ShowParWhenFound(CancellationToken ct) {
    // The worker wakes no frame of its own: a look ten times a second on the real clock.
    while (_scores->Searching() && !_scores->Par()) {
        DelayWait pause(0.1f, true, ct);
        co_await pause;
    }
    // Reached when the par is found and also when the search ends without one; a cancelled wait
    // does not get here.
    ShowSwipes();
}

void LevelManager::OnMovementCompleted() {
    if (!_currentLevel) return;
    // Movements after the win (a boss celebration's) are not the player's.
    if (_levelOver && !_starsDue) return;
    // The winning movement is counted before the stars are worked out: after two swipes, a third
    // that wins raises the count to 3, and AwardStars rates 3 against the par.
    ++_swipesMade;
    ShowSwipes();
    if (_starsDue) AwardStars();
}

void LevelManager::AwardStars() {
    // Cleared before the early returns, so a win without a par also uses up its turn and later
    // movements are no longer counted.
    _starsDue = false;
    if (!_scores || !_scores->HasPar()) return;
    const std::optional<int> par = _scores->Par();
    if (!par) return;  // still being worked out: this win goes without stars
    _lastStars = LevelScores::StarsFor(_swipesMade, *par);
    _scores->RecordStars(_currentLevel->name, _lastStars);
    const bool animate = !_preferences || !_preferences->ReducedMotion();
    if (ILevelUI* levelUI = _levelUI.Get()) levelUI->ShowStars(_lastStars, animate);
}

void LevelManager::SpawnTutorialIfNeeded(const Level& level) {
    if (_hints) _hints->ShowIfNew(level);
    const std::vector<Int2>* swipes = level.Swipes();
    // The tutorial needs both the level's flag and a list of swipes to show; the hints above
    // depend on neither.
    if (!level.tutorialNeeded || !swipes || swipes->empty()) return;
    _tutorial = std::make_unique<Tutorial>(_input, *swipes, _entitiesManager, _uiFactory);
}

void LevelManager::HideTutorial() {
    if (_hints) _hints->Hide();
    if (_tutorial) _tutorial->Hide();
    _tutorial.reset();
}

void LevelManager::BeginSwipesCount(const Level& level) {
    if (!_settings.AllowSkip()) return;
    // The order matters: the old task is cancelled, then destroyed, which runs its guard and hides
    // its reward button, and only then does the new count begin.
    if (_swipesCounterCts) _swipesCounterCts->Cancel();
    _swipesCounterCts.emplace();
    CancellationToken token = _swipesCounterCts->Token();
    _swipesCounter.reset();  // cancelled above, so it has ended
    _swipesCounter.emplace(CountSwipes(level.difficulty, token));
}

Task<> LevelManager::CountSwipes(Level::Difficulty difficulty, CancellationToken ct) {
    int count = 0;
    // This count is separate from _swipesMade and starts at zero with each task. It lives in the
    // coroutine, as does the connection that refers to it.
    Connection counting = _entitiesManager.MovementCompleted.Subscribe([&count] { ++count; });
    const int rewardAfter = _config.GetRewardedSwipesCount(difficulty);
    // With a limit of 5 the button is fetched after the fifth movement; a limit of zero or less
    // skips the wait.
    while (count < rewardAfter) {
        // The count grows only in frames a swipe keeps awake: this look needs none of its own.
        AwakeFrameWait frame(ct);
        co_await frame;
    }

    IRewardButton& button = _uiFactory.GetRewardButton();
    // The guard below can run after the panel is gone, so it goes through this reference and not
    // through `button`.
    PanelRef<IRewardButton> buttonRef(button);
    std::optional<bool> result;
    Connection watched = button.RewardWatched.Subscribe([&result](bool value) { result = value; });
    ExecuteAnyway hide([&buttonRef] {
        if (IRewardButton* shown = buttonRef.Get()) shown->Hide();
    });
    for (;;) {
        if (ct.IsCancellationRequested()) break;
        // A report of false leaves the button up and comes back here; without the reset the old
        // answer would end the next wait at once.
        result.reset();
        ConditionWait reported([&result] { return result.has_value(); }, ct);
        co_await reported;
        if (*result) {
            // Set before EndLevel, so that the completion it causes is taken as a skip and gives
            // no stars.
            _skipping = true;
            _entitiesManager.EndLevel(Color::White());
            co_return;
        }
    }
}

}  // namespace cascade
