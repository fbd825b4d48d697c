#pragma once

#include <vector>

#include "game/board/block_spawner.h"
#include "game/board/entities_manager.h"

namespace cascade {

/// The handler of boss levels: the player must build one block of the target value on a board
/// that new blocks keep filling. The first such block is celebrated as the boss block while the
/// rest of the board vanishes, and the level ends.
class MergeTargetSwipeHandler final : public EntitiesManager::SwipeHandler {
public:
    MergeTargetSwipeHandler(cascade::EntitiesManager& entitiesManager, const EntitiesConfig& config,
                            IBlockSpawner& levelBuilder)
        : SwipeHandler(entitiesManager, config), _levelBuilder(levelBuilder) {}

    /// The value to build. Setting it starts the count of movements again.
    int32_t Target() const { return _target; }
    void SetTarget(int32_t value) {
        _target = value;
        _swipes = 0;
    }
    /// Movements counted since the target was set.
    int32_t Swipes() const { return _swipes; }

    /// Cell index: along the bottom row first, index 0 the bottom-left cell.
    int32_t PositionToIndex(Int2 pos) const { return LevelSize().x * pos.y + pos.x; }
    Int2 IndexToPosition(int32_t index) const { return {index % LevelSize().x, index / LevelSize().x}; }

protected:
    void OnLevelStarted() override;
    Task<> OnMovementCompleted() override;

private:
    Task<> CompleteLevel(size_t index);
    /// A new block in a random free cell: `value`, or 1 or 2 at random for −1.
    void SpawnBlock(int32_t value);

    IBlockSpawner& _levelBuilder;
    std::vector<bool> _occupiedPositions;
    int32_t _target = 0;
    int32_t _swipes = 0;
};

}  // namespace cascade
