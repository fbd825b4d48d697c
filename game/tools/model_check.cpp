/*
 * Checks the fast board model against the real engine by playing the same swipes on both.
 * FindModelDifference steps through the swipes, holds the model's two swipe methods against each
 * other, then compares the outcome and the board with what LevelSimulator reports. Blocks spawned
 * by a boss are random, so the model takes over the engine's after checking them, which keeps both
 * sides equal for the next swipe. EngineWins asks the engine alone whether a solution holds, and
 * RandomModelCheckLevel draws small boards to compare on.
 */
#include "game/tools/model_check.h"

#include <numeric>
#include <set>
#include <utility>

#include "game/levels/entities_config.h"
#include "game/levels/entity_paths.h"
#include "game/levels/levels_config.h"
#include "game/solver/board_model.h"
#include "game/solver/boss_rule.h"
#include "game/tools/level_simulator.h"

namespace cascade {
namespace {

// Used for each simulator made in this file. A cell takes 1/120 s, half of the simulator's 1/60 s
// frame.
EntitiesConfig CheckEntitiesConfig() {
    EntitiesConfig config;
    entity_paths::UseShippedNames(config);
    // One frame a step: the rules do not depend on time, the comparison's speed does.
    config.timePerCell = 1.0f / 120.0f;
    config.maxMoveTime = 1;
    config.trailTime = 0.1f;
    config.hideDuration = 0.05f;
    config.showDuration = 0.05f;
    return config;
}

/// The boss's draws do not matter here: the engine's spawned blocks replace the model's.
struct LowestDraw final : BossRule::IRandom {
    int32_t Range(int32_t low, int32_t) override { return low; }
};

// Has to produce the same text as JsonText for the same entity, because the two boards are
// compared as strings. A frozen block of value 3 at column 2, row 1 reads Block(2,1)=3F on both
// sides.
std::string PieceText(const BoardModel::Piece& p) {
    std::string out =
        std::string(EntityTypeName(p.Type())) + "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    if (p.Type() == EntityTypes::Block || p.Type() == EntityTypes::MathGate)
        out += "=" + std::to_string(p.value);
    if (p.frozen) out += "F";
    return out;
}

std::string JsonText(const Json& e) {
    std::string out = e["type"].get<std::string>() + "(" + std::to_string(e["x"].get<int>()) + "," +
                      std::to_string(e["y"].get<int>()) + ")";
    // Writes a value whenever the JSON has one, while PieceText does so for blocks and math gates
    // alone. A value on another type would show up as a difference.
    if (e.contains("value")) out += "=" + std::to_string(e["value"].get<int>());
    if (e["frozen"].get<bool>()) out += "F";
    return out;
}

std::string EngineBoard(const Json& entities, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < entities.size(); ++i) out += (i ? " " : "") + JsonText(entities[i]);
    return out;
}

}  // namespace

