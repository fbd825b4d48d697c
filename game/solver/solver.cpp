/*
 * Judges a level by playing it on the board model. Solve sends boss levels to seeded playouts of a
 * greedy player; other levels get a breadth-first search in which each board is packed into a key
 * and StateTable serves as both visited set and queue. The graph kept by that search is then
 * walked backwards from the wins to find the boards that are lost, and random playouts measure how
 * forgiving the level is. The resulting SolveResult feeds the difficulty, the curve rules and the
 * text and JSON output. The remaining functions replay swipes, or solve the level again with a
 * special piece made inert.
 */
#include "game/solver/solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/int2.h"
#include "game/solver/boss_rule.h"

namespace cascade {
namespace {

// The index of a direction here is also the index of its letter in kLetters and the swipe number
// kept in `via`, so both arrays must keep the same order.
constexpr Int2 kDirections[4] = {Int2::Up(), Int2::Right(), Int2::Down(), Int2::Left()};
constexpr char kLetters[4] = {'U', 'R', 'D', 'L'};
// Negative, so the tests for `>= 0` keep a win from being taken for the index of a board.
constexpr int32_t kWon = -2;
constexpr double kHardRandomWins = 0.1;
constexpr double kEasyRandomWins = 0.4;
// Used both by MeasuredDifficulty and by the curve rule for levels after the 40th, so a change
// here moves both.
constexpr double kHardDeadBoards = 0.2;

/// The boards of a search, each a row of words: one word per entity that can change. A slot of
/// the open-addressing table holds a board's index and 32 bits of its hash, so a probe compares
/// keys only when the hashes agree and growing the table never hashes a key again.
class StateTable {
public:
    // The capacity must stay a power of two, since `capacity - 1` is used as a bit mask.
    explicit StateTable(int stride) : _stride(stride) { Rehash(1 << 12); }

    int Stride() const { return _stride; }
    /// A board without entities that can change counts as none, so that nothing is expanded.
    int64_t Size() const { return _stride == 0 ? 0 : _size; }
    // The pointer is good only until the next Insert of a new board, which may move the storage.
    const uint32_t* Key(int64_t i) const { return _keys.data() + i * _stride; }

    /// The index of the board, added when new; `added` tells which.
    int64_t Insert(const uint32_t* key, bool& added) {
        // Keeps the table at most half full, so a probe always meets a free slot and ends. The
        // first growth, from 4096 slots to 8192, comes when 2048 boards are held.
        if (Size() * 2 >= int64_t(_slots.size())) Rehash(_slots.size() * 2);
        const uint32_t hash = Hash(key);
        const size_t mask = _slots.size() - 1;
        for (size_t h = hash & mask;; h = (h + 1) & mask) {
            const uint64_t slot = _slots[h];
            if (slot == 0) {
                // The index is stored plus one, so a taken slot is never 0, even for board 0 with
                // a hash of 0.
                _slots[h] = uint64_t(hash) << 32 | uint64_t(_size + 1);
                _keys.insert(_keys.end(), key, key + _stride);
                added = true;
                // Indices run from 0 in order of insertion without gaps. Solve relies on this to
                // walk the table as its queue and to keep arrays parallel to it.
                return _size++;
            }
            const int64_t at = int64_t(slot & 0xFFFFFFFFu) - 1;
            // Two different boards can share a hash, so only the full key decides that a board is
            // known.
            if (uint32_t(slot >> 32) == hash && std::equal(key, key + _stride, Key(at))) {
                added = false;
                return at;
            }
        }
    }

private:
    // Each step folds the high bits down, because the table picks a slot from the low bits of the
    // result. The outcome depends on the order of the words.
    uint32_t Hash(const uint32_t* key) const {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < _stride; ++i) {
            h ^= key[i];
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        return uint32_t(h ^ h >> 32);
    }
    // Puts each taken slot in its new place by the hash stored in it. No key comparison is needed,
    // since all the boards in the table are distinct.
    void Rehash(size_t capacity) {
        std::vector<uint64_t> old(capacity, 0);
        old.swap(_slots);
        const size_t mask = capacity - 1;
        for (const uint64_t slot : old) {
            if (slot == 0) continue;
            size_t h = (slot >> 32) & mask;
            while (_slots[h] != 0) h = (h + 1) & mask;
            _slots[h] = slot;
        }
    }

