/*
 * Resolves a swipe as a series of one-cell steps until nothing movable is left in motion. OnSwipe
 * starts the ResolveSwipe coroutine, which sets the step time and hands a copy of the entity list
 * to ProcessMovement. Each round there first settles entities sharing a cell, then stops those
 * with something in front, then moves the rest. The rounds share three lists by reference:
 * entities in play, movers and obstacles. Since a level can end during a wait, _levelRun is
 * compared afterwards to tell whether the flow still belongs to the current level.
 */
#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/async/waits.h"
#include "engine/core/execute_anyway.h"
#include "engine/core/log.h"
#include "engine/haptics/haptics.h"
#include "engine/scene/game_object.h"
#include "game/board/block.h"
#include "game/board/entities_manager.h"
#include "game/board/entity.h"

// The swipe engine: one swipe's steps on the manager's board. The entities' answers come from
// the rules table (rules.h); this file only acts on them.

namespace cascade {
namespace {
// Compares as Entity pointers, so the typed block list can be searched with a plain Entity. The
// result tells whether anything was removed, which HandlePenetration needs to correct its index.
template <typename T>
bool EraseFirst(std::vector<T*>& list, const Entity* entity) {
    auto it =
        std::find_if(list.begin(), list.end(), [entity](T* e) { return static_cast<Entity*>(e) == entity; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

bool Contains(const std::vector<Entity*>& list, const Entity* entity) {
    return std::find(list.begin(), list.end(), entity) != list.end();
}

// Accepts just the four unit vectors: the direction is added to a cell once per step, so (2, 0)
// would jump over a cell and (1, 1) would move diagonally.
bool IsSwipeDirection(Int2 d) {
    return (d.x == 0 && (d.y == 1 || d.y == -1)) || (d.y == 0 && (d.x == 1 || d.x == -1));
}
}  // namespace

// Marks the handler busy for the lifetime of this object and remembers which level that was.
EntitiesManager::SwipeHandler::SwipingContext::SwipingContext(SwipeHandler& handler)
    : _handler(&handler), _watch(handler._lifetime.Watch()), _levelRun(handler._levelRun) {
    _handler->_isSwiping = true;
}

// Clears the flag only for a living handler still in the same level. EndLevel leaves the flag set,
// and a flow finishing late must not reopen input after it.
EntitiesManager::SwipeHandler::SwipingContext::~SwipingContext() {
    if (_watch.Alive() && _handler->_levelRun == _levelRun) _handler->_isSwiping = false;
}

EntitiesManager::SwipeHandler::SwipeHandler(cascade::EntitiesManager& entitiesManager,
                                            const EntitiesConfig& config)
    : _entitiesManager(entitiesManager), _config(config) {}

EntitiesManager::SwipeHandler::~SwipeHandler() {
    _destroyed.Cancel();
}

// The new run number makes flows suspended since an earlier level recognise themselves as stale.
// The size is stored before the hook runs, because a handler may size its own tables by it.
void EntitiesManager::SwipeHandler::BeginLevel() {
    ++_levelRun;
    _isSwiping = false;
    _levelSize = Grid().Size();
    OnLevelStarted();
}

// Leaves the handler marked as swiping, so ResolveSwipe turns swipes away until BeginLevel clears
// the flag.
void EntitiesManager::SwipeHandler::EndLevel() {
    ++_levelRun;
    _isSwiping = true;
    OnLevelEnded();
}

void EntitiesManager::SwipeHandler::OnSwipe(Int2 direction) {
    if (!IsSwipeDirection(direction)) {
        Log::Warning("A swipe of (", direction.x, ", ", direction.y, ") is no direction; dropped");
        return;
    }
    ResolveSwipe(direction).Forget(_destroyed.Token());
}

Task<> EntitiesManager::SwipeHandler::ResolveSwipe(Int2 direction) {
    // A swipe made while another is resolving is dropped, not queued, and does not enter the
    // in-flight count.
    if (_isSwiping) co_return;
    // Counted until the flow ends, however it ends, while the handler exists.
    ++_swipesInFlight;
    ExecuteAnyway landed([this, watch = _lifetime.Watch()] {
        if (watch.Alive()) --_swipesInFlight;
    });
    cascade::EntitiesManager& manager = _entitiesManager;
    manager.UpdateTrails(_config.TrailTime());
    const int levelRun = _levelRun;
    {
        // The inner scope releases the busy flag before OnMovementCompleted, so a handler that
        // needs input blocked there has to set it again itself.
        SwipingContext context(*this);
        std::vector<Entity*> entities = manager.Entities();
        const int n = direction.x != 0 ? Grid().Width() : Grid().Height();
        // Caps the time to cross the whole board. With 0.1 s per cell, 8 cells and a maximum of
        // 0.5 s, the crossing would take 0.8 s, so each step gets 0.5 / 8 = 0.0625 s.
        const float t = _config.TimePerCell() * float(n) > _config.MaxMoveTime()
                            ? _config.MaxMoveTime() / float(n)
                            : _config.TimePerCell();
        bool moved = co_await ProcessMovement(direction, std::move(entities), t);
        // The level ended while the board moved (a rewarded skip): its board is not judged again.
        if (_levelRun != levelRun) co_return;
        if (!moved) {
            manager.ReadyToMove.Raise();
            co_return;
        }
    }
    co_await OnMovementCompleted();
    manager.MovementCompleted.Raise();
}

// Returns true if any round still had something in the moving list after the collision pass. On a
// row of 3, a lone block swiped right from x = 0 moves in two rounds and is stopped at the edge in
// the third, giving two iterations but three step waits.
Task<bool> EntitiesManager::SwipeHandler::ProcessMovement(Int2 direction, std::vector<Entity*> entities,
                                                          float time) {
    int iterations = 0;
    _stepWaits = 0;
    std::vector<Entity*> obstacles;
    std::vector<Entity*> movingEntities;
    obstacles.reserve(entities.size() * 2);
    movingEntities.reserve(entities.size() * 2);
    for (Entity* e : entities) {
        if (e->IsMovable())
            movingEntities.push_back(e);
        else
            obstacles.push_back(e);
        // A frozen entity takes the first step's Step call, so its model answers the swipe.
        if (e->IsFrozen()) movingEntities.push_back(e);
    }
    auto anyMovable = [&movingEntities] {
        return std::any_of(movingEntities.begin(), movingEntities.end(),
                           [](Entity* e) { return e->IsMovable(); });
    };
    while (anyMovable()) {
        // Penetration comes first, so entries made by the previous step are settled, and killed
        // entities gone, before anyone is checked for blocking.
        int32_t merges = HandlePenetration(movingEntities, obstacles, entities);
        HandleCollisions(direction, obstacles, movingEntities, entities);
        if (!movingEntities.empty()) ++iterations;
        if (merges >= 1) _entitiesManager._vibrator.Feedback(merges);
        co_await MoveMany(direction, movingEntities, time);
    }
    co_return iterations >= 1;
}

// Each mover is matched with the first other entity found in its cell. Returns the number of
// merges, which sets the vibration; a gate's gain happens inside OnPenetrated and is not counted.
int32_t EntitiesManager::SwipeHandler::HandlePenetration(std::vector<Entity*>& movingEntities,
                                                         std::vector<Entity*>& obstacles,
                                                         std::vector<Entity*>& entities) {
    int32_t count = 0;
    // Every removal from the moving list steps the index back, wherever the entity stood.
    for (ptrdiff_t i = 0; i < ptrdiff_t(movingEntities.size()); ++i) {
        Entity* penetrator = movingEntities[size_t(i)];
        const Int2 cell = penetrator->PositionInGrid();
        Entity* penetrated = nullptr;
        for (Entity* e : entities)
            if (e != penetrator && e->PositionInGrid() == cell) {
                penetrated = e;
                break;
            }
        if (!penetrated) continue;
        const PenetrationStrategy s = penetrated->OnPenetrated(penetrator);
        if (s == PenetrationStrategy::None) continue;
        // Flags combine and act in this order. A frozen block entered by its equal answers Merge,
        // Freeze and KillPenetrated (2 + 4 + 16 = 22): the newcomer grows, becomes the obstacle in
        // that cell, and the old block goes.
        if (HasFlag(s, PenetrationStrategy::Merge)) {
            auto* block = dynamic_cast<Block*>(penetrator);
            if (!block)
                throw std::logic_error("'" + penetrated->GetGameObject().Name() + "' answered Merge to '" +
                                       penetrator->GetGameObject().Name() + "', which is not a block");
            block->Merge(kMergeGain);
            ++count;
        }
        if (HasFlag(s, PenetrationStrategy::Freeze)) {
            obstacles.push_back(penetrator);
            penetrator->Freeze();
        }
        if (HasFlag(s, PenetrationStrategy::Stop))
            if (EraseFirst(movingEntities, penetrator)) --i;
        if (HasFlag(s, PenetrationStrategy::KillPenetrator))
            if (KillEntity(penetrator, movingEntities, obstacles, entities)) --i;
        if (HasFlag(s, PenetrationStrategy::KillPenetrated))
            if (KillEntity(penetrated, movingEntities, obstacles, entities)) --i;
    }
    return count;
}

// Takes the entity out of play at once, even if its Kill is still animating. Both the manager's
// lists and this swipe's copies must drop it. Returns whether it was among the movers.
bool EntitiesManager::SwipeHandler::KillEntity(Entity* entity, std::vector<Entity*>& movingEntities,
                                               std::vector<Entity*>& obstacles,
                                               std::vector<Entity*>& entities) {
    entity->Kill();
    EraseFirst(Blocks(), entity);
    EraseFirst(Entities(), entity);
    EraseFirst(entities, entity);
    // Every occurrence: a dead entity stopped twice must not stand in anybody's way.
    std::erase(obstacles, entity);
    return EraseFirst(movingEntities, entity);
}

void EntitiesManager::SwipeHandler::HandleCollisions(Int2 direction, std::vector<Entity*>& obstacles,
                                                     std::vector<Entity*>& movingEntities,
                                                     std::vector<Entity*>& entities) {
    // The edge: every movable entity, stopped ones included.
    for (Entity* e : entities) {
        if (!e->IsMovable()) continue;
        const Int2 next = e->PositionInGrid() + direction;
        if (ClampPosition(next) == next) continue;
        EraseFirst(movingEntities, e);
        // Runs again every round for an entity resting at the edge, hence the check against a
        // second entry.
        if (!Contains(obstacles, e)) obstacles.push_back(e);
    }
    // Obstacles, front to back: each one stopped stops the one behind it in the same pass.
    for (size_t i = 0; i < obstacles.size(); ++i) {
        Entity* obstacle = obstacles[i];
        const Int2 blockingPosition = obstacle->PositionInGrid() - direction;
        auto it = std::find_if(movingEntities.begin(), movingEntities.end(), [blockingPosition](Entity* e) {
            return e->PositionInGrid() == blockingPosition;
        });
        if (it == movingEntities.end()) continue;
        Entity* mover = *it;
        if (obstacle->OnBlocking(mover) != CollisionStrategy::Stop) continue;
        obstacles.push_back(mover);
        movingEntities.erase(it);
    }
}

Task<> EntitiesManager::SwipeHandler::MoveMany(Int2 direction, std::vector<Entity*>& entities, float time) {
    ++_stepWaits;
    for (ptrdiff_t i = 0; i < ptrdiff_t(entities.size()); ++i) {
        Entity* e = entities[size_t(i)];
        // Must precede the cell change, as the target is worked out from the old cell. A frozen
        // entity at the edge gets its own cell's position through the clamp.
        e->Step(GetNextPosition(e->PositionInGrid(), direction), time);
        if (e->IsMovable()) {
            // The logical cell moves at once; the animation follows during the wait.
            e->SetPositionInGrid(e->PositionInGrid() + direction);
        } else {
            entities.erase(entities.begin() + i);
            --i;
        }
    }
    // One wait covers the whole step, so all the movers slide together.
    co_await Delay(time);
}

Vec3 EntitiesManager::SwipeHandler::GetNextPosition(Int2 from, Int2 dir) const {
    const Int2 c = ClampPosition(from + dir);
    // Clamping alone does not guarantee a cell: a level size of 0 clamps to -1, which ends here as
    // an exception instead of a bad lookup.
    if (!Grid().Contains(c))
        throw std::out_of_range("The board of " + std::to_string(Grid().Width()) + " x " +
                                std::to_string(Grid().Height()) + " cells has no cell (" +
                                std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    return Grid()[c].Position;
}

// Leaves cells on the board unchanged, which is how HandleCollisions detects the edge: on a 5 x 7
// board (5, 3) becomes (4, 3), so the two differ.
Int2 EntitiesManager::SwipeHandler::ClampPosition(Int2 pos) const {
    return {std::min(_levelSize.x - 1, std::max(0, pos.x)), std::min(_levelSize.y - 1, std::max(0, pos.y))};
}

}  // namespace cascade
