/*
 * Makes random variations of a level and holds the range checks and vector conversion for the
 * numbers a level stores. A variation starts as a full copy, which the mutator functions then
 * change in place.
 */
#include "game/levels/level.h"

#include "engine/core/random.h"
#include "game/levels/level_mutator.h"

namespace cascade {

Level Level::Mutate() const {
    // Each branch applies at least one change, and the order differs between them because rotating
    // then mirroring is not the same as mirroring then rotating. Every condition draws afresh, so
    // adding or removing one shifts the global generator's later results.
    Level copy = *this;  // the lists are copied, never shared with the asset
    copy.mutated = true;
    if (Random::Range(0, 2) == 0) {
        LevelMutator::Rotate(copy);
        if (Random::Range(0, 2) == 0) LevelMutator::Mirror(copy);
        if (Random::Range(0, 2) == 0) LevelMutator::ChangeValue(copy);
    } else if (Random::Range(0, 2) == 0) {
        LevelMutator::Mirror(copy);
        if (Random::Range(0, 2) == 0) LevelMutator::Rotate(copy);
        if (Random::Range(0, 2) == 0) LevelMutator::ChangeValue(copy);
    } else if (Random::Range(0, 2) == 1) {
        LevelMutator::Rotate(copy);
        LevelMutator::Mirror(copy);
        LevelMutator::ChangeValue(copy);
    } else {
        LevelMutator::ChangeValue(copy);
        if (Random::Range(0, 2) == 0) LevelMutator::Rotate(copy);
        if (Random::Range(0, 2) == 0) LevelMutator::Mirror(copy);
    }
    return copy;
}

bool IsDifficulty(int32_t value) {
    return value >= -1 && value <= 2;
}
bool IsDirection(int32_t value) {
    return value >= 0 && value <= 3;
}

Int2 DirectionVector(Level::Direction direction) {
    switch (direction) {
        case Level::Direction::Up:
            return Int2::Up();
        case Level::Direction::Right:
            return Int2::Right();
        case Level::Direction::Down:
            return Int2::Down();
        case Level::Direction::Left:
            return Int2::Left();
    }
    // Reached only by a number outside the enumeration.
    return Int2::Zero();
}

}  // namespace cascade