    int _stride;
    int64_t _size = 0;
    std::vector<uint32_t> _keys;
    std::vector<uint64_t> _slots;  ///< hash << 32 | index + 1; 0 when free
};

/// Slots whose entity can change in play: walls and the boss never do.
std::vector<int> DynamicSlots(const BoardModel& board) {
    std::vector<int> slots;
    for (int s = 0; s < board.SlotCount(); ++s) {
        const EntityTypes t = board.At(s).Type();
        if (t != EntityTypes::Wall && t != EntityTypes::Boss) slots.push_back(s);
    }
    return slots;
}

// Packs each piece into one word: bit 0 alive, bit 1 frozen, bits 2 to 5 x, bits 6 to 9 y, and
// value from bit 10. A live, unfrozen piece at x 2, y 1 with value 8 gives 1 + 8 + 64 + 8192 =
// 8265. A dead piece is 0 wherever it was, so boards that differ only in the remains of dead
// pieces count as one.
void Encode(const BoardModel& board, const std::vector<int>& slots, uint32_t* key) {
    for (size_t i = 0; i < slots.size(); ++i) {
        const BoardModel::Piece& p = board.At(slots[i]);
        key[i] = p.alive ? 1u | uint32_t(p.frozen) << 1 | uint32_t(p.x) << 2 | uint32_t(p.y) << 6 |
                               uint32_t(p.value) << 10
                         : 0u;
    }
}

// The reverse of Encode, with the same slots in the same order. It writes only those slots, so the
// board must come from the same level, which supplies the walls and everything else the key leaves
// out.
void Decode(BoardModel& board, const std::vector<int>& slots, const uint32_t* key) {
    for (size_t i = 0; i < slots.size(); ++i) {
        BoardModel::Piece& p = board.At(slots[i]);
        const uint32_t k = key[i];
        p.alive = k & 1;
        p.frozen = (k >> 1) & 1;
        p.x = int8_t((k >> 2) & 15);
        p.y = int8_t((k >> 6) & 15);
        p.value = int32_t(k >> 10);
    }
}

/// Values that the key cannot hold make the search refuse the level rather than mix boards up.
void CheckEncodable(const Level& level) {
    // 64 bits, so that adding up many large values cannot overflow before the limit is checked.
    int64_t sum = 0;
    for (const Level::EntityDescription& d : level.entities)
        if (d.type == EntityTypes::Block || d.type == EntityTypes::MathGate) {
            if (d.extraValue < 0)
                throw std::invalid_argument("the search takes no negative values, got " +
                                            std::to_string(d.extraValue));
            sum += d.extraValue;
        }
    // Merges and gates never take a block past the sum of all values and the number of merges.
    if (sum + int64_t(level.entities.size()) >= (1 << 22))
        throw std::invalid_argument("the values of the level are too large for the search");
}

// A small generator whose sequence depends only on its seed, which makes playouts repeatable from
// run to run.
struct XorShift final : BossRule::IRandom {
    uint32_t state;
    explicit XorShift(uint32_t seed) : state(seed * 2654435761u + 0x6D2B79F5u) {
        // From a state of 0 the shifts would give 0 for ever.
        if (state == 0) state = 1;
    }
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int32_t Range(int32_t low, int32_t high) override {
        // `high` is exclusive. An empty range returns `low` without drawing a number.
        if (high <= low) return low;
        return low + int32_t(Next() % uint32_t(high - low));
    }
};

// Plays the boss level once per seed and reports the share won and the median length of the won
// games. The seed drives both the tie breaks and the numbers offered to BossRule, so an added or
// dropped draw changes the rest of a playout.
SolveResult Playouts(const Level& level, const SolveOptions& options) {
    SolveResult result;
    result.level = level.name;
    result.playouts = true;
    int32_t target = 0;
    for (const Level::EntityDescription& d : level.entities)
        if (d.type == EntityTypes::Boss) {
            target = d.extraValue;
            break;
        }
    const BoardModel start = BoardModel::FromLevel(level);
    std::vector<int> won;
    for (int seed = 1; seed <= options.playoutSeeds; ++seed) {
        // Looked at between playouts only, so a playout under way is finished first.
        if (options.cancel && options.cancel->load(std::memory_order_relaxed)) break;
        XorShift random{uint32_t(seed)};
        BoardModel board = start;
        BossRule rule(target);
        for (int swipe = 1; swipe <= options.playoutSwipes; ++swipe) {
            // The simple player: the swipe that makes the largest block, then the fewest blocks.
            int best = -1, bestScore = -1, ties = 0;
            for (int d = 0; d < 4; ++d) {
                // Each direction is tried on a copy; only the chosen swipe is made on the real
                // board.
                BoardModel trial = board;
                if (!trial.Swipe(kDirections[d]).moved) continue;
                const int score = SimplePlayerScore(trial, target);
                if (score > bestScore) {
                    best = d, bestScore = score, ties = 1;
                } else if (score == bestScore && random.Range(0, ++ties) == 0) {
                    // The nth tied swipe replaces the choice with a chance of 1 in n, which leaves
                    // all tied swipes about equally likely. With three ties the first stays with
                    // 1/2 × 2/3 = 1/3.
                    best = d;
                }
            }
            if (best < 0) break;  // nothing moves any more: the board is stuck
            board.Swipe(kDirections[best]);
            if (rule.OnMovementCompleted(board, random)) {
                won.push_back(swipe);
                break;
            }
        }
    }
    // Divides by the seeds asked for, so playouts skipped by a cancel count as not won. The max
    // avoids dividing by zero.
    result.wins = double(won.size()) / double(std::max(1, options.playoutSeeds));
    if (!won.empty()) {
        std::sort(won.begin(), won.end());
        // For an even count this takes the upper of the two middle values: 5, 7, 9, 12 gives 9.
        result.medianSwipes = won[won.size() / 2];
    }
    return result;
}

/// The share of seeded playouts of a player who swipes at random (only swipes that move
/// something, each as likely) that win within `most` swipes.
double RandomWins(const Level& level, int most, int seeds) {
    const BoardModel start = BoardModel::FromLevel(level);
    int won = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        XorShift random{uint32_t(seed)};
        BoardModel board = start;
        for (int swipe = 0; swipe < most; ++swipe) {
            BoardModel next[4];
            int moving = 0;
            for (int d = 0; d < 4; ++d) {
                // A swipe that moves nothing leaves `moving` as it is, so the next direction
                // overwrites its board. The first `moving` entries are then exactly the boards to
                // choose from.
                next[moving] = board;
                if (next[moving].Swipe(kDirections[d]).moved) ++moving;
            }
            if (moving == 0) break;  // stuck for good
            board = next[random.Range(0, moving)];
            if (board.BlockCount() <= 1) {
                ++won;
                break;
            }
        }
    }
    return double(won) / double(std::max(1, seeds));
}

}  // namespace

