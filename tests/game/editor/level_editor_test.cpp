/*
 * Drives the level editor, the saving and opening of level files, and the solver that works in the
 * background. Edits report an outcome with a changed flag and a message, and the tests look at
 * both the outcome and the level that remains. Results are held against other parts of the
 * program: saved files against the loader, and the live solver against a direct call of Solve.
 * Many tests start from the same small level, whose cells and entity order the expected messages
 * rely on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "game/editor/level_editor.h"
#include "game/editor/live_solver.h"
#include "game/levels/level_file.h"
#include "game/solver/solver.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are, so comparisons are byte for byte. A file that cannot be
// opened reads as empty text.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id and the test name keep runs side by side out of each other's folder. Leftovers
// under the same name are removed first.
struct TempFolder {
    fs::path path;
    TempFolder() {
        path = fs::temp_directory_path() / ("cascade_editor_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        // A test may stop while the folder is still write-protected, and then its files could not
        // be deleted. Errors are ignored because a destructor must not throw.
        fs::permissions(path, fs::perms::owner_all, ignored);
        fs::remove_all(path, ignored);
    }
};

// Two blocks of 1 and a wall on a 3x2 grid: won in one swipe.
LevelEditor Small() {
    // 77 is the hash code, which a later test expects a new level to avoid. The blocks become
    // entities 0 and 1 and the wall entity 2, so one more piece would be /entities/3. The cell (1,
    // 0) between the blocks stays free for the tests to fill.
    LevelEditor editor(LevelEditor::NewLevel({3, 2}, "Small", 77));
    EXPECT_TRUE(editor.Place(EntityTypes::Block, {0, 0}, 1).changed);
    EXPECT_TRUE(editor.Place(EntityTypes::Block, {2, 0}, 1).changed);
    EXPECT_TRUE(editor.Place(EntityTypes::Wall, {1, 1}).changed);
    return editor;
}

TEST(LevelEditor, RefusesWhatTheLoaderWouldRefuseAndSaysWhy) {
    struct Case {
        const char* what;
        // May take several steps, and only the outcome of the last one is returned and checked.
        std::function<LevelEditor::Outcome(LevelEditor&)> change;
        const char* why;
    };
    // The last text of each case only has to occur somewhere in the message, so wording around it
    // may change.
    const Case cases[] = {
        {"two in a cell", [](LevelEditor& e) { return e.Place(EntityTypes::Magnet, {0, 0}); },
         "/entities/3/position: cell (0, 0) is already taken by /entities/0"},
        {"off the grid", [](LevelEditor& e) { return e.Place(EntityTypes::Wall, {3, 0}); },
         "expected a cell inside the 3 x 2 grid, got (3, 0)"},
        {"block value 0", [](LevelEditor& e) { return e.SetValue({0, 0}, 0); }, "expected a block value from 1"},
        {"block value too large", [](LevelEditor& e) { return e.Place(EntityTypes::Block, {1, 0}, 1000001); },
         "expected a block value from 1"},
        {"gate value 0", [](LevelEditor& e) { return e.Place(EntityTypes::MathGate, {1, 0}, 0); },
         "expected a gate value from 1"},
        {"boss outside a boss level", [](LevelEditor& e) { return e.Place(EntityTypes::Boss, {0, 0}, 9); },
         "a Boss entity belongs only in a boss level"},
        {"value of a wall", [](LevelEditor& e) { return e.SetValue({1, 1}, 3); }, "a Wall has no value"},
        {"remove from an empty cell", [](LevelEditor& e) { return e.Remove({1, 0}); }, "nothing stands in (1, 0)"},
        {"shrink a full column", [](LevelEditor& e) { return e.Shrink(LevelEditor::Side::Left); },
         "the left column holds a Block in (0, 0)"},
        {"shrink below one row", [](LevelEditor& e) {
             e.Shrink(LevelEditor::Side::Top);
             return e.Shrink(LevelEditor::Side::Bottom);
         },
         "the bottom row holds a Block"},
        {"grow past the largest side", [](LevelEditor& e) {
             // Thirteen steps take the width from 3 to 16, the largest allowed, and the next one
             // asks for 17.
             for (int i = 0; i < 13; ++i) e.Grow(LevelEditor::Side::Right);
             return e.Grow(LevelEditor::Side::Right);
         },
         "/size: expected a width and height from 1 to 16, got (17, 2)"},
        {"a scripted swipe that is no direction", [](LevelEditor& e) { return e.SetSwipes({{1, 1}}); },
         "/swipes/0: expected a swipe direction"},
    };
    for (const Case& c : cases) {
        LevelEditor editor = Small();
        // Both copies are taken before the attempt. The revision is compared too, since a refused
        // edit must not look like a new state to those who watch that number.
        const Level before = editor.Current();
        const uint64_t revision = editor.Revision();
        LevelEditor::Outcome outcome = c.change(editor);
        EXPECT_FALSE(outcome.changed) << c.what;
        EXPECT_NE(outcome.message.find(c.why), std::string::npos) << c.what << ": " << outcome.message;
        if (std::string(c.what).starts_with("shrink below") || std::string(c.what).starts_with("grow past"))
            continue;  // the first step of these was a change of its own
        EXPECT_EQ(editor.Current(), before) << c.what;
        EXPECT_EQ(editor.Revision(), revision) << c.what;
    }
}

TEST(LevelEditor, BossLevelKeepsItsTargetAboveTheBlocks) {
    LevelEditor editor = Small();
    ASSERT_TRUE(editor.SetLevelType(LevelType::Boss).changed);
    // Choosing the type has added the boss by itself, as the small level has none.
    ASSERT_NE(editor.Boss(), nullptr);
    EXPECT_EQ(editor.Boss()->extraValue, 3);  // the least the loader takes over blocks of 1
    EXPECT_TRUE(editor.Problems().empty()) << ProblemsText(editor.Problems());
    // A block of 2 would let a copy shifted up by one win at once.
    LevelEditor::Outcome tooHigh = editor.Place(EntityTypes::Block, {1, 0}, 2);
    EXPECT_FALSE(tooHigh.changed);
    EXPECT_NE(tooHigh.message.find("must exceed the largest block value 2"), std::string::npos) << tooHigh.message;
    // The boss is addressed by its cell (-1, -1) like any other piece. Raising the target from 3
    // to 4 makes room for a block of 2, because that block shifted up by one is 3 and still below
    // 4.
    EXPECT_TRUE(editor.AddToValue({-1, -1}, 1).changed);
    EXPECT_TRUE(editor.Place(EntityTypes::Block, {1, 0}, 2).changed);
    // With the 2 on the board a target of 3 is too low again, so the order of these edits matters.
    EXPECT_FALSE(editor.SetValue({-1, -1}, 3).changed);
    // Another type takes the boss away, so the level loads again.
    ASSERT_TRUE(editor.SetLevelType(LevelType::Default).changed);
    EXPECT_EQ(editor.Boss(), nullptr);
    EXPECT_TRUE(editor.Problems().empty()) << ProblemsText(editor.Problems());
}

TEST(LevelEditor, UndoAndRedoWalkEveryChange) {
    LevelEditor editor(LevelEditor::NewLevel({3, 2}, "Small", 77));
    // Holds the start and then the level after each change, so entry i is the state after i
    // changes.
    std::vector<Level> seen{editor.Current()};
    // The steps build on each other. The key set at (1, 1) moves to (2, 1) when a column is added
    // on the left, and the quarter turn of the 4 x 2 board takes it to (0, 2), where the last step
    // removes it.
    std::vector<std::function<LevelEditor::Outcome()>> changes = {
        [&] { return editor.Place(EntityTypes::Block, {0, 0}, 2); },
        [&] { return editor.Toggle(EntityTypes::Key, {1, 1}); },
        [&] { return editor.AddToValue({0, 0}, 3); },
        [&] { return editor.Grow(LevelEditor::Side::Left); },
        [&] { return editor.Apply(LevelEditor::Transform::Rotate90); },
        [&] { return editor.SetDifficulty(Level::Difficulty::Satisfy); },
        [&] { return editor.SetUseInRandom(true); },
        [&] { return editor.SetTutorialNeeded(true); },
        [&] { return editor.SetSwipes({{0, 1}, {-1, 0}}); },
        [&] { return editor.Toggle(EntityTypes::Key, {0, 2}); },  // the key, turned with the board
    };
    for (auto& change : changes) {
        LevelEditor::Outcome outcome = change();
        // Stops at a refused step, because an entry without a matching undo step would shift all
        // later comparisons.
        ASSERT_TRUE(outcome.changed) << outcome.message;
        seen.push_back(editor.Current());
    }
    // The only block was placed as 2 and raised by 3.
    EXPECT_EQ(editor.Current().minValue, 5);  // kept with the blocks
    EXPECT_EQ(editor.Current().Size(), (Int2{2, 4}));
    // Ends at i = 1, which compares with the untouched level in entry 0. The undo after the loop
    // then has nothing left and must report no change.
    for (size_t i = seen.size() - 1; i > 0; --i) {
        ASSERT_TRUE(editor.Undo().changed);
        EXPECT_EQ(editor.Current(), seen[i - 1]) << "undo to " << i - 1;
    }
    EXPECT_FALSE(editor.Undo().changed);
    for (size_t i = 1; i < seen.size(); ++i) {
        ASSERT_TRUE(editor.Redo().changed);
        EXPECT_EQ(editor.Current(), seen[i]) << "redo to " << i;
    }
    EXPECT_FALSE(editor.Redo().changed);
    // A new change after an undo drops what could have been redone.
    editor.Undo();
    // The undo before this brought the key back to (0, 2), and the block stands at (1, 1) after
    // the turn, so this cell is free and the wall is a real change.
    editor.Place(EntityTypes::Wall, {1, 0});
    EXPECT_FALSE(editor.CanRedo());
}

TEST(LevelEditor, GrowAndShrinkKeepTheEntitiesWhereTheyStand) {
    using Side = LevelEditor::Side;
    for (Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom}) {
        LevelEditor editor = Small();
        const Level before = editor.Current();
        ASSERT_TRUE(editor.Grow(side).changed);
        // Cells count from the bottom left corner, so only growth on those two sides renumbers
        // them. The wall at (1, 1) is found at (2, 1) after Left, at (1, 2) after Bottom, and
        // unchanged otherwise.
        const Int2 shift = side == Side::Left ? Int2{1, 0} : side == Side::Bottom ? Int2{0, 1} : Int2{0, 0};
        EXPECT_EQ(editor.At(Int2{1, 1} + shift)->type, EntityTypes::Wall) << LevelEditor::SideName(side);
        ASSERT_TRUE(editor.Shrink(side).changed) << LevelEditor::SideName(side);
        // The added edge is empty and can be taken off again, which has to restore the whole
        // level, positions included.
        EXPECT_EQ(editor.Current(), before) << LevelEditor::SideName(side);
    }
}

TEST(LevelEditor, SavedFileLoadsAsTheLevelAndAFailedSaveKeepsTheOldFile) {
    TempFolder folder;
    const fs::path file = folder.path / "Small.json";
    LevelEditor editor = Small();
    ASSERT_TRUE(editor.Save(file).changed);
    LevelPtr loaded = LoadLevelFile(file);
    EXPECT_EQ(*loaded, editor.Current());
    // Equal levels are not enough: the file must also have the exact text of the shared formatter.
    EXPECT_EQ(ReadText(file), FormatDataFile(LevelToJson(editor.Current())));
    const std::string saved = ReadText(file);

    // What the loader refuses is not written.
    LevelEditor empty(LevelEditor::NewLevel({3, 2}, "Small", 77));
    // The editor accepts a level without blocks while it is being made, so the check has to come
    // when saving.
    LevelEditor::Outcome refused = empty.Save(file);
    EXPECT_FALSE(refused.changed);
    EXPECT_NE(refused.message.find("/entities: a level needs at least one block"), std::string::npos)
        << refused.message;
    EXPECT_EQ(ReadText(file), saved);

    // A file made read-only is not replaced, though the folder would let a rename through.
    editor.Place(EntityTypes::Key, {1, 0});
    // The added key makes the level differ from the file, so a wrong write would show in the text.
    // This part also runs as root, who could write regardless, so the refusal has to come from the
    // permission bits.
    fs::permissions(file, fs::perms::owner_read);
    LevelEditor::Outcome readOnly = editor.Save(file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(readOnly.changed);
    EXPECT_EQ(readOnly.message, "not saved: " + file.string() + " is read-only");
    EXPECT_EQ(ReadText(file), saved);
    // Takes the key off again, which frees (1, 0) for the lock below.
    editor.Undo();

    // A folder that cannot be written to: the old file stays and the reason is told.
    if (::geteuid() != 0) {
        // Root is not held back by folder permissions, so this part is left out for that user.
        editor.Place(EntityTypes::Lock, {1, 0});
        // The folder can still be read and entered, but no file can be created or renamed in it.
        // The old file itself remains writable.
        fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
        LevelEditor::Outcome failed = editor.Save(file);
        fs::permissions(folder.path, fs::perms::owner_all);
        EXPECT_FALSE(failed.changed);
        EXPECT_TRUE(failed.message.starts_with("not saved: ")) << failed.message;
        EXPECT_EQ(ReadText(file), saved);
    }
}

TEST(LevelEditor, OpeningABrokenFileTellsWhereAndTouchesNothing) {
    TempFolder folder;
    const fs::path file = folder.path / "Broken.json";
    LevelEditor editor = Small();
    Json json = LevelToJson(editor.Current());
    // Puts the second block into the cell of the first. It is done in the JSON because the editor
    // would refuse such a move.
    json["entities"][1]["position"] = Int2ToJson({0, 0});
    const std::string text = FormatDataFile(json);
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // file is opened.
    std::ofstream(file, std::ios::binary) << text;
    std::vector<DataProblem> problems;
    EXPECT_FALSE(OpenLevelForEditing(file, {4, 4}, problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].pointer, "/entities/1/position");
    EXPECT_EQ(ReadText(file), text);

    // A new file takes the size and a hash code no level beside it has.
    editor.Save(folder.path / "Taken.json");
    // The list is used again, so old entries must go before the next call.
    problems.clear();
    std::optional<Level> fresh = OpenLevelForEditing(folder.path / "New.json", {5, 3}, problems);
    ASSERT_TRUE(fresh) << ProblemsText(problems);
    EXPECT_EQ(fresh->Size(), (Int2{5, 3}));
    EXPECT_EQ(fresh->name, "New");
    EXPECT_NE(fresh->HashCode(), 77);
    // Opening only prepares the level in memory, and nothing appears on disk before a save.
    EXPECT_FALSE(fs::exists(folder.path / "New.json"));
    // A width of 17 is over the limit of 16, so there is no level to edit.
    EXPECT_FALSE(OpenLevelForEditing(folder.path / "Big.json", {17, 3}, problems));
}

TEST(LiveSolver, TellsWhatTheSolverFindsAndANewLevelReplacesTheOld) {
    LevelEditor editor = Small();
    LiveSolver solver;
    // A board far too large to finish quickly, replaced at once: the first answer is the second's.
    LevelEditor big(LevelEditor::NewLevel({8, 8}, "Big", 1));
    // Fills the 8 x 8 board row by row with values 1 to 5 in turn. The last block, i = 29, stands
    // at (5, 3) with value 5.
    for (int i = 0; i < 30; ++i) big.Place(EntityTypes::Block, {i % 8, i / 8}, 1 + i % 5);
    solver.Start(big.Current());
    EXPECT_EQ(solver.Status(), LiveSolver::kRunning);
    // Starting again does not wait for the big board. Wait then blocks until the newest level is
    // answered, which makes the checks below independent of thread timing.
    solver.Start(editor.Current());
    solver.Wait();
    const SolveResult expected = Solve(editor.Current());
    ASSERT_TRUE(solver.Result());
    EXPECT_EQ(solver.Result()->solution, expected.solution);
    // The status must be the line made from the direct result, with the same limit of 40 swipes.
    EXPECT_EQ(solver.Status(), SolveLine(expected, 40, false));
    EXPECT_FALSE(solver.Running());

    // A special level's line ends with its piece, as solve's does, once the check has followed the par.
    LevelEditor magnet = Small();
    // The magnet fills the gap between the two blocks. The type is set afterwards, when the piece
    // is already there.
    ASSERT_TRUE(magnet.Place(EntityTypes::Magnet, {1, 0}).changed);
    ASSERT_TRUE(magnet.SetLevelType(LevelType::Magnet).changed);
    solver.Start(magnet.Current());
    solver.Wait();
    const SolveResult found = Solve(magnet.Current());
    // The par is dereferenced below for the check of the pieces, so the test stops here if none
    // was found.
    ASSERT_TRUE(found.par);
    EXPECT_EQ(solver.Status(), SolveLine(found, 40, false) + ", needs its piece: " +
                                   PieceNeedsText(CheckPiecesNeeded(magnet.Current(), *found.par)));
    EXPECT_FALSE(solver.Running());

    // A level without a win says so.
    editor.Remove({2, 0});
    // The blocks are now 1 and 2 instead of two equal ones, and no swipes within the limit win
    // with them.
    editor.Place(EntityTypes::Block, {2, 0}, 2);
    solver.Start(editor.Current());
    solver.Wait();
    EXPECT_NE(solver.Status().find("Small: no win within 40 swipes"), std::string::npos) << solver.Status();
}

}  // namespace
}  // namespace cascade
