#pragma once

#include <cstdint>
#include <vector>

#include "engine/async/task.h"
#include "engine/core/int2.h"

namespace cascade {

class Block;
class Entity;

/// What the merge-target handler needs of whoever builds the board: new blocks during the level,
/// and the board swept away around the boss block at its end. The level builder is one.
class IBlockSpawner {
public:
    virtual ~IBlockSpawner() = default;

    /// A block in `position` with `value`, added to the board's lists and shown.
    virtual Block* SpawnBlock(Int2 position, int32_t value) = 0;
    /// Everything but the walls and `notAnimate` vanishes row by row, front row first.
    virtual Task<> AnimateDisappear(std::vector<Entity*> notAnimate) = 0;
};

}  // namespace cascade