// The order of the tests matters: with no dead boards but random wins of 0.05 a level is Hard, and
// with random wins of 0.5 but 5 % dead boards it is Medium.
Level::Difficulty MeasuredDifficulty(const SolveResult& r) {
    if (r.playouts || !r.par) return Level::Difficulty::Medium;
    if (r.randomWins < kHardRandomWins || r.deadBoards >= kHardDeadBoards) return Level::Difficulty::Hard;
    if (r.deadBoards == 0 && r.randomWins >= kEasyRandomWins) return Level::Difficulty::Easy;
    return Level::Difficulty::Medium;
}

// Expects results of full searches: with shortestWinOnly the dead-end shares stay 0, and the rules
// that count them would see no losing level.
std::vector<CurveRule> CheckCurve(const std::vector<SolveResult>& ordinary) {
    const int n = int(ordinary.size());
    auto count = [&](int from, auto&& pred) {
        int have = 0;
        for (int i = from; i < n; ++i) have += pred(ordinary[size_t(i)]) ? 1 : 0;
        return have;
    };
    auto counted = [](const char* what, int have, int of, int need) {
        return CurveRule{what, have >= need,
                         std::to_string(have) + " of " + std::to_string(of) + ", at least " + std::to_string(need)};
    };
    auto losesFirst = [](const SolveResult& r) { return r.deadEnds > 0; };
    std::vector<CurveRule> rules;

    CurveRule gentle{"no first swipe loses one of the first 14 levels", true, "none does"};
    for (int i = 0; i < std::min(n, 14); ++i)
        if (losesFirst(ordinary[size_t(i)])) {
            gentle = {gentle.what, false, ordinary[size_t(i)].level + " (level " + std::to_string(i + 1) + ") has one"};
            break;
        }
    rules.push_back(gentle);

    // The quotas below round up: 30 levels leave 10 after the 20th and need 4, and 47 levels leave
    // 7 after the 40th and need 4. In a set too short to reach these levels the need is 0 and the
    // rule holds.
    const int after20 = std::max(0, n - 20), after40 = std::max(0, n - 40);
    rules.push_back(counted("a third of the levels after the 20th have a first swipe that loses", count(20, losesFirst),
                            after20, (after20 + 2) / 3));
    rules.push_back(counted("half of the levels after the 40th have 20 % of their boards dead ends or more",
                            count(40, [](const SolveResult& r) { return r.deadBoards >= kHardDeadBoards; }),
                            after40, (after40 + 1) / 2));

    CurveRule rise{"par rises by at most one a level and never falls more than one below the highest before", true,
                   "it does"};
    int highest = 0, previous = 0;
    // Stops at the first level that breaks the rule, so the detail names that one. Pars 4, 5, 4, 5
    // pass; 4, 5, 4, 6 fail at the 6, which is compared with the 4 just before it and not with the
    // highest.
    for (int i = 0; i < n && rise.holds; ++i) {
        const SolveResult& r = ordinary[size_t(i)];
        const int par = r.par.value_or(-1);
        if (par < 0)
            rise = {rise.what, false, r.level + " has no par"};
        else if (i > 0 && (par > previous + 1 || par < highest - 1))
            rise = {rise.what, false,
                    r.level + " (level " + std::to_string(i + 1) + ") has par " + std::to_string(par) +
                        " after " + std::to_string(previous) + ", the highest before " + std::to_string(highest)};
        highest = std::max(highest, par);
        previous = par;
    }
    rules.push_back(rise);
    return rules;
}

