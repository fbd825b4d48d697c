/*
 * Decides after a movement whether a boss level is won, and otherwise adds the blocks that are
 * due. A movement that leaves the target standing returns at once and is not counted. The others
 * spawn on every second count, or at once when at most one block is left; a lone block gets a
 * partner of value 1 besides the random one.
 */
#include "game/solver/boss_rule.h"

namespace cascade {

bool BossRule::OnMovementCompleted(BoardModel& board, IRandom& random, int* spawned) {
    if (spawned) *spawned = 0;
    if (board.FirstBlockWithValue(_target) >= 0) return true;
    ++_swipes;
    const int blocks = board.BlockCount();
    if (_swipes % 2 != 0 && blocks > 1) return false;
    std::array<bool, BoardModel::kMaxSide * BoardModel::kMaxSide> occupied{};
    const int w = board.Size().x;
    for (int s = 0; s < board.SlotCount(); ++s) {
        const BoardModel::Piece& p = board.At(s);
        if (p.alive && !(p.x == -1 && p.y == -1)) occupied[size_t(p.y * w + p.x)] = true;
    }
    int n = 0;
    if (blocks == 1) n += SpawnBlock(board, occupied, 1, random);
    n += SpawnBlock(board, occupied, -1, random);
    if (spawned) *spawned = n;
    return false;
}

bool BossRule::SpawnBlock(BoardModel& board,
                          std::array<bool, BoardModel::kMaxSide * BoardModel::kMaxSide>& occupied,
                          int32_t value, IRandom& random) {
    const Int2 size = board.Size();
    const int cells = size.x * size.y;
    // Every entity counts, the boss off the grid included.
    const int free = cells - board.LiveCount();
    if (free <= 0) return false;
    int r = random.Range(0, free);
    // Turns the r-th free cell into a cell index by stepping over occupied ones: with 0 and 2
    // taken, r = 1 becomes 2, then 3.
    for (int i = 0; i <= r && i < cells; ++i)
        if (occupied[size_t(i)]) ++r;
    if (r >= cells) return false;
    if (value == -1) value = random.Range(1, 3);
    board.Add(EntityTypes::Block, {r % size.x, r / size.x}, value);
    occupied[size_t(r)] = true;
    return true;
}

}  // namespace cascade
