/*
 * Makes new levels by trial: build a random candidate, reject it if it fails a check, and keep it
 * otherwise. Candidate lays out the entities, CanonicalBoard gives the board a text shared by its
 * rotations and mirror images, and GenerateLevels uses that text to drop repeats before it solves
 * the rest and compares them with the wanted range. One random generator runs through all the
 * attempts, so each candidate continues the sequence begun by the seed.
 */
#include "game/solver/level_generator.h"

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

namespace cascade {
namespace {

constexpr Int2 kDirections[4] = {Int2::Up(), Int2::Right(), Int2::Down(), Int2::Left()};

// Maps a cell by one of the eight symmetries of a rectangle, 0 being the identity. Cases 1, 3, 6
// and 7 swap the axes, so their result lies on a board of h x w: on a 3 x 2 board, case 1 takes
// (0, 1) to (1, 2). CanonicalBoard names the same four cases when it swaps the dimensions; keep
// the two in step.
Int2 Transform(int t, Int2 c, Int2 size) {
    const int w = size.x, h = size.y;
    switch (t) {
        case 1:
            return {c.y, w - 1 - c.x};
        case 2:
            return {w - 1 - c.x, h - 1 - c.y};
        case 3:
            return {h - 1 - c.y, c.x};
        case 4:
            return {w - 1 - c.x, c.y};
        case 5:
            return {c.x, h - 1 - c.y};
        case 6:
            return {c.y, c.x};
        case 7:
            return {h - 1 - c.y, w - 1 - c.x};
        default:
            return c;
    }
}

// Builds one random level. The free cells are shuffled once and then taken from the back, so no
// two entities share a cell and no draw has to be repeated. It holds references to the options and
// the generator, which must outlive it.
class Candidate {
public:
    Candidate(const GenerateOptions& options, std::mt19937& random) : _o(options), _random(random) {
        for (int y = 0; y < options.size.y; ++y)
            for (int x = 0; x < options.size.x; ++x) _free.push_back({x, y});
        std::shuffle(_free.begin(), _free.end(), _random);
    }