// The factor of 1000 lets the block count decide only between equal largest blocks: 8 with 5
// blocks scores 8995, 4 with 2 blocks scores 4998. The score for the target stays on top while
// block values are below about a million.
int SimplePlayerScore(const BoardModel& afterSwipe, int32_t target) {
    if (afterSwipe.FirstBlockWithValue(target) >= 0) return 1 << 30;
    int largest = 0;
    for (int s = 0; s < afterSwipe.SlotCount(); ++s)
        if (afterSwipe.At(s).alive && afterSwipe.At(s).Type() == EntityTypes::Block)
            largest = std::max(largest, afterSwipe.At(s).value);
    return largest * 1000 + (1000 - afterSwipe.BlockCount());
}

std::string SolveResult::ToJson() const {
    char buffer[96];
    // The name goes through the JSON library so that quotes and backslashes are escaped. The
    // solution needs no escaping, as it is made of the four letters only.
    std::string out = "{\"level\":" + nlohmann::json(level).dump();
    if (playouts) {
        // This format string closes the object itself; the longer form below closes it at the end.
        std::snprintf(buffer, sizeof buffer, ",\"wins\":%.2f,\"medianSwipes\":%d}", wins, medianSwipes);
        return out + buffer;
    }
    out += ",\"par\":" + (par ? std::to_string(*par) : std::string("null"));
    out += ",\"solution\":" + (par ? "\"" + solution + "\"" : std::string("null"));
    // The buffer has room for the largest 64-bit count along with three shares between 0 and 1.
    std::snprintf(buffer, sizeof buffer, ",\"states\":%lld,\"deadEnds\":%.2f,\"deadBoards\":%.2f,\"randomWins\":%.2f",
                  (long long)states, deadEnds, deadBoards, randomWins);
    out += buffer;
    if (needsPiece) out += std::string(",\"needsPiece\":") + (*needsPiece ? "true" : "false");
    return out + "}";
}

