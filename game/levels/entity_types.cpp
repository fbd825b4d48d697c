/*
 * Maps entity kinds to their names, and reuses that mapping to decide which raw numbers stand for
 * a kind that can be placed.
 */
#include "game/levels/entity_types.h"

namespace cascade {

std::string_view EntityTypeName(EntityTypes type) {
    switch (type) {
        case EntityTypes::None:
            return "None";
        case EntityTypes::Wall:
            return "Wall";
        case EntityTypes::Block:
            return "Block";
        case EntityTypes::Magnet:
            return "Magnet";
        case EntityTypes::MovingWall:
            return "MovingWall";
        case EntityTypes::Lock:
            return "Lock";
        case EntityTypes::MathGate:
            return "MathGate";
        case EntityTypes::Boss:
            return "Boss";
        case EntityTypes::Key:
            return "Key";
    }
    return "";
}

bool IsPlaceableEntityType(int32_t value) {
    // 8 matches no case, gets the empty name and is refused, while 20 gives "Key" and passes.
    return value != int32_t(EntityTypes::None) && !EntityTypeName(EntityTypes(value)).empty();
}

}  // namespace cascade
