/*
 * Maps each level kind to its text and tests raw integers through that same switch, so a kind
 * added to the enumeration needs a case here before IsLevelType accepts its number.
 */
#include "game/levels/level_type.h"

namespace cascade {

std::string_view LevelTypeName(LevelType type) {
    switch (type) {
        case LevelType::Default:
            return "Default";
        case LevelType::Magnet:
            return "Magnet";
        case LevelType::MovingWall:
            return "MovingWall";
        case LevelType::Lock:
            return "Lock";
        case LevelType::MathGate:
            return "MathGate";
        case LevelType::Boss:
            return "Boss";
        case LevelType::Super:
            return "Super";
    }
    return "";
}

bool IsLevelType(int32_t value) {
    return !LevelTypeName(LevelType(value)).empty();
}

}  // namespace cascade
