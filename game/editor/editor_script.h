#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/int2.h"
#include "game/editor/level_editor.h"
#include "game/flow/game_script.h"
#include "game/levels/entity_types.h"

namespace cascade {

/// A script of the editor, one command a line, "#" starts a comment:
///   place KIND X Y [VALUE]      KIND an EntityTypes member: Block Wall MovingWall Magnet Key Lock
///                               MathGate Boss; VALUE a block's or gate's value or the boss's target
///   remove X Y
///   value X Y N                 (-1 -1 is the boss)
///   grow SIDE, shrink SIDE      SIDE left, right, top or bottom
///   mirror horizontal|vertical, rotate 90|180|270
///   set type|difficulty|useInRandom|tutorialNeeded VALUE
///   swipes [U|R|D|L ...]        the scripted swipes of the tutorial
///   generate SEED               a generated board of the current size and type
///   undo, redo, play, edit, solve, solution, save
///   refused CHANGE              the change (place … save) must be refused: the status line tells
///                               why and the script goes on; a change that is made fails the run
/// and the game's own: swipe, wait, key, tap, drag, click, screenshot and quit (a tap on a cell
/// places or removes the palette's kind, the arrow keys grow the board, as in the window).
struct EditorScript {
    struct Command {
        enum class Kind {
            Place, Remove, Value, Grow, Shrink, Mirror, Rotate, Set, Swipes, Generate,
            Undo, Redo, Play, Edit, Solve, Solution, Save, Game
        };
        Kind kind = Kind::Undo;
        int line = 0;
        EntityTypes entity = EntityTypes::None;
        Int2 cell;
        std::optional<int32_t> value;
        LevelEditor::Side side = LevelEditor::Side::Left;
        LevelEditor::Transform transform = LevelEditor::Transform::MirrorHorizontal;
        std::string field;         ///< of set
        std::vector<Int2> swipes;  ///< of swipes
        GameScript::Command game;  ///< of the game's commands
        bool expectRefused = false;  ///< written after "refused"
    };

    std::string file;
    std::vector<Command> commands;

    /// Every bad line as "FILE:LINE: expected ..., got ..."; nothing when there is one.
    static std::optional<EditorScript> Parse(const std::string& text, const std::string& file,
                                             std::vector<std::string>& errors);
    static std::optional<EditorScript> Load(const std::filesystem::path& path, std::vector<std::string>& errors);
};

}  // namespace cascade
