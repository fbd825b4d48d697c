#include "game/board/default_swipe_handler.h"

#include "game/board/block.h"

namespace cascade {

Task<> DefaultSwipeHandler::OnMovementCompleted() {
    const std::vector<Block*>& blocks = Blocks();
    // A board that never had a block (a key-and-lock puzzle) is won by its first movement.
    if (blocks.size() <= 1)
        EntitiesManager().EndLevel(blocks.empty() ? Color::White() : blocks.front()->BlockColor());
    return {};
}

}  // namespace cascade
