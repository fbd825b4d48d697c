#pragma once

#include <functional>

#include "engine/core/int2.h"
#include "game/levels/level.h"

namespace cascade {

/// The transforms of a mutated level copy. Every draw comes from the global generator, so a
/// caller running them inside Random::WithState gets a repeatable sequence.
class LevelMutator {
public:
    /// Maps a cell on a grid whose last cell is `levelSize` (size − (1, 1)).
    using CellMapping = std::function<Int2(Int2 levelSize, Int2 position)>;

    /// One draw: 1 mirrors vertically, 0 horizontally.
    static void Mirror(Level& level);
    static void Mirror(Level& level, const CellMapping& reflector);
    static Int2 ReflectHorizontal(Int2 levelSize, Int2 position);
    static Int2 ReflectVertical(Int2 levelSize, Int2 position);

    /// One draw: 0 a quarter turn, 1 a half turn, 2 three quarters, 3 no rotation.
    static void Rotate(Level& level);
    /// Moves every entity and then turns the size, which swaps width and height for quarter turns.
    static void Rotate(Level& level, const CellMapping& rotor);
    static Int2 Rotate90(Int2 levelSize, Int2 position);
    static Int2 Rotate180(Int2 levelSize, Int2 position);
    static Int2 Rotate270(Int2 levelSize, Int2 position);

    /// Shifts every block value, minValue and maxValue by one: up when minValue is below 2
    /// (nothing drawn), otherwise up or down by one draw, so values never reach 0.
    static void ChangeValue(Level& level);
};

}  // namespace cascade