    Level Make() {
        const int cells = _o.size.x * _o.size.y;
        Level level;
        level.SetSize(_o.size);
        level.SetLevelType(_o.type);
        level.useInRandom = true;
        if (_o.type == LevelType::Boss) {
            // The outer max keeps the range valid on small boards: 16 cells give 3 to 5 blocks, 6
            // cells give exactly 3.
            const int blocks = Pick(3, std::max(3, std::min(6, cells / 3)));
            for (int i = 0; i < blocks; ++i) Put(level, EntityTypes::Block, Pick(1, 2));
            Walls(level, cells / 8);
            // The boss is added directly rather than through Put, because it stands off the grid
            // and must not use up a free cell.
            level.entities.push_back({EntityTypes::Boss, {-1, -1}, Pick(4, cells >= 20 ? 6 : 5)});
            return Finish(level);
        }
        // Values that a chain of merges can bring down to one block: split a block of k into two
        // of k - 1, again and again.
        // Dead ends come from blocks that can be stranded: more of them, and more walls to strand
        // them against, when the options aim for dead ends.
        const bool traps = _o.deadBoardsMin > 0;
        const int wanted = traps ? Pick(5, std::max(5, std::min(10, cells / 2)))
                                 : Pick(3, std::max(3, std::min(9, cells / 2)));
        // A start of 3 may become 2 and 2, then 2, 1 and 1; merging equal pairs climbs back to 3.
        std::vector<int> values{Pick(2, 4)};
        while (int(values.size()) < wanted) {
            std::vector<size_t> splittable;
            for (size_t i = 0; i < values.size(); ++i)
                if (values[i] > 1) splittable.push_back(i);
            // Only ones are left, so the level may get fewer blocks than wanted: a start of 2 ends
            // as 1 and 1.
            if (splittable.empty()) break;
            const size_t at = splittable[size_t(Pick(0, int(splittable.size()) - 1))];
            const int k = values[at] - 1;
            values[at] = k;
            values.push_back(k);
        }
        int gates = 0;
        if (_o.type == LevelType::MathGate) gates = Pick(1, 2);
        if (_o.type == LevelType::Super) gates = Pick(0, 1);
        std::vector<int> gateValues;
        for (int g = 0; g < gates; ++g) {
            // A block that will pass the gate starts lower by the gate's value.
            std::vector<size_t> high;
            for (size_t i = 0; i < values.size(); ++i)
                if (values[i] >= 2) high.push_back(i);
            if (high.empty()) break;
            const size_t at = high[size_t(Pick(0, int(high.size()) - 1))];
            // At most one less than the block's value, so the block keeps at least 1: a 3 with a
            // gate of 2 starts as 1, and the gate brings it back to 3. The second gate may pick
            // the same block again if it is still 2 or more.
            const int gate = Pick(1, values[at] - 1);
            values[at] -= gate;
            gateValues.push_back(gate);
        }
        for (int v : values) Put(level, EntityTypes::Block, v);
        for (int g : gateValues) Put(level, EntityTypes::MathGate, g);
        switch (_o.type) {
            case LevelType::Magnet:
                for (int i = Pick(1, 2); i > 0; --i) Put(level, EntityTypes::Magnet, 0);
                break;
            case LevelType::MovingWall:
                for (int i = Pick(1, 2); i > 0; --i) Put(level, EntityTypes::MovingWall, 0);
                break;
            case LevelType::Lock:
                for (int i = Pick(1, 2); i > 0; --i) {
                    Put(level, EntityTypes::Key, 0);
                    Put(level, EntityTypes::Lock, 0);
                }
                break;
            case LevelType::Super:
                Put(level, EntityTypes::Magnet, 0);
                Put(level, EntityTypes::MovingWall, 0);
                Put(level, EntityTypes::Key, 0);
                Put(level, EntityTypes::Lock, 0);
                break;
            default:
                break;
        }
        // Walls come last, so they only get cells that the playing pieces left over. On 25 cells
        // the limit is 6 with traps and 4 without.
        Walls(level, traps ? cells / 4 : cells / 6);
        return Finish(level);
    }

private:
    int Pick(int low, int high) {
        // Both ends are included. The distribution requires low <= high, so a smaller high is
        // raised to low.
        return std::uniform_int_distribution<int>(low, std::max(low, high))(_random);
    }
    void Put(Level& level, EntityTypes type, int value) {
        // With no cell left the entity is silently dropped, so the order of the calls in Make
        // decides what gets a place.
        if (_free.empty()) return;
        level.entities.push_back({type, _free.back(), value});
        _free.pop_back();
    }
    void Walls(Level& level, int most) {
        // Stops while two cells are still free, even if more walls were drawn.
        for (int i = Pick(0, most); i > 0 && int(_free.size()) > 2; --i) Put(level, EntityTypes::Wall, 0);
    }
    Level Finish(Level& level) {
        // The file's order reads row by row from the top, as designers lay levels out.
        std::stable_sort(level.entities.begin(), level.entities.end(),
                         [](const Level::EntityDescription& a, const Level::EntityDescription& b) {
                             // The boss sorts behind everything else. Two bosses compare as equal,
                             // which the sort needs for a consistent order.
                             if (a.type == EntityTypes::Boss || b.type == EntityTypes::Boss)
                                 return b.type == EntityTypes::Boss && a.type != EntityTypes::Boss;
                             // The y operands are swapped and the x operands are not: higher rows
                             // come first, and each row runs from low x to high. So (3, 1)
                             // precedes (0, 0), and (0, 1) precedes (3, 1).
                             return std::tie(b.position.y, a.position.x) <
                                    std::tie(a.position.y, b.position.x);
                         });
        // Only blocks count towards the level's value range; gates and the boss also carry a value
        // but are passed over.
        int low = 1 << 30, high = 0;
        for (const Level::EntityDescription& d : level.entities)
            if (d.type == EntityTypes::Block) {
                low = std::min(low, d.extraValue);
                high = std::max(high, d.extraValue);
            }
        level.minValue = low;
        level.maxValue = high;
        return level;
    }