std::optional<std::string> FindModelDifference(const Level& level, const std::string& swipes, int32_t seed) {
    BoardModel model = BoardModel::FromLevel(level);
    const bool boss = level.LevelType() == LevelType::Boss;
    // The target is the extraValue of the first boss entity. It stays 0 without one, which does no
    // harm on ordinary levels, where the rule is not asked.
    int32_t target = 0;
    for (const Level::EntityDescription& d : level.entities)
        if (d.type == EntityTypes::Boss) {
            target = d.extraValue;
            break;
        }
    BossRule rule(target);
    LowestDraw draw;
    LevelSimulator engine(level, CheckEntitiesConfig(), LevelsConfig{}, seed);

    for (size_t k = 0; k < swipes.size(); ++k) {
        const std::optional<Int2> direction = SwipeFromLetter(swipes[k]);
        if (!direction) return "no swipe letter: " + std::string(1, swipes[k]);
        // For the third swipe of "URDL" this reads "swipe 3 (URD)", which is enough to replay the
        // failure.
        const std::string where = "swipe " + std::to_string(k + 1) + " (" + swipes.substr(0, k + 1) + ")";
        const std::string before = model.Describe();
        const SimulatedSwipe real = engine.Play(*direction);
        // Copied before Swipe changes the model in place, so both methods start from the same
        // board.
        BoardModel stepByStep = model;
        const ModelSwipe ours = model.Swipe(*direction);
        const ModelSwipe exact = stepByStep.SwipeStepByStep(*direction);
        // Checked ahead of the engine, so a disagreement inside the model is not mistaken for one
        // with the game.
        if (ours.moved != exact.moved || ours.steps != exact.steps || ours.merges != exact.merges ||
            !(model == stepByStep))
            return where + ": the one-pass swipe and the step-by-step one differ\n  before:       " + before +
                   "\n  one pass:     " + model.Describe() + "\n  step by step: " + stepByStep.Describe();
        bool won = false;
        int spawned = 0;
        // A swipe that moved nothing can neither win nor spawn. On a boss level the rule decides
        // and puts its new blocks into the model, counting them in spawned; elsewhere the level is
        // won once at most one block is left.
        if (ours.moved)
            won = boss ? rule.OnMovementCompleted(model, draw, &spawned) : model.BlockCount() <= 1;

        // The engine appends spawned blocks; the model's own come last too.
        const Json& entities = real.entities;
        // Pieces that are gone keep their slot, so this maps positions in the engine's list to
        // slots. With slots 0, 1 and 2 and slot 1 dead, it holds 0 and 2, and engine entity 1 is
        // compared with slot 2.
        std::vector<int> live;
        for (int s = 0; s < model.SlotCount(); ++s)
            if (model.At(s).alive) live.push_back(s);
        auto fail = [&](const std::string& what) {
            return where + ": " + what + "\n  before: " + before +
                   "\n  engine: " + EngineBoard(entities, entities.size()) +
                   "\n  model:  " + model.Describe();
        };
        if (real.moved != ours.moved)
            return fail("moved " + std::to_string(real.moved) + " vs " + std::to_string(ours.moved));
        if (real.steps != ours.steps)
            return fail("steps " + std::to_string(real.steps) + " vs " + std::to_string(ours.steps));
        // The power of a pulse counts as that many merges, so pulses of 2 and 1 have to match 3
        // merges in the model.
        const int merges = std::accumulate(real.haptics.begin(), real.haptics.end(), 0);
        if (merges != ours.merges)
            return fail("merges " + std::to_string(merges) + " vs " + std::to_string(ours.merges));
        if (real.completed != won)
            return fail("won " + std::to_string(real.completed) + " vs " + std::to_string(won));
        // Both sides agree on the win, so the check ends here: the final board is not compared and
        // any swipes left over are not played.
        if (won) return std::nullopt;
        // Equal sizes are what allows the loops below to index both lists with the same i.
        if (entities.size() != live.size())
            return fail("entities " + std::to_string(entities.size()) + " vs " + std::to_string(live.size()));
        // live was gathered after the rule ran, so the new blocks are its tail. With 5 live pieces
        // and 2 spawned, 0 to 2 are compared and 3 and 4 are taken from the engine.
        const size_t kept = live.size() - size_t(spawned);
        for (size_t i = 0; i < kept; ++i)
            if (JsonText(entities[i]) != PieceText(model.At(live[i])))
                return fail("entity " + std::to_string(i) + ": " + JsonText(entities[i]) + " vs " +
                            PieceText(model.At(live[i])));
        // Spawned blocks: the engine's cells and values, which must have been free.
        std::set<std::pair<int, int>> taken;
        for (size_t i = 0; i < kept; ++i) taken.insert({model.At(live[i]).x, model.At(live[i]).y});
        for (size_t i = kept; i < live.size(); ++i) {
            const Json& e = entities[i];
            if (e["type"] != "Block") return fail("spawned a " + e["type"].get<std::string>());
            const std::pair<int, int> cell{e["x"].get<int>(), e["y"].get<int>()};
            // Each accepted cell joins the set, so this also catches two new blocks landing on the
            // same cell.
            if (!taken.insert(cell).second) return fail("spawned into a taken cell: " + JsonText(e));
            const int v = e["value"].get<int>();
            if (v < 1 || v > 2) return fail("spawned " + JsonText(e));
            // Overwrites the place and value that LowestDraw led to, so the next swipe starts from
            // the engine's board.
            BoardModel::Piece& p = model.At(live[i]);
            p.x = int8_t(cell.first);
            p.y = int8_t(cell.second);
            p.value = v;
        }
    }
    return std::nullopt;
}

