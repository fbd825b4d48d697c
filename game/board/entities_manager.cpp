/*
 * Holds the current level's lists and grid, shared with the level, and forwards input to the
 * handler that level was started with. Swipes go to the handler, mode changes go straight to the
 * blocks, and results leave through the events.
 */
#include "game/board/entities_manager.h"

#include "engine/async/waits.h"
#include "game/board/block.h"
#include "game/board/entity.h"
#include "game/input/input.h"

namespace cascade {

EntitiesManager::EntitiesManager(IInput& input, IHaptics& vibrator, const EntitiesConfig& config,
                                 Settings& settings)
    : _config(config), _vibrator(vibrator) {
    // Until the first StartLevel the accessors dereference the lists and grid of this empty level.
    BuiltLevel empty;
    _entities = empty.Entities;
    _blocks = empty.Blocks;
    _grid = empty.Grid;
    _subscriptions.push_back(input.Swiped.Subscribe([this](Int2 direction) {
        if (_swipeHandler) _swipeHandler->OnSwipe(direction);
    }));
    _subscriptions.push_back(
        settings.GameModeChanged.Subscribe([this](GameMode mode) { OnGameModeChanged(mode); }));
    // First listener of our own event, so the board is ready before the others hear of the move.
    _subscriptions.push_back(MovementCompleted.Subscribe([this] { ReadyToMove.Raise(); }));
}

EntitiesManager::~EntitiesManager() = default;

bool EntitiesManager::SwipeInFlight() const {
    return _swipeHandler && _swipeHandler->SwipeInFlight();
}

void EntitiesManager::OnGameModeChanged(GameMode gameMode) {
    for (Block* block : Blocks()) block->ChangeGameMode(gameMode);
}

void EntitiesManager::StartLevel(const BuiltLevel& level, SwipeHandler& swipeHandler) {
    _blocks = level.Blocks;
    _entities = level.Entities;
    _grid = level.Grid;
    // Borrowed, not owned: the handler must outlive its use here. The board is swapped in before
    // BeginLevel because the handler reads it through this manager.
    _swipeHandler = &swipeHandler;
    swipeHandler.BeginLevel();
}

void EntitiesManager::EndLevel(Color color) {
    // The handler closes before the event goes out, so a listener that starts the next level is
    // not undone by this call.
    if (_swipeHandler) _swipeHandler->EndLevel();
    UpdateTrails(-1);
    LevelCompleted.Raise(color);
}

void EntitiesManager::UpdateTrails(float time) {
    for (Block* block : Blocks()) block->UpdateTrailTime(time);
}

Task<> EntitiesManager::HideEntities() {
    UpdateTrails(-1);
    // Hide only starts each animation; one wait covers them all, since none runs longer than the
    // full duration.
    for (Entity* entity : Entities()) entity->Hide(_config.HideDuration(), _config.HideEase(), 0);
    co_await Delay(_config.HideDuration());
}

Task<> EntitiesManager::ShowEntities() {
    for (Entity* entity : Entities()) entity->Show(_config.ShowDuration(), _config.ShowEase(), 0);
    co_await Delay(_config.HideDuration());
}

}  // namespace cascade
