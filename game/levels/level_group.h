#pragma once

#include <cstdint>
#include <vector>

#include "game/levels/level.h"

namespace cascade {

/// A designer-made group of levels in play order.
struct LevelGroup {
    /// The group's flag. Groups built from the remote configuration have already copied it into
    /// every member's Level::useInRandom; run-time code reads only the members' flags.
    bool useInRandom = false;
    std::vector<LevelPtr> levels;

    /// levels[index]; an index outside [0, Count()) throws ArgumentOutOfRangeError.
    const LevelPtr& operator[](int index) const;
    int Count() const { return int(levels.size()); }
    bool UseInRandom() const { return useInRandom; }
    void SetUseInRandom(bool value) { useInRandom = value; }
};

/// A level group as the remote configuration names it: by the members' hash codes.
struct LevelGroupJson {
    bool useInRandom = false;
    std::vector<int32_t> hashCodes;
    bool operator==(const LevelGroupJson&) const = default;
};

}  // namespace cascade