namespace {
// Rounds to the nearest whole percent, so 0.996 prints as 100% although something is missing.
std::string Percent(double share) {
    return std::to_string(int(share * 100 + 0.5)) + "%";
}
}  // namespace

std::string SolveLine(const SolveResult& r, int maxSwipes, bool confirmed) {
    if (r.playouts)
        return r.level + ": won by " + Percent(r.wins) + " of the seeded playouts, median " +
               std::to_string(r.medianSwipes) + " swipes";
    std::string out = r.level + ": ";
    if (!r.par)
        out += "no win within " + std::to_string(maxSwipes) + " swipes";
    else
        out += "par " + std::to_string(*r.par) + " " + r.solution +
               (confirmed ? " (confirmed by the engine)" : "");
    out += ", " + std::to_string(r.states) + " states" + (r.complete ? "" : " (capped)") + ", dead ends " +
           Percent(r.deadEnds) + " of the first swipes and " + Percent(r.deadBoards) + " of the boards";
    // The factor 3 must match the number of swipes Solve gives to RandomWins.
    if (r.par) out += ", a random player wins " + Percent(r.randomWins) + " within " + std::to_string(3 * *r.par);
    return out;
}

// Boards with a winning swipe are expanded like others, but the won board itself is never stored,
// so `states` leaves it out. A win is recognised only after a swipe that moved something, not on
// the starting board.
SolveResult Solve(const Level& level, const SolveOptions& options) {
    if (level.LevelType() == LevelType::Boss) return Playouts(level, options);
    CheckEncodable(level);
    SolveResult result;
    result.level = level.name;
    BoardModel board = BoardModel::FromLevel(level);
    const std::vector<int> slots = DynamicSlots(board);
    StateTable table(int(slots.size()));
    // The spare word keeps the buffer from being empty when no entity can change.
    std::vector<uint32_t> key(slots.size() + 1);
    Encode(board, slots, key.data());
    bool added = false;
    table.Insert(key.data(), added);

    // These three run parallel to the table's indices. The start has no parent, and its -1 ends
    // the walk back when the solution is built.
    std::vector<int32_t> parent{-1}, depth{0};
    std::vector<uint8_t> via{0};
    std::vector<int32_t> children;  // four a board: a board's index, kWon, or -1 (not expanded)
    int64_t winner = -1;            // the first board expanded with a winning swipe, and its swipe
    int winningSwipe = -1;
    for (int64_t i = 0; i < table.Size(); ++i) {
        // Boards are expanded in order of depth, so the first winner is a shortest win.
        if (options.shortestWinOnly && winner >= 0) {
            result.complete = false;
            break;
        }
        // Tested before a board is expanded, so the table can pass maxStates by up to three
        // boards. The cancel flag is read once in 1024 boards.
        if (table.Size() >= options.maxStates ||
            (options.cancel && (i & 1023) == 0 && options.cancel->load(std::memory_order_relaxed))) {
            result.complete = false;
            break;
        }
        for (int d = 0; d < 4; ++d) {
            // Decoded afresh for each direction, because the swipe before changed the board and an
            // insert may have moved the keys.
            Decode(board, slots, table.Key(i));
            const ModelSwipe swipe = board.Swipe(kDirections[d]);
            if (swipe.moved && board.BlockCount() <= 1) {
                if (winner < 0) winner = i, winningSwipe = d;
                if (options.shortestWinOnly) break;
                // Exactly four entries are pushed for each expanded board in a full search, which
                // is what makes `i * 4 + d` find a child later.
                children.push_back(kWon);
                continue;
            }
            // If the swipe changed nothing, the key is the board's own and the child is the board
            // itself. Such a loop cannot make a board winnable.
            Encode(board, slots, key.data());
            const int64_t child = table.Insert(key.data(), added);
            if (added) {
                parent.push_back(int32_t(i));
                depth.push_back(depth[size_t(i)] + 1);
                via.push_back(uint8_t(d));
            }
            if (!options.shortestWinOnly) children.push_back(int32_t(child));
        }
    }
    result.states = table.Size();
    const int64_t expanded = int64_t(children.size()) / 4;

    // maxSwipes does not limit the search, only which win is reported: a winner at depth 4 gives
    // par 5, which a limit of 4 drops.
    if (winner >= 0 && depth[size_t(winner)] + 1 <= options.maxSwipes) {
        result.par = depth[size_t(winner)] + 1;
        // Collected from the last swipe to the first: a board reached by R then D and won by U
        // gives "UDR", reversed to "RDU".
        std::string path(1, kLetters[winningSwipe]);
        for (int64_t at = winner; parent[size_t(at)] >= 0; at = parent[size_t(at)])
            path += kLetters[via[size_t(at)]];
        std::reverse(path.begin(), path.end());
        result.solution = path;
    }

    if (options.shortestWinOnly) return result;

    // Which boards can still be won: backwards from the winning swipes over the kept graph.
    std::vector<int32_t> start(size_t(table.Size()) + 1, 0), from;
    for (int64_t i = 0; i < expanded; ++i)
        for (int d = 0; d < 4; ++d)
            if (children[size_t(i * 4 + d)] >= 0) ++start[size_t(children[size_t(i * 4 + d)]) + 1];
    // Turns the counts into offsets, so that the boards leading to board c stand in `from` between
    // start[c] and start[c + 1]. With 2, 1 and 3 edges into three boards, start is 0, 2, 3, 6.
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    from.resize(size_t(start.back()));
    // A write position for each board, copied so that `start` stays intact for the walk below.
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    std::vector<uint8_t> winnable(size_t(table.Size()), 0);
    std::vector<int32_t> queue;
    for (int64_t i = 0; i < expanded; ++i)
        for (int d = 0; d < 4; ++d) {
            const int32_t c = children[size_t(i * 4 + d)];
            // A board is listed twice when two of its swipes lead to the same child; the
            // `winnable` flag keeps it from being queued twice.
            if (c >= 0) from[size_t(fill[size_t(c)]++)] = int32_t(i);
            if (c == kWon && !winnable[size_t(i)]) {
                winnable[size_t(i)] = 1;
                queue.push_back(int32_t(i));
            }
        }
    // A board never expanded (the cap) is given the benefit of the doubt.
    for (int64_t i = expanded; i < table.Size(); ++i) {
        winnable[size_t(i)] = 1;
        queue.push_back(int32_t(i));
    }
    // Spreads from the winnable boards to those that lead to them. Whatever stays 0 has been
    // followed to its end without a win of any length, even one beyond maxSwipes.
    for (size_t q = 0; q < queue.size(); ++q)
        for (int32_t k = start[size_t(queue[q])]; k < start[size_t(queue[q]) + 1]; ++k)
            if (!winnable[size_t(from[size_t(k)])]) {
                winnable[size_t(from[size_t(k)])] = 1;
                queue.push_back(from[size_t(k)]);
            }
    if (expanded > 0) {
        // Looks at the four children of board 0, the start. A first swipe that wins at once is
        // negative and not counted; one losing swipe of the four gives 0.25.
        int dead = 0;
        for (int d = 0; d < 4; ++d) {
            const int32_t c = children[size_t(d)];
            if (c >= 0 && !winnable[size_t(c)]) ++dead;
        }
        result.deadEnds = dead / 4.0;
    }
    const int64_t deadBoards = std::count(winnable.begin(), winnable.end(), uint8_t(0));
    if (table.Size() > 0) result.deadBoards = double(deadBoards) / double(table.Size());
    if (result.par) result.randomWins = RandomWins(level, 3 * *result.par, options.playoutSeeds);
    return result;
}

