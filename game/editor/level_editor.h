#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/int2.h"
#include "engine/storage/json_reader.h"
#include "game/levels/level.h"

namespace cascade {

/// One level being made: every change is checked as the loader checks a level file, so a
/// change the loader would refuse is not made and its reason is told instead. Changes can be
/// undone and redone; minValue and maxValue follow the blocks by themselves.
class LevelEditor {
public:
    enum class Side { Left, Right, Top, Bottom };
    enum class Transform { MirrorHorizontal, MirrorVertical, Rotate90, Rotate180, Rotate270 };

    /// What a change did: nothing (and why) or a new level.
    struct Outcome {
        bool changed = false;
        std::string message;  ///< what was done, or why nothing was
    };

    /// An empty level of the size, named `name`, of the default type.
    static Level NewLevel(Int2 size, std::string name, int32_t hashCode);

    explicit LevelEditor(Level level);

    const Level& Current() const { return _level; }
    /// Grows by one with every change, undo and redo: a solver started for an older one is out of date.
    uint64_t Revision() const { return _revision; }

    /// Puts a `kind` entity in the cell (the boss stands off the grid: its cell is not used).
    /// `value` is a block's or gate's value or the boss's target; none takes 1 for a block or gate,
    /// and the least target the loader takes for a boss.
    Outcome Place(EntityTypes kind, Int2 cell, std::optional<int32_t> value = std::nullopt);
    /// Takes away whatever stands in the cell.
    Outcome Remove(Int2 cell);
    /// Places when the cell is free, removes when it holds `kind` already, else tells what is there.
    Outcome Toggle(EntityTypes kind, Int2 cell, std::optional<int32_t> value = std::nullopt);
    /// The value of the block or gate in the cell; the boss's target for the cell (-1, -1).
    Outcome SetValue(Int2 cell, int32_t value);
    /// Adds `delta` to the value SetValue would set.
    Outcome AddToValue(Int2 cell, int32_t delta);
    /// A row or column more, or less, on a side; the entities keep their places on the board.
    Outcome Grow(Side side);
    Outcome Shrink(Side side);
    /// The level mutator's mirror images and quarter turns.
    Outcome Apply(Transform transform);
    /// A boss level gets a boss with the least target it takes, a level of another type loses it.
    Outcome SetLevelType(LevelType type);
    Outcome SetDifficulty(Level::Difficulty difficulty);
    Outcome SetUseInRandom(bool on);
    Outcome SetTutorialNeeded(bool on);
    Outcome SetSwipes(std::vector<Int2> swipes);
    /// Puts another level in its place (a generated one), as one change that undo takes back.
    Outcome Replace(Level level);

    Outcome Undo();
    Outcome Redo();
    bool CanUndo() const { return !_undo.empty(); }
    bool CanRedo() const { return !_redo.empty(); }

    /// Every problem the loader would find in the level as it stands, with its JSON pointer.
    std::vector<DataProblem> Problems() const;
    /// Writes the level file in the shipped form, atomically, when the loader takes the level;
    /// otherwise, or when the file cannot be written, the old file stays and the outcome says why.
    Outcome Save(const std::filesystem::path& path) const;

    /// The entity standing in the cell (the boss never does), or nullptr.
    const Level::EntityDescription* At(Int2 cell) const;
    /// The boss's description, or nullptr.
    const Level::EntityDescription* Boss() const;

    static std::optional<Side> ParseSide(std::string_view text);
    static std::string_view SideName(Side side);
    /// The EntityTypes member of the name (Block, Wall, MovingWall, Magnet, Key, Lock, MathGate, Boss).
    static std::optional<EntityTypes> ParseKind(std::string_view text);

private:
    /// Takes `next` when the loader would take it as far as a level in the making goes (it may
    /// still lack its block or its boss); otherwise tells the first problem.
    Outcome Commit(Level next, std::string done);
    /// The least boss target the loader takes for the level's blocks.
    int32_t LeastBossTarget(const Level& level) const;

    Level _level;
    std::vector<Level> _undo, _redo;
    uint64_t _revision = 0;
};

/// The problems of a level file as one text: "file: /pointer: message" a line.
std::string ProblemsText(const std::vector<DataProblem>& problems);

/// The level in the file, or a new one of `size` when there is no file; a file that does not
/// load gives nullopt and its problems, and is never touched.
std::optional<Level> OpenLevelForEditing(const std::filesystem::path& path, Int2 size,
                                         std::vector<DataProblem>& problems);

}  // namespace cascade
