#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/async/cancellation.h"
#include "engine/async/task.h"
#include "engine/core/color.h"
#include "engine/core/event.h"
#include "engine/core/int2.h"
#include "engine/core/lifetime.h"
#include "engine/core/vector.h"
#include "game/levels/built_level.h"
#include "game/levels/entities_config.h"
#include "game/levels/settings.h"

namespace cascade {

class Block;
class Entity;
class IHaptics;
class IInput;

/// Owns the board being played and resolves swipes on it: every movable entity slides one cell
/// at a time, in lockstep, until the edge or an obstacle stops it; before each step the entities
/// that met are asked what happens (pass, stop, merge, freeze, kill). What a finished swipe means
/// for the level is the business of the level's SwipeHandler.
class EntitiesManager {
public:
    class SwipeHandler;

    /// The level's goal is reached; the colour of the block that finished it.
    Event<Color> LevelCompleted;
    /// A swipe moved something and the handler has judged it.
    Event<> MovementCompleted;
    /// A swipe is fully resolved and the board takes the next one.
    Event<> ReadyToMove;

    EntitiesManager(IInput& input, IHaptics& vibrator, const EntitiesConfig& config, Settings& settings);
    EntitiesManager(const EntitiesManager&) = delete;  // its subscriptions point at it
    EntitiesManager& operator=(const EntitiesManager&) = delete;
    ~EntitiesManager();

    /// The board's lists and grid are the level's own objects, shared with the level builder.
    std::vector<Entity*>& Entities() const { return *_entities; }
    std::vector<Block*>& Blocks() const { return *_blocks; }
    const CellGrid& Grid() const { return *_grid; }
    SwipeHandler* CurrentSwipeHandler() const { return _swipeHandler; }
    /// A swipe on the board is still being resolved (its steps, or its handler's judgement, as
    /// the boss celebration). The board must not be rebuilt under it.
    bool SwipeInFlight() const;

    /// Plays `level` with `swipeHandler` from now on.
    void StartLevel(const BuiltLevel& level, SwipeHandler& swipeHandler);
    /// Ends the level: swipes are dropped, trails go off, LevelCompleted is raised.
    void EndLevel(Color color);
    /// Every block's trail: a positive time clears it and lets it emit; otherwise off.
    void UpdateTrails(float time);
    /// Trails off, every entity shrinks away; completes after the hide duration.
    Task<> HideEntities();
    /// Every entity grows in; completes after the hide duration, whatever the show duration.
    Task<> ShowEntities();

private:
    void OnGameModeChanged(GameMode gameMode);

    const EntitiesConfig& _config;
    IHaptics& _vibrator;
    std::shared_ptr<std::vector<Entity*>> _entities;
    std::shared_ptr<std::vector<Block*>> _blocks;
    std::shared_ptr<CellGrid> _grid;
    SwipeHandler* _swipeHandler = nullptr;
    std::vector<Connection> _subscriptions;
};

/// Resolves swipes on the manager's board for one kind of level, and judges each swipe that
/// moved something. One instance per kind, reused from level to level. The swipe engine (its
/// steps, the answers acted on) is swipe_engine.cpp; the derived handlers only judge the win.
class EntitiesManager::SwipeHandler {
public:
    /// Holds IsSwiping up while a swipe moves the board, down again on every way out.
    class SwipingContext {
    public:
        explicit SwipingContext(SwipeHandler& handler);
        ~SwipingContext();
        SwipingContext(const SwipingContext&) = delete;  // one bracket, one release
        SwipingContext& operator=(const SwipingContext&) = delete;

    private:
        SwipeHandler* _handler;
        LifetimeWatch _watch;
        int _levelRun;  // the level's end or the next level's start owns the flag afterwards
    };

    SwipeHandler(cascade::EntitiesManager& entitiesManager, const EntitiesConfig& config);
    virtual ~SwipeHandler();
    SwipeHandler(const SwipeHandler&) = delete;  // its flows point at it
    SwipeHandler& operator=(const SwipeHandler&) = delete;

    cascade::EntitiesManager& EntitiesManager() const { return _entitiesManager; }
    const EntitiesConfig& Config() const { return _config; }
    /// True while a swipe is resolved and from the end of a level until the next begins; a swipe
    /// arriving meanwhile is dropped.
    bool IsSwiping() const { return _isSwiping; }
    void SetIsSwiping(bool swiping) { _isSwiping = swiping; }
    /// (width, height) of the grid, taken when the level begins.
    Int2 LevelSize() const { return _levelSize; }
    std::vector<Entity*>& Entities() const { return _entitiesManager.Entities(); }
    std::vector<Block*>& Blocks() const { return _entitiesManager.Blocks(); }
    const CellGrid& Grid() const { return _entitiesManager.Grid(); }
    /// Steps waited by the swipe being resolved, or by the last one.
    int StepWaits() const { return _stepWaits; }
    /// A swipe's flow has not ended yet, whether or not the level still takes swipes.
    bool SwipeInFlight() const { return _swipesInFlight > 0; }

    void BeginLevel();
    void EndLevel();
    /// Starts resolving a swipe on its own and returns at once. A direction that is not one of
    /// the four unit vectors is dropped with a warning.
    void OnSwipe(Int2 direction);

    /// Moves the entities until nothing moves; true when some step had an entity left moving.
    Task<bool> ProcessMovement(Int2 direction, std::vector<Entity*> entities, float time);
    /// Answers the entities that share a cell; returns the number of block merges.
    int32_t HandlePenetration(std::vector<Entity*>& movingEntities, std::vector<Entity*>& obstacles,
                              std::vector<Entity*>& entities);
    /// Stops entities at the board's edge and behind obstacles that stop them.
    void HandleCollisions(Int2 direction, std::vector<Entity*>& obstacles,
                          std::vector<Entity*>& movingEntities, std::vector<Entity*>& entities);
    /// Steps every entity of the list one cell; completes `time` seconds later. Entities that do
    /// not move (frozen ones in the first step) leave the list after their step.
    Task<> MoveMany(Int2 direction, std::vector<Entity*>& entities, float time);
    /// The world position of the cell after `from` along `dir`, kept on the board.
    Vec3 GetNextPosition(Int2 from, Int2 dir) const;
    /// Each coordinate clamped onto the board.
    Int2 ClampPosition(Int2 pos) const;

protected:
    /// Advances whenever a level begins or ends, so a flow can tell that its level is over.
    int LevelRun() const { return _levelRun; }
    virtual void OnLevelStarted() {}
    virtual void OnLevelEnded() {}
    /// Judges a swipe that moved something.
    virtual Task<> OnMovementCompleted() { return {}; }

private:
    Task<> ResolveSwipe(Int2 direction);
    /// Kills an entity and takes it out of the board's lists and of every list of the swipe;
    /// true when it was still moving.
    bool KillEntity(Entity* entity, std::vector<Entity*>& movingEntities, std::vector<Entity*>& obstacles,
                    std::vector<Entity*>& entities);

    cascade::EntitiesManager& _entitiesManager;
    const EntitiesConfig& _config;
    bool _isSwiping = false;
    Int2 _levelSize;
    int _stepWaits = 0;
    int _levelRun = 0;  // advances when a level begins and when it ends
    int _swipesInFlight = 0;
    Lifetime _lifetime;
    CancellationTokenSource _destroyed;  // ends a swipe still running when the handler goes
};

}  // namespace cascade
