#pragma once

#include <cstdint>

namespace cascade {

/// What an entity answers when another entity has moved into its cell; flags that combine.
enum class PenetrationStrategy : int32_t {
    None = 0,
    Stop = 1,             ///< the penetrator stops where it is
    Merge = 2,            ///< the penetrator (a block) grows by one
    Freeze = 4,           ///< the penetrator becomes a frozen obstacle
    KillPenetrator = 8,   ///< the entity that moved in is killed
    KillPenetrated = 16,  ///< the entity that was entered is killed
};

constexpr PenetrationStrategy operator|(PenetrationStrategy a, PenetrationStrategy b) {
    return PenetrationStrategy(int32_t(a) | int32_t(b));
}
constexpr PenetrationStrategy operator&(PenetrationStrategy a, PenetrationStrategy b) {
    return PenetrationStrategy(int32_t(a) & int32_t(b));
}
/// Whether every flag of `flag` is set in `strategy`.
constexpr bool HasFlag(PenetrationStrategy strategy, PenetrationStrategy flag) {
    return (int32_t(strategy) & int32_t(flag)) == int32_t(flag);
}

/// What a standing entity answers to a moving entity directly behind it.
enum class CollisionStrategy : int32_t {
    None = 0,  ///< let it through into the cell
    Stop = 1,  ///< stop it in front
};

}  // namespace cascade