// Winning early counts as failure: if "RRD" is already won by the second R, the result is false.
// So do an unknown letter and an empty string. The seed is fixed, so a boss level spawns the same
// blocks on every call.
bool EngineWins(const Level& level, const std::string& swipes) {
    LevelSimulator engine(level, CheckEntitiesConfig(), LevelsConfig{}, 1);
    for (size_t k = 0; k < swipes.size(); ++k) {
        const std::optional<Int2> direction = SwipeFromLetter(swipes[k]);
        if (!direction) return false;
        if (engine.Play(*direction).completed) return k + 1 == swipes.size();
    }
    return false;
}

Level RandomModelCheckLevel(std::mt19937& random, bool boss) {
    // Both ends are included. The generator is the caller's and advances with each draw, so
    // successive calls give different levels.
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    Level level;
    level.name = "Check";
    // Braces evaluate from left to right, so the width is drawn before the height. Changing the
    // order of draws changes the level a given seed leads to.
    const Int2 size{pick(1, 6), pick(1, 6)};
    level.SetSize(size);
    level.SetLevelType(boss ? LevelType::Boss : LevelType::Default);
    // The chance in percent that a cell is filled, drawn once per level so that both sparse and
    // crowded boards turn up.
    const int fill = pick(30, 90);
    int blocks = 0, maxValue = 1;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            if (pick(1, 100) > fill) continue;
            Level::EntityDescription d;
            d.position = {x, y};
            // Out of 100: 50 for a block, 8 each for wall, moving wall, key and lock, 9 each for
            // magnet and math gate.
            const int kind = pick(1, 100);
            if (kind <= 50) {
                d.type = EntityTypes::Block;
                d.extraValue = pick(1, 4);
                // Follows blocks alone; it becomes the level's maxValue and the base of the boss
                // target. Gate values do not count.
                maxValue = std::max(maxValue, d.extraValue);
                ++blocks;
            } else if (kind <= 58) {
                d.type = EntityTypes::Wall;
            } else if (kind <= 66) {
                d.type = EntityTypes::MovingWall;
            } else if (kind <= 74) {
                d.type = EntityTypes::Key;
            } else if (kind <= 82) {
                d.type = EntityTypes::Lock;
            } else if (kind <= 91) {
                d.type = EntityTypes::Magnet;
            } else {
                d.type = EntityTypes::MathGate;
                d.extraValue = pick(1, 3);
            }
            level.entities.push_back(d);
        }
    // Ensures at least one block. An empty board gets one in the corner, otherwise the first
    // entity is turned into one at its own position. Its value 1 agrees with maxValue, which is
    // still 1 when no block was drawn.
    if (blocks == 0 && level.entities.empty())
        level.entities.push_back({EntityTypes::Block, {0, 0}, 1});
    else if (blocks == 0)
        level.entities.front() = {EntityTypes::Block, level.entities.front().position, 1};
    level.minValue = 1;
    level.maxValue = maxValue;
    // Added after the block check, so the boss can't be the entity replaced there. It stands off
    // the board at (-1,-1) with a target one or two above the highest block: 4 or 5 when that is
    // 3.
    if (boss) level.entities.push_back({EntityTypes::Boss, {-1, -1}, maxValue + pick(1, 2)});
    return level;
}

}  // namespace cascade
