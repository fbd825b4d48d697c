#pragma once

#include "game/board/entities_manager.h"

namespace cascade {

/// The handler of ordinary levels: the level is won when a single block is left.
class DefaultSwipeHandler final : public EntitiesManager::SwipeHandler {
public:
    DefaultSwipeHandler(cascade::EntitiesManager& entitiesManager, const EntitiesConfig& config)
        : SwipeHandler(entitiesManager, config) {}

protected:
    /// One block or none left ends the level in the colour of that block (white with none).
    Task<> OnMovementCompleted() override;
};

}  // namespace cascade
