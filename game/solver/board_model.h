#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/int2.h"
#include "game/levels/entity_types.h"

namespace cascade {

class Level;

/// One swipe's result on a BoardModel.
struct ModelSwipe {
    bool moved = false;  ///< a step had an entity left moving: the level's handler would judge it
    int steps = 0;       ///< step waits, as the engine counts them
    int merges = 0;      ///< block merges (gates not counted)
};

/// The board as plain arrays, a swipe resolved by the rules of the entities manager without a
/// scene, tweens or allocation. The board's list is the live slots in slot order: kills only
/// remove and spawned blocks are appended, so the engine's list order and the slot order agree
/// (a model whose slots are all used packs the living when a block is added).
class BoardModel {
public:
    static constexpr int kMaxEntities = 128;
    static constexpr int kMaxSide = 16;

    struct Piece {
        int32_t value = 0;  ///< a block's number or a gate's value
        int8_t x = -1, y = -1;
        uint8_t kind = 0;  ///< the EntityTypes value, kept small
        bool alive = false;
        bool frozen = false;

        EntityTypes Type() const { return EntityTypes(kind); }

        bool operator==(const Piece&) const = default;
    };

    BoardModel() = default;
    /// An empty board of `size` cells (1 to kMaxSide a side).
    explicit BoardModel(Int2 size);
    /// The level's board as the builder lays it out: one entity per description, in order, the
    /// boss off the grid. Throws std::invalid_argument naming what the model cannot hold.
    static BoardModel FromLevel(const Level& level);

    /// Appends an entity; the boss always stands at (-1, -1). Throws std::invalid_argument when
    /// the board is full or the cell is outside it.
    int Add(EntityTypes type, Int2 cell, int32_t value = 0, bool frozen = false);

    /// Resolves one swipe in a unit direction.
    ModelSwipe Swipe(Int2 direction);
    /// The same swipe resolved step by step in the engine's order, every line of the board: the
    /// reference that Swipe's one-pass resolution is checked against.
    ModelSwipe SwipeStepByStep(Int2 direction);

    Int2 Size() const { return {_width, _height}; }
    /// Slots used so far, dead ones included.
    int SlotCount() const { return _count; }
    const Piece& At(int slot) const { return _pieces[size_t(slot)]; }
    Piece& At(int slot) { return _pieces[size_t(slot)]; }
    int LiveCount() const;
    int BlockCount() const;
    /// The first live block in list order, -1 when there is none.
    int FirstBlockWithValue(int32_t value) const;

    /// The live entities in list order, "Block(1,2)=3F"-like tokens; for messages.
    std::string Describe() const;

    bool operator==(const BoardModel& other) const;

private:
    bool OnGrid(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }
    static bool Movable(const Piece& p);
    ModelSwipe Resolve(Int2 direction, bool stepByStep);
    /// A swipe along x (`Horizontal`) or y, towards the higher coordinates or the lower.
    template <bool Horizontal, bool TowardsHigh>
    ModelSwipe ResolveAlong(Int2 direction, bool stepByStep);
    /// The swipe on the live entities of one line, given in list order, step by step.
    ModelSwipe ResolveLine(Int2 direction, const uint8_t* line, int n);
    /// The swipe on one line whose cells hold one entity each, in one pass from the front:
    /// `occupied` has bit d set when the cell d cells from the front edge holds `byDistance[d]`.
    template <bool Horizontal, bool TowardsHigh>
    ModelSwipe ResolveLineInOnePass(uint32_t occupied, const uint8_t* byDistance);

    std::array<Piece, kMaxEntities> _pieces{};
    int16_t _count = 0;
    int8_t _width = 0, _height = 0;
};

}  // namespace cascade
