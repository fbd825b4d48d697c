#pragma once

#include <cstdint>
#include <string_view>

namespace cascade {

/// The kind of a board entity. Key is 20, not 8: the numbers are stored in level files.
enum class EntityTypes : int32_t {
    None = 0,
    Wall = 1,
    Block = 2,
    Magnet = 3,
    MovingWall = 4,
    Lock = 5,
    MathGate = 6,
    Boss = 7,
    Key = 20,
};

/// The member's name; "" for a value outside the enumeration.
std::string_view EntityTypeName(EntityTypes type);
/// A kind the level builder can create: a member other than None.
bool IsPlaceableEntityType(int32_t value);

}  // namespace cascade