    const GenerateOptions& _o;
    std::mt19937& _random;
    std::vector<Int2> _free;
};

}  // namespace

// Of the eight texts, one per symmetry, the smallest in string order is returned, so a board and
// its mirror image give the same result.
std::string CanonicalBoard(const Level& level) {
    std::string best;
    for (int t = 0; t < 8; ++t) {
        const Int2 size = level.Size();
        const Int2 dims = (t == 1 || t == 3 || t == 6 || t == 7) ? Int2{size.y, size.x} : size;
        std::vector<std::tuple<int, int, int, int>> items;
        for (const Level::EntityDescription& d : level.entities) {
            const Int2 c = d.type == EntityTypes::Boss ? Int2{-1, -1} : Transform(t, d.position, size);
            // A value on any other type is written as 0, so it cannot make two boards look
            // different.
            const bool valued = d.type == EntityTypes::Block || d.type == EntityTypes::MathGate ||
                                d.type == EntityTypes::Boss;
            items.emplace_back(int(d.type), c.x, c.y, valued ? d.extraValue : 0);
        }
        // Sorting removes the influence of the order in which the level lists its entities.
        std::sort(items.begin(), items.end());
        std::string text = std::to_string(dims.x) + "x" + std::to_string(dims.y);
        for (auto [type, x, y, v] : items)
            text += ";" + std::to_string(type) + "," + std::to_string(x) + "," + std::to_string(y) + "," +
                    std::to_string(v);
        // The first text is taken outright, because no text sorts below the empty string that
        // `best` starts as.
        if (t == 0 || text < best) best = text;
    }
    return best;
}

std::vector<GeneratedLevel> GenerateLevels(const GenerateOptions& options,
                                           const std::vector<Level>& existing) {
    std::vector<GeneratedLevel> out;
    std::set<std::string> seen;
    for (const Level& level : existing) seen.insert(CanonicalBoard(level));
    std::mt19937 random(options.seed);
    SolveOptions solveOptions;
    // A longer solution would be rejected below anyway.
    solveOptions.maxSwipes = options.parMax;
    solveOptions.maxStates = 300000;
    // Rejected candidates use up attempts too, so fewer than `count` levels may come back.
    for (int attempt = 0; attempt < options.attempts && int(out.size()) < options.count; ++attempt) {
        Candidate candidate(options, random);
        Level level = candidate.Make();
        const std::string canonical = CanonicalBoard(level);
        if (seen.count(canonical)) continue;
        bool repeatWins = false;
        // Discards boards that are won by swiping in one direction over and over; this and the
        // repeat check run before the solver.
        for (Int2 d : kDirections) repeatWins = repeatWins || WonByRepeating(level, d);
        if (repeatWins) continue;
        SolveResult result = Solve(level, solveOptions);
        // A result from playouts is judged by its wins and median swipes; otherwise the search
        // must be complete and have a par in range. The dead-board minimum applies only to the
        // second kind.
        if (result.playouts) {
            if (result.wins < 0.5 || result.medianSwipes < options.parMin ||
                result.medianSwipes > options.parMax)
                continue;
        } else {
            if (!result.complete || !result.par || *result.par < options.parMin ||
                *result.par > options.parMax)
                continue;
            if (options.deadBoardsMin > 0 && (result.deadBoards < options.deadBoardsMin || result.deadEnds == 0))
                continue;
        }
        seen.insert(canonical);
        // Counts accepted levels only, so names and hash codes run without gaps: with a firstIndex
        // of 10, the third level kept ends in _012.
        const int index = int(out.size());
        char name[96];
        std::snprintf(name, sizeof name, "%s_%03d", options.namePrefix.c_str(), options.firstIndex + index);
        level.name = name;
        result.level = name;
        level.SetHashCode(options.firstHashCode + index);
        // Must come before the push below, which moves `result` away.
        level.difficulty = MeasuredDifficulty(result);
        out.push_back({std::move(level), std::move(result)});
    }
    return out;
}

}  // namespace cascade
