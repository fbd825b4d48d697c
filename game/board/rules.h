// The rules of play: what a standing entity of each kind answers each mover, in one table that
// the board's entities and the solver's model both read. An entity adds only its effects and
// animation to the answer it reads here; the swipe engine and the model act on the answer alone.

#pragma once

#include <cstdint>

#include "game/board/strategies.h"
#include "game/levels/entity_types.h"

namespace cascade {

/// How a standing entity tells the entities that move against it or into it apart.
enum class Mover : uint8_t {
    SameBlock,  ///< a block of the standing entity's number (only numbered kinds have one)
    Block,      ///< any other block
    Key,
    Other,  ///< anything else, and no entity at all
};
inline constexpr int kMoverCount = 4;

/// What the penetrator's value gains as it enters, before the answer's flags act.
enum class Gain : uint8_t {
    None,
    StandingValue,  ///< the standing entity's number, as a gate gives it
};

/// A standing entity's answer to one mover.
struct Answer {
    CollisionStrategy blocking = CollisionStrategy::None;        ///< asked with the mover just behind
    PenetrationStrategy penetrated = PenetrationStrategy::None;  ///< asked with the mover in the cell
    /// Added to `penetrated` when the standing entity is frozen.
    PenetrationStrategy whenFrozen = PenetrationStrategy::None;
    Gain gain = Gain::None;

    constexpr bool operator==(const Answer&) const = default;
};

/// A `Merge` answer grows the penetrator by this.
inline constexpr int32_t kMergeGain = 1;

namespace rules {

using enum PenetrationStrategy;

/// Stops the mover in front; nothing enters.
inline constexpr Answer kStops{CollisionStrategy::Stop};
/// Lets the mover through and stays: the two share the cell.
inline constexpr Answer kPasses{};
/// Lets the block in to absorb this one; the merged block takes over a frozen state.
inline constexpr Answer kMerges{CollisionStrategy::None, Merge | KillPenetrated, Freeze};
/// Opens for a key: both go.
inline constexpr Answer kOpens{CollisionStrategy::None, KillPenetrator | KillPenetrated};
/// Holds whatever enters frozen in this cell and goes at once.
inline constexpr Answer kCatches{CollisionStrategy::None, Freeze | KillPenetrated};
/// Gives the block its number and goes; the block slides on.
inline constexpr Answer kAdds{CollisionStrategy::None, KillPenetrated, None, Gain::StandingValue};

/// The table's rows, one for each kind; kinds outside it answer with the last row.
enum Row : uint8_t { Wall, Block, Magnet, MovingWall, Lock, MathGate, Boss, Key, Unknown, kRowCount };

// clang-format off
/// What the standing entity (a row) answers each mover (a column).
inline constexpr Answer kAnswers[kRowCount][kMoverCount] = {
    // standing      SameBlock  Block      Key        Other
    /* Wall       */ {kStops,    kStops,    kStops,    kStops},
    /* Block      */ {kMerges,   kStops,    kStops,    kStops},
    /* Magnet     */ {kCatches,  kCatches,  kCatches,  kCatches},
    /* MovingWall */ {kStops,    kStops,    kStops,    kStops},
    /* Lock       */ {kStops,    kStops,    kOpens,    kStops},
    /* MathGate   */ {kAdds,     kAdds,     kPasses,   kPasses},
    /* Boss       */ {kPasses,   kPasses,   kPasses,   kPasses},
    /* Key        */ {kStops,    kStops,    kStops,    kStops},
    /* Unknown    */ {kPasses,   kPasses,   kPasses,   kPasses},
};
// clang-format on

constexpr int RowOf(EntityTypes kind) {
    switch (kind) {
        case EntityTypes::Wall: return Wall;
        case EntityTypes::Block: return Block;
        case EntityTypes::Magnet: return Magnet;
        case EntityTypes::MovingWall: return MovingWall;
        case EntityTypes::Lock: return Lock;
        case EntityTypes::MathGate: return MathGate;
        case EntityTypes::Boss: return Boss;
        case EntityTypes::Key: return Key;
        default: return Unknown;
    }
}

/// The answers only a block takes: growing, by a merge or a gain.
constexpr bool GrowsThePenetrator(const Answer& a) {
    return HasFlag(a.penetrated | a.whenFrozen, Merge) || a.gain != Gain::None;
}

constexpr bool Sound() {
    for (int row = 0; row < kRowCount; ++row) {
        const bool numbered = row == Block || row == MathGate;  // a block's value, a gate's
        const Answer* answers = kAnswers[row];
        for (int mover : {int(Mover::Key), int(Mover::Other)})
            if (GrowsThePenetrator(answers[mover])) return false;
        // A number is matched, and given, by numbered kinds alone.
        if (!numbered && (!(answers[int(Mover::SameBlock)] == answers[int(Mover::Block)]) ||
                          answers[int(Mover::Block)].gain != Gain::None))
            return false;
    }
    return true;
}
static_assert(Sound(), "only a block grows, and only numbered kinds match or give a number");

}  // namespace rules

/// The column of a mover of kind `mover` (EntityTypes::None for no entity at all); `sameNumber`
/// whether it is a block of the standing entity's number. Kinds without a number answer blocks
/// alike, so the callers that know no number pass false.
constexpr Mover MoverOf(EntityTypes mover, bool sameNumber) {
    if (mover == EntityTypes::Block) return sameNumber ? Mover::SameBlock : Mover::Block;
    return mover == EntityTypes::Key ? Mover::Key : Mover::Other;
}

/// What an entity of kind `standing` answers `mover`.
constexpr const Answer& AnswerOf(EntityTypes standing, Mover mover) {
    return rules::kAnswers[rules::RowOf(standing)][int(mover)];
}

/// The penetration answer, with the frozen flags when the standing entity is frozen.
constexpr PenetrationStrategy Penetration(const Answer& answer, bool standingFrozen) {
    return standingFrozen ? answer.penetrated | answer.whenFrozen : answer.penetrated;
}

/// What the penetrator's value gains from an entity of number `standingValue`.
constexpr int32_t GainOf(const Answer& answer, int32_t standingValue) {
    return answer.gain == Gain::StandingValue ? standingValue : 0;
}

}  // namespace cascade
