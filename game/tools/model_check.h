#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "game/levels/level.h"

namespace cascade {

/// Plays `swipes` (U, R, D, L) on `level` through the real builder, entities manager and swipe
/// handler and through the board model, and compares the two boards, entity by entity in list
/// order, after every swipe, with what each swipe did (moved, steps, merges, won). On boss
/// levels the engine's spawned blocks are taken over by the model once it agrees on how many
/// are due and that their cells were free. The model's one-pass swipe is checked against its
/// step-by-step one too. The first difference, or nullopt when they agree.
std::optional<std::string> FindModelDifference(const Level& level, const std::string& swipes, int32_t seed);

/// True when the real engine wins `level` with the last of `swipes` and not before.
bool EngineWins(const Level& level, const std::string& swipes);

/// A random board for the comparison: 1 to 6 cells a side, every kind of entity, one per cell;
/// a boss level with its target when `boss` is set.
Level RandomModelCheckLevel(std::mt19937& random, bool boss);

}  // namespace cascade
