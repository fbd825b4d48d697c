#include "game/board/merge_target_swipe_handler.h"

#include "engine/async/waits.h"
#include "engine/core/random.h"
#include "game/board/block.h"
#include "game/board/boss.h"

namespace cascade {

void MergeTargetSwipeHandler::OnLevelStarted() {
    _occupiedPositions.assign(size_t(LevelSize().x) * size_t(LevelSize().y), false);
}

Task<> MergeTargetSwipeHandler::OnMovementCompleted() {
    const std::vector<Block*>& blocks = Blocks();
    for (size_t index = 0; index < blocks.size(); ++index)
        if (blocks[index]->Value() == _target) {
            SetIsSwiping(true);
            co_await CompleteLevel(index);
            co_return;
        }
    ++_swipes;
    // New blocks come on every second movement, or on any movement that leaves fewer than two
    // blocks.
    if (_swipes % 2 != 0 && blocks.size() > 1) co_return;
    std::fill(_occupiedPositions.begin(), _occupiedPositions.end(), false);
    for (Entity* entity : Entities()) {
        const Int2 cell = entity->PositionInGrid();
        if (cell == Int2{-1, -1} || !Grid().Contains(cell)) continue;
        _occupiedPositions[size_t(PositionToIndex(cell))] = true;
    }
    // The cell taken by this 1 is flagged at once, so the spawn after it cannot land there.
    if (blocks.size() == 1) SpawnBlock(1);
    SpawnBlock(-1);
}

void MergeTargetSwipeHandler::SpawnBlock(int32_t value) {
    const int32_t cells = int32_t(_occupiedPositions.size());
    // The boss counts here though it stands off the board, so the last free cell is never drawn.
    const int32_t free = cells - int32_t(Entities().size());
    if (free <= 0) return;
    // Draws a free cell by its rank and steps over occupied ones: with cells 0 and 2 taken, r = 1
    // becomes 2 at cell 0 and 3 at cell 2, and cell 3 is free.
    int32_t r = Random::Range(0, free);
    for (int32_t i = 0; i <= r && i < cells; ++i)
        if (_occupiedPositions[size_t(i)]) ++r;
    if (r >= cells) return;
    if (value == -1) value = Random::Range(1, 3);
    _levelBuilder.SpawnBlock(IndexToPosition(r), value);
    _occupiedPositions[size_t(r)] = true;
}

Task<> MergeTargetSwipeHandler::CompleteLevel(size_t index) {
    Block* bossBlock = Blocks()[index];
    const int levelRun = LevelRun();
    EntitiesManager().UpdateTrails(-1);
    bossBlock->PlayBossEffect();
    // The boss stands off the board, out of the sweep's reach: it is beaten here, and gone
    // before the board leaves.
    for (Entity* entity : Entities())
        if (auto* boss = dynamic_cast<Boss*>(entity)) boss->Defeat();
    std::vector<Entity*> notAnimate{bossBlock};
    co_await _levelBuilder.AnimateDisappear(std::move(notAnimate));
    DelayWait pause = Delay(0.5f);
    co_await pause;
    // A rewarded skip during the celebration has ended the level already.
    if (LevelRun() != levelRun) co_return;
    EntitiesManager().EndLevel(bossBlock->BlockColor());
}

}  // namespace cascade
