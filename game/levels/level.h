#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/int2.h"
#include "game/levels/entity_types.h"
#include "game/levels/level_type.h"

namespace cascade {

/// One puzzle as the designers authored it: the grid's size, the entities on it, its difficulty,
/// its kind and an optional scripted tutorial. Shared by pointer between the configuration's
/// groups; only `useInRandom` is ever written at run time (by the remote configuration), and
/// played variations are independent copies made by Mutate().
class Level {
public:
    enum class Difficulty : int32_t { Easy = 0, Medium = 1, Hard = 2, Satisfy = -1 };
    enum class Direction : int32_t { Up = 0, Right = 1, Down = 2, Left = 3 };

    /// One entity placement. `extraValue` is a block's number, a math gate's value or the boss
    /// level's target; other kinds ignore it.
    struct EntityDescription {
        EntityTypes type = EntityTypes::None;
        Int2 position;
        int32_t extraValue = 0;
        bool operator==(const EntityDescription&) const = default;
    };
    /// An entry of the legacy block list.
    struct BlockDescription {
        Int2 position;
        int32_t value = 0;
        bool operator==(const BlockDescription&) const = default;
    };
    /// An entry of the legacy wall list.
    struct WallDescription {
        Int2 position;
        bool operator==(const WallDescription&) const = default;
    };

    /// The asset's name (its file name without extension); not a stored field.
    std::string name;

    // Stored fields, in declaration order; size, swipes, hashCode and levelType sit behind their
    // accessors below.
    Difficulty difficulty = Difficulty::Easy;
    std::vector<Direction> tutorial;  ///< kept; nothing reads it (authoring data)
    std::vector<EntityDescription> entities;
    bool tutorialNeeded = false;
    bool useInRandom = false;
    std::vector<BlockDescription> blocks;  ///< kept; nothing reads it (the legacy lists)
    std::vector<WallDescription> walls;    ///< kept; nothing reads it
    int32_t minValue = 0;
    int32_t maxValue = 0;

    /// Set on copies made by Mutate(); not a stored field.
    bool mutated = false;

    /// The grid's width and height in cells.
    Int2 Size() const { return _size; }
    void SetSize(Int2 value) { _size = value; }
    /// The scripted swipes when the tutorial is wanted, otherwise nullptr (even if the list is not empty).
    const std::vector<Int2>* Swipes() const { return tutorialNeeded ? &_swipes : nullptr; }
    /// The scripted swipes as stored, wanted or not: for the level file and its checks.
    const std::vector<Int2>& StoredSwipes() const { return _swipes; }
    void SetSwipes(std::vector<Int2> swipes) { _swipes = std::move(swipes); }
    int32_t HashCode() const { return _hashCode; }
    void SetHashCode(int32_t value) { _hashCode = value; }
    cascade::LevelType LevelType() const { return _levelType; }
    void SetLevelType(cascade::LevelType value) { _levelType = value; }

    /// An independent copy, randomly rotated, mirrored and/or shifted in value, drawing from the
    /// global generator. This level is left unchanged.
    Level Mutate() const;

    bool operator==(const Level&) const = default;

private:
    Int2 _size;
    std::vector<Int2> _swipes;  ///< the tutorial's scripted swipes, as grid vectors
    int32_t _hashCode = 0;
    cascade::LevelType _levelType = cascade::LevelType::Default;
};

using LevelPtr = std::shared_ptr<Level>;

bool IsDifficulty(int32_t value);
bool IsDirection(int32_t value);
/// The grid vector of a tutorial direction.
Int2 DirectionVector(Level::Direction direction);

}  // namespace cascade