// A swipe that moves nothing ends the try, since repeating it would not help.
bool WonByRepeating(const Level& level, Int2 direction) {
    BoardModel board = BoardModel::FromLevel(level);
    for (int i = 0; i < 64; ++i) {
        if (!board.Swipe(direction).moved) return false;
        if (board.BlockCount() <= 1) return true;
    }
    return false;
}

// An empty string, an unknown letter, or a win before the last letter gives false, so a solution
// with swipes left over is not accepted.
bool ModelWins(const Level& level, const std::string& swipes) {
    BoardModel board = BoardModel::FromLevel(level);
    for (size_t i = 0; i < swipes.size(); ++i) {
        const char* at = std::find(kLetters, kLetters + 4, swipes[i]);
        if (at == kLetters + 4) return false;
        // A letter that moves nothing is passed over and does not fail the replay.
        const bool moved = board.Swipe(kDirections[at - kLetters]).moved;
        if (moved && board.BlockCount() <= 1) return i + 1 == swipes.size();
    }
    return false;
}

// For the single-piece types the answer comes from the level's type alone, without looking at its
// entities. A super level lists each kind it holds once, in the fixed order below, which
// PieceNeedsText keeps.
std::vector<EntityTypes> SpecialPieces(const Level& level) {
    switch (level.LevelType()) {
        case LevelType::Magnet: return {EntityTypes::Magnet};
        case LevelType::MovingWall: return {EntityTypes::MovingWall};
        case LevelType::Lock: return {EntityTypes::Lock};
        case LevelType::MathGate: return {EntityTypes::MathGate};
        case LevelType::Super: break;
        default: return {};
    }
    std::vector<EntityTypes> held;
    for (EntityTypes piece :
         {EntityTypes::Magnet, EntityTypes::MovingWall, EntityTypes::Lock, EntityTypes::MathGate})
        if (std::any_of(level.entities.begin(), level.entities.end(),
                        [piece](const Level::EntityDescription& d) { return d.type == piece; }))
            held.push_back(piece);
    return held;
}

