#include "game/levels/level_mutator.h"

#include "engine/core/random.h"

namespace cascade {
namespace {

// a - b as 32-bit integers that wrap. The boss stands off the grid whatever its position says,
// so a level may hold any position there, and turning or mirroring it must not overflow.
int32_t Minus(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}

}  // namespace

void LevelMutator::Mirror(Level& level) {
    if (Random::Range(0, 2) == 1)
        Mirror(level, ReflectVertical);
    else
        Mirror(level, ReflectHorizontal);
}

void LevelMutator::Mirror(Level& level, const CellMapping& reflector) {
    Int2 last = level.Size() - Int2::One();
    for (auto& entity : level.entities) entity.position = reflector(last, entity.position);
}

Int2 LevelMutator::ReflectHorizontal(Int2 levelSize, Int2 position) {
    return {Minus(levelSize.x, position.x), position.y};
}

Int2 LevelMutator::ReflectVertical(Int2 levelSize, Int2 position) {
    return {position.x, Minus(levelSize.y, position.y)};
}

void LevelMutator::Rotate(Level& level) {
    switch (Random::Range(0, 4)) {
        case 0:
            Rotate(level, Rotate90);
            break;
        case 1:
            Rotate(level, Rotate180);
            break;
        case 2:
            Rotate(level, Rotate270);
            break;
        default:
            break;  // 3: left as it is
    }
}

void LevelMutator::Rotate(Level& level, const CellMapping& rotor) {
    // Taken before SetSize, because positions must be mapped on the old grid.
    Int2 last = level.Size() - Int2::One();
    for (auto& entity : level.entities) entity.position = rotor(last, entity.position);
    // Turning the size as if it were a position on a grid twice as large gives (h, w) for
    // quarter turns and (w, h) for the half turn.
    level.SetSize(rotor(level.Size() * 2, level.Size()));
}

Int2 LevelMutator::Rotate90(Int2 levelSize, Int2 position) {
    return {Minus(levelSize.y, position.y), position.x};
}

Int2 LevelMutator::Rotate180(Int2 levelSize, Int2 position) {
    return {Minus(levelSize.x, position.x), Minus(levelSize.y, position.y)};
}

Int2 LevelMutator::Rotate270(Int2 levelSize, Int2 position) {
    return {position.y, Minus(levelSize.x, position.x)};
}

void LevelMutator::ChangeValue(Level& level) {
    int32_t shift = 1;
    // A minimum of 2 may drop to 1, while a minimum of 1 can only rise.
    if (level.minValue >= 2) shift = Random::Range(0, 2) == 1 ? -1 : 1;
    for (auto& entity : level.entities)
        if (entity.type == EntityTypes::Block) entity.extraValue += shift;
    level.minValue += shift;
    level.maxValue += shift;
}

}  // namespace cascade
