#pragma once

#include <memory>

#include "game/board/block.h"
#include "game/board/boss.h"
#include "game/board/entity_template.h"
#include "game/board/key.h"
#include "game/board/lock.h"
#include "game/board/magnet.h"
#include "game/board/math_gate.h"
#include "game/board/moving_wall.h"
#include "game/board/wall.h"

namespace cascade {

class EntitiesConfig;

/// The looks of the board's entities, seen from the game's camera high above the platform:
/// blocks as small rigged figures with their number on top, stone walls in the platform colour,
/// grooved moving walls, a gold key and padlock, a sparking horseshoe magnet, a glowing "+N" gate
/// and the round boss above the board.
struct BoardTemplates {
    std::shared_ptr<EntityTemplate<Block>> block;
    std::shared_ptr<EntityTemplate<Wall>> wall;
    std::shared_ptr<EntityTemplate<MovingWall>> movingWall;
    std::shared_ptr<EntityTemplate<Key>> key;
    std::shared_ptr<EntityTemplate<Lock>> lock;
    std::shared_ptr<EntityTemplate<Magnet>> magnet;
    std::shared_ptr<EntityTemplate<MathGate>> mathGate;
    std::shared_ptr<EntityTemplate<Boss>> boss;
};

/// Fresh templates of every kind.
BoardTemplates MakeBoardTemplates();
/// Registers fresh templates under the paths the configuration names, and returns them.
BoardTemplates RegisterBoardTemplates(const EntitiesConfig& config);

/// The effect a lock plays when it opens, the one a boss block plays, and the beaten boss's.
inline constexpr const char* kLockOpenEffect = "LockOpen";
inline constexpr const char* kBossBlockEffect = "BossWin";
inline constexpr const char* kBossDefeatEffect = "BossDefeat";

}  // namespace cascade