// The level's name and type carry over to the copy, and the remaining entities keep their order.
// Any kind not named in the test for removal becomes a wall, so a new piece that blocks can pass
// through needs adding there.
Level WithPieceInert(const Level& level, EntityTypes piece) {
    Level inert = level;
    std::vector<Level::EntityDescription> kept;
    for (Level::EntityDescription d : level.entities) {
        if (d.type == piece) {
            if (piece == EntityTypes::Magnet || piece == EntityTypes::MathGate) continue;
            // A fixed moving wall and a lock no key opens still stop what runs into them.
            d.type = EntityTypes::Wall;
            d.extraValue = 0;
        }
        kept.push_back(d);
    }
    inert.entities = std::move(kept);
    return inert;
}

std::vector<PieceNeed> CheckPiecesNeeded(const Level& level, int par, const SolveOptions& options) {
    std::vector<PieceNeed> needs;
    SolveOptions within = options;
    // For a par of 5 the limit is 7, so an inert board that takes 8 swipes counts as having no
    // win.
    within.maxSwipes = par + 2;
    for (EntityTypes piece : SpecialPieces(level)) {
        // Only the par is read, so callers may set shortestWinOnly to spare the dead-end analysis
        // and the random playouts.
        const SolveResult inert = Solve(WithPieceInert(level, piece), within);
        needs.push_back({piece, inert.par});
    }
    return needs;
}

}  // namespace cascade

namespace cascade {

// Names the pieces only when there are several, so a super level with one kind reads like an
// ordinary one. No needs give an empty string.
std::string PieceNeedsText(const std::vector<PieceNeed>& needs) {
    std::string cell;
    for (const PieceNeed& need : needs) {
        if (!cell.empty()) cell += ", ";
        if (needs.size() > 1) cell += std::string(EntityTypeName(need.piece)) + " ";
        // Needed() is false only when parWithout holds a value, which makes reading it here valid.
        cell += need.Needed() ? "yes" : "no (par " + std::to_string(*need.parWithout) + " without it)";
    }
    return cell;
}

}  // namespace cascade
