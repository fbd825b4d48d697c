#pragma once

#include <array>
#include <cstdint>

#include "game/solver/board_model.h"

namespace cascade {

/// The merge-target rule of boss levels: what happens after a movement.
class BossRule {
public:
    explicit BossRule(int32_t target) : _target(target) {}

    /// The draws of the spawns: an integer in [low, high).
    struct IRandom {
        virtual ~IRandom() = default;
        virtual int32_t Range(int32_t low, int32_t high) = 0;
    };

    /// Judges a movement: true when a block of the target value stands; otherwise spawns the
    /// blocks due after it. Returns the number spawned through `spawned` when given.
    bool OnMovementCompleted(BoardModel& board, IRandom& random, int* spawned = nullptr);
    int32_t Target() const { return _target; }
    int Swipes() const { return _swipes; }

private:
    bool SpawnBlock(BoardModel& board,
                    std::array<bool, BoardModel::kMaxSide * BoardModel::kMaxSide>& occupied, int32_t value,
                    IRandom& random);

    int32_t _target;
    int _swipes = 0;
};

}  // namespace cascade
