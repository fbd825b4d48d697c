#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "game/levels/level.h"
#include "game/solver/board_model.h"

namespace cascade {

/// What the solver found for one level.
struct SolveResult {
    std::string level;  ///< the level's name
    /// Judged by seeded playouts (levels with spawning blocks) instead of a search.
    bool playouts = false;

    // Searched levels.
    std::optional<int> par;  ///< fewest swipes that win, when a win was found within the limit
    std::string solution;    ///< one optimal sequence in U, R, D, L
    int64_t states = 0;      ///< distinct boards reached
    double deadEnds = 0;     ///< share of the four first swipes after which the level cannot be won
    double deadBoards = 0;   ///< share of the reachable boards from which the level cannot be won
    /// Share of the seeded playouts of a random player (any swipe that moves something, each as
    /// likely) that win within three times par; 0 without a par.
    double randomWins = 0;
    bool complete = true;    ///< every reachable board was seen (false when the state cap stopped it)
    /// Whether every win within par + 2 uses the level's special piece (CheckPiecesNeeded); set
    /// only by callers that judged it, for levels that have such a piece.
    std::optional<bool> needsPiece;

    // Playout-judged levels.
    double wins = 0;       ///< share of the seeds won
    int medianSwipes = 0;  ///< median swipes of the won games (0 when none was won)

    /// Solved within the limit (searched) or won by at least one seed (playouts).
    bool Solvable() const { return playouts ? wins > 0 : par.has_value(); }
    /// {"level":…,"par":…,"solution":…,"states":…,"deadEnds":…,"deadBoards":…,"randomWins":…}
    /// with "needsPiece":… after them when judged, or, for playouts, {"level":…,"wins":…,"medianSwipes":…}.
    std::string ToJson() const;
};

struct SolveOptions {
    int maxSwipes = 40;           ///< wins longer than this are not taken
    int64_t maxStates = 4000000;  ///< boards kept at most; beyond it the search is incomplete
    int playoutSeeds = 100;
    int playoutSwipes = 300;  ///< a playout that has not won by then is lost
    /// Only a shortest win is wanted (a player's plan): the search stops at the first depth that
    /// wins and judges nothing else, so it keeps only the boards up to that depth. Gives par and
    /// solution as the full search does; states counts the boards it kept, complete is false when
    /// it stopped early, and deadEnds, deadBoards and randomWins stay 0.
    bool shortestWinOnly = false;
    /// Read now and then by a search on a worker: once true, the search (or the playouts) stops as
    /// if capped.
    const std::atomic<bool>* cancel = nullptr;
};

/// The fewest swipes that win an ordinary level (every level without a boss), by a breadth-first
/// search over the board model with boards deduplicated, the whole reachable graph kept so that
/// dead ends are known; boss levels by seeded playouts of a greedy player. Throws
/// std::invalid_argument for a level the model cannot hold.
SolveResult Solve(const Level& level, const SolveOptions& options = {});

/// The line `cascade-levels solve` prints for a level: "NAME: par 3 RDR (confirmed by the engine),
/// 120 states, dead ends 25% of the first swipes and 10% of the boards, a random player wins 40%
/// within 9", "NAME: no win within 40 swipes, …", or for playouts "NAME: won by 80% of the seeded
/// playouts, median 12 swipes". `maxSwipes` is the limit the search had.
std::string SolveLine(const SolveResult& r, int maxSwipes, bool confirmed);

/// The difficulty a level's measures give it, for the rewarded skip: Hard when a careless player
/// mostly loses it (the random player wins under a tenth of the time) or 20 % of its boards or
/// more are dead ends, Easy when no board is a dead end and the random player wins at least 40 %
/// of the time, Medium otherwise; levels judged by playouts, or without a par, are Medium.
Level::Difficulty MeasuredDifficulty(const SolveResult& result);

/// One rule of the ordinary levels' curve and whether the set keeps it.
struct CurveRule {
    std::string what;    ///< the rule in words
    bool holds = false;
    std::string detail;  ///< the counts, or the first level that breaks it
};

/// The curve a player meets over the ordinary levels in play order (tutorials left out): no
/// first swipe loses one of the first 14 levels; at least a third of the levels after the 20th
/// have a first swipe that loses; at least half of those after the 40th have a dead-end share of
/// 20 % of their boards or more; par rises slowly (from one level to the next it rises by at most
/// one and never falls more than one below the highest par before it). Levels without a par
/// break the last rule.
std::vector<CurveRule> CheckCurve(const std::vector<SolveResult>& ordinary);

/// True when swiping `direction` again and again (while it moves something, at most 64 times)
/// wins the level.
bool WonByRepeating(const Level& level, Int2 direction);

/// Plays the letters on the model; true when the last of them wins an ordinary level.
bool ModelWins(const Level& level, const std::string& swipes);

/// One special piece of a level, judged by solving the level again with that piece made inert: a
/// magnet or a math gate taken off, a moving wall fixed in place, a lock turned into a wall so
/// that its key never opens it. A line that never uses the piece plays the same on the inert
/// board, so when the inert board has no win within par + 2 swipes, every line of the level that
/// wins within par + 2 uses the piece.
struct PieceNeed {
    EntityTypes piece = EntityTypes::None;
    std::optional<int> parWithout;  ///< the inert board's par; none when it has no win within par + 2
    bool Needed() const { return !parWithout; }
};

/// The pieces a level of its type is about: its own kind for a magnet, moving-wall, lock or
/// math-gate level, every such kind it holds for a super level, none for other levels.
std::vector<EntityTypes> SpecialPieces(const Level& level);

/// A copy of the level with every `piece` made inert as PieceNeed describes.
Level WithPieceInert(const Level& level, EntityTypes piece);

/// Each of SpecialPieces(level), judged against the level's `par`.
std::vector<PieceNeed> CheckPiecesNeeded(const Level& level, int par, const SolveOptions& options = {});

/// "yes", "no (par 3 without it)", or for a super level one such word a piece kind it holds.
std::string PieceNeedsText(const std::vector<PieceNeed>& needs);

/// How the simple player of boss levels rates a board after one of its swipes: reaching the
/// target beats everything, then the largest block, then the fewest blocks.
int SimplePlayerScore(const BoardModel& afterSwipe, int32_t target);

}  // namespace cascade
