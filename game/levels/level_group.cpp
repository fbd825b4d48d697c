/*
 * Looks up a group's level by position, refusing every index when the group is empty.
 */
#include "game/levels/level_group.h"

#include <string>

#include "engine/core/argument_error.h"

namespace cascade {

const LevelPtr& LevelGroup::operator[](int index) const {
    if (index < 0 || index >= Count())
        throw ArgumentOutOfRangeError(
            "index", std::to_string(index) + " is outside a group of " + std::to_string(Count()) + " levels");
    // Not negative here, so the cast cannot wrap.
    return levels[size_t(index)];
}

}  // namespace cascade
