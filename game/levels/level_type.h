#pragma once

#include <cstdint>
#include <string_view>

namespace cascade {

/// The kind of a level. The member names are also external text (the analytics level tag).
enum class LevelType : int32_t {
    Default = 0,
    Magnet = 1,
    MovingWall = 2,
    Lock = 3,
    MathGate = 4,
    Boss = 5,
    Super = -1,
};

/// The member's name ("Default", "Boss", "Super", …); "" for a value outside the enumeration.
std::string_view LevelTypeName(LevelType type);
bool IsLevelType(int32_t value);
/// Every level type but Default comes as a special level between ordinary ones.
constexpr bool IsSpecialLevelType(LevelType type) {
    return type != LevelType::Default;
}

}  // namespace cascade
