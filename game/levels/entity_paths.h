#pragma once

#include "game/levels/entities_config.h"

namespace cascade {

/// The stored names of the entity templates, as the shipped entities configuration names them.
/// They name no file: the game registers its templates under them. Tools, benchmarks and tests
/// that make an entities configuration of their own take them from here.
namespace entity_paths {
inline constexpr const char* Block = "Prefabs/Entities/Block";
inline constexpr const char* Wall = "Prefabs/Entities/Wall";
inline constexpr const char* Magnet = "Prefabs/Entities/Magnet";
inline constexpr const char* MovingWall = "Prefabs/Entities/MovingWall";
inline constexpr const char* Lock = "Prefabs/Entities/Lock";
inline constexpr const char* Key = "Prefabs/Entities/Key";
inline constexpr const char* MathGate = "Prefabs/Entities/MathGate";
inline constexpr const char* Boss = "Prefabs/Entities/Boss";

/// Points each template of `config` at the name the game registers it under.
inline void UseShippedNames(EntitiesConfig& config) {
    config.blockPrefab = Block;
    config.wallPrefab = Wall;
    config.magnetPrefab = Magnet;
    config.movingWallPrefab = MovingWall;
    config.lockPrefab = Lock;
    config.keyPrefab = Key;
    config.mathGatePrefab = MathGate;
    config.bossPrefab = Boss;
}
}  // namespace entity_paths

}  // namespace cascade
