/*
 * Edits a level as a chain of whole copies. An edit copies the current level, changes the copy and
 * hands it to Commit, which reads it back by the rules of a level file and either refuses it with
 * a reason or makes it current, keeping the old one for Undo. Every accepted edit, undo and redo
 * raises the revision, so a viewer can tell from one number that its board is out of date. Save
 * asks more than Commit: an unfinished level can be edited but not written.
 */
#include "game/editor/level_editor.h"

#include <algorithm>
#include <array>
#include <set>

#include "engine/platform/file_write.h"
#include "game/levels/level_file.h"
#include "game/levels/level_mutator.h"

namespace cascade {
namespace {

std::string CellText(Int2 cell) {
    return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

constexpr std::array<std::pair<std::string_view, EntityTypes>, 8> kKinds{{
    {"Block", EntityTypes::Block},
    {"Wall", EntityTypes::Wall},
    {"MovingWall", EntityTypes::MovingWall},
    {"Magnet", EntityTypes::Magnet},
    {"Key", EntityTypes::Key},
    {"Lock", EntityTypes::Lock},
    {"MathGate", EntityTypes::MathGate},
    {"Boss", EntityTypes::Boss},
}};

constexpr std::array<std::pair<std::string_view, LevelEditor::Side>, 4> kSides{{
    {"left", LevelEditor::Side::Left},
    {"right", LevelEditor::Side::Right},
    {"top", LevelEditor::Side::Top},
    {"bottom", LevelEditor::Side::Bottom},
}};

bool HasValue(EntityTypes kind) {
    return kind == EntityTypes::Block || kind == EntityTypes::MathGate || kind == EntityTypes::Boss;
}

// What a level in the making may still lack: the loader wants them only of a finished level.
bool Unfinished(const DataProblem& problem) {
    // This matches the list as a whole; a problem inside a single entity has a longer pointer and
    // still blocks the edit.
    return problem.pointer == "/entities";
}

// Blocks alone make the range; gates and the boss do not count. Values 3, 1, 5 give 3 to 3, then 1
// to 3, then 1 to 5. Without blocks it is 0 to 0.
void SyncValueRange(Level& level) {
    bool any = false;
    for (const auto& e : level.entities) {
        if (e.type != EntityTypes::Block) continue;
        level.minValue = any ? std::min(level.minValue, e.extraValue) : e.extraValue;
        level.maxValue = any ? std::max(level.maxValue, e.extraValue) : e.extraValue;
        any = true;
    }
    if (!any) level.minValue = level.maxValue = 0;
}

// 32-bit FNV-1a, cut to 31 bits and raised to at least 1, so that the result is a positive
// int32_t.
int32_t NameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return int32_t(std::max<uint32_t>(1, h & 0x7FFFFFFFu));
}

}  // namespace

Level LevelEditor::NewLevel(Int2 size, std::string name, int32_t hashCode) {
    Level level;
    level.name = std::move(name);
    level.SetSize(size);
    level.SetHashCode(hashCode);
    return level;
}

LevelEditor::LevelEditor(Level level) : _level(std::move(level)) {}

// Writes the level to JSON and reads it back, so the rules are those of loading. Unlike Commit, it
// also keeps the problems of an unfinished level.
std::vector<DataProblem> LevelEditor::Problems() const {
    std::vector<DataProblem> problems;
    JsonReader reader(_level.name, problems);
    ReadLevel(LevelToJson(_level), reader);
    return problems;
}

// Two above the highest block, so 5 for a highest block of 3. It reads maxValue, so SyncValueRange
// must have run on the level passed in.
int32_t LevelEditor::LeastBossTarget(const Level& level) const {
    bool blocks = std::any_of(level.entities.begin(), level.entities.end(),
                              [](const auto& e) { return e.type == EntityTypes::Block; });
    return blocks ? level.maxValue + 2 : 1;
}

// Edits become current through here. The value range is derived first, so callers need not keep it
// in step. A refusal returns before anything is stored and leaves level, history and revision as
// they were.
LevelEditor::Outcome LevelEditor::Commit(Level next, std::string done) {
    SyncValueRange(next);
    std::vector<DataProblem> problems;
    JsonReader reader(next.name, problems);
    ReadLevel(LevelToJson(next), reader);
    for (const DataProblem& p : problems)
        if (!Unfinished(p)) return {false, (p.pointer.empty() ? "" : p.pointer + ": ") + p.message};
    // An edit without effect adds no undo step and leaves the redo steps in place.
    if (next == _level) return {false, "nothing to change: " + done};
    _undo.push_back(std::move(_level));
    _redo.clear();
    _level = std::move(next);
    ++_revision;
    return {true, std::move(done)};
}

// The boss is skipped, as its position names no cell. The pointer leads into the current level's
// list and must not be used after the next accepted change.
const Level::EntityDescription* LevelEditor::At(Int2 cell) const {
    for (const auto& e : _level.entities)
        if (e.type != EntityTypes::Boss && e.position == cell) return &e;
    return nullptr;
}

const Level::EntityDescription* LevelEditor::Boss() const {
    for (const auto& e : _level.entities)
        if (e.type == EntityTypes::Boss) return &e;
    return nullptr;
}

// Does not itself test whether the cell is free or on the board; what the reader refuses comes
// back from Commit as the reason. A second boss is not added: a given value goes to the one there
// is.
LevelEditor::Outcome LevelEditor::Place(EntityTypes kind, Int2 cell, std::optional<int32_t> value) {
    if (kind == EntityTypes::Boss && Boss()) {
        if (value) return SetValue({-1, -1}, *value);
        return {false, "the level has its boss already; its target is set with the value of cell (-1, -1)"};
    }
    Level next = _level;
    Level::EntityDescription e;
    e.type = kind;
    e.position = kind == EntityTypes::Boss ? Int2{-1, -1} : cell;
    e.extraValue = value.value_or(HasValue(kind) ? 1 : 0);
    // The constructor takes a level as it is, so its range may not have been derived yet; a copy
    // is synced before the target is worked out. With blocks up to 4 the boss gets 6.
    if (kind == EntityTypes::Boss && !value) {
        Level ranged = next;
        SyncValueRange(ranged);
        e.extraValue = LeastBossTarget(ranged);
    }
    next.entities.push_back(e);
    std::string where = kind == EntityTypes::Boss ? std::string(" off the board") : " in " + CellText(cell);
    return Commit(std::move(next), "placed a " + std::string(EntityTypeName(kind)) +
                                       (HasValue(kind) ? " of " + std::to_string(e.extraValue) : "") + where);
}

LevelEditor::Outcome LevelEditor::Remove(Int2 cell) {
    const Level::EntityDescription* e = At(cell);
    if (!e) return {false, "nothing stands in " + CellText(cell)};
    Level next = _level;
    const std::string kind(EntityTypeName(e->type));
    // The copy keeps the order of the current list, so the same index finds the same entity.
    next.entities.erase(next.entities.begin() + (e - _level.entities.data()));
    return Commit(std::move(next), "removed the " + kind + " in " + CellText(cell));
}

// Another kind in the cell leads to Place, not to a removal. At does not see the boss, so toggling
// does not take it away.
LevelEditor::Outcome LevelEditor::Toggle(EntityTypes kind, Int2 cell, std::optional<int32_t> value) {
    if (const Level::EntityDescription* e = At(cell); e && e->type == kind) return Remove(cell);
    return Place(kind, cell, value);
}

// The cell (-1, -1) stands for the boss, whatever position it has stored.
LevelEditor::Outcome LevelEditor::SetValue(Int2 cell, int32_t value) {
    const Level::EntityDescription* e = cell == Int2{-1, -1} ? Boss() : At(cell);
    if (!e) return {false, cell == Int2{-1, -1} ? "the level has no boss" : "nothing stands in " + CellText(cell)};
    if (!HasValue(e->type))
        return {false, "a " + std::string(EntityTypeName(e->type)) + " has no value (in " + CellText(cell) + ")"};
    Level next = _level;
    next.entities[size_t(e - _level.entities.data())].extraValue = value;
    const std::string what = e->type == EntityTypes::Boss ? "the boss target" : "the value in " + CellText(cell);
    return Commit(std::move(next), what + " is " + std::to_string(value));
}

LevelEditor::Outcome LevelEditor::AddToValue(Int2 cell, int32_t delta) {
    const Level::EntityDescription* e = cell == Int2{-1, -1} ? Boss() : At(cell);
    if (!e) return SetValue(cell, 0);  // tells why
    // Summed in 64 bits and clamped, so a step up from INT32_MAX stays there instead of
    // overflowing.
    return SetValue(cell, int32_t(std::clamp<int64_t>(int64_t(e->extraValue) + delta, INT32_MIN, INT32_MAX)));
}

LevelEditor::Outcome LevelEditor::Grow(Side side) {
    Level next = _level;
    const bool columns = side == Side::Left || side == Side::Right;
    next.SetSize(_level.Size() + (columns ? Int2{1, 0} : Int2{0, 1}));
    // Column 0 is on the left and row 0 at the bottom, so a line added there pushes the rest
    // along: growing a 3 x 3 board on the left moves (0, 1) to (1, 1) and frees column 0. On the
    // right and top nothing moves.
    const Int2 shift = side == Side::Left ? Int2{1, 0} : side == Side::Bottom ? Int2{0, 1} : Int2{0, 0};
    for (auto& e : next.entities)
        if (e.type != EntityTypes::Boss) e.position = e.position + shift;
    return Commit(std::move(next), std::string("a ") + (columns ? "column" : "row") + " more on the " +
                                       std::string(SideName(side)));
}

LevelEditor::Outcome LevelEditor::Shrink(Side side) {
    const Int2 size = _level.Size();
    const bool columns = side == Side::Left || side == Side::Right;
    // The index of the line to go, for instance 4 for the right side of a board 5 wide. Anything
    // standing on it stops the edit, so shrinking loses no entity.
    const int32_t line = side == Side::Left || side == Side::Bottom ? 0 : (columns ? size.x : size.y) - 1;
    for (const auto& e : _level.entities)
        if (e.type != EntityTypes::Boss && (columns ? e.position.x : e.position.y) == line)
            return {false, std::string("the ") + std::string(SideName(side)) + (columns ? " column" : " row") +
                               " holds a " + std::string(EntityTypeName(e.type)) + " in " + CellText(e.position) +
                               "; take it away first"};
    Level next = _level;
    next.SetSize(size - (columns ? Int2{1, 0} : Int2{0, 1}));
    const Int2 shift = side == Side::Left ? Int2{1, 0} : side == Side::Bottom ? Int2{0, 1} : Int2{0, 0};
    for (auto& e : next.entities)
        if (e.type != EntityTypes::Boss) e.position = e.position - shift;
    return Commit(std::move(next), std::string("a ") + (columns ? "column" : "row") + " less on the " +
                                       std::string(SideName(side)));
}

// The boss's position is put back by index, which counts on LevelMutator keeping the entities'
// order.
LevelEditor::Outcome LevelEditor::Apply(Transform transform) {
    Level next = _level;
    switch (transform) {
        case Transform::MirrorHorizontal:
            LevelMutator::Mirror(next, LevelMutator::ReflectHorizontal);
            break;
        case Transform::MirrorVertical:
            LevelMutator::Mirror(next, LevelMutator::ReflectVertical);
            break;
        case Transform::Rotate90:
            LevelMutator::Rotate(next, LevelMutator::Rotate90);
            break;
        case Transform::Rotate180:
            LevelMutator::Rotate(next, LevelMutator::Rotate180);
            break;
        case Transform::Rotate270:
            LevelMutator::Rotate(next, LevelMutator::Rotate270);
            break;
    }
    // The boss stands off the board whatever its position says; it keeps its own.
    for (size_t i = 0; i < next.entities.size(); ++i)
        if (next.entities[i].type == EntityTypes::Boss) next.entities[i].position = _level.entities[i].position;
    // Indexed by the transform's number, so the names must follow the order of the enum.
    static constexpr const char* kNames[] = {"mirrored left to right", "mirrored top to bottom",
                                             "turned a quarter", "turned a half", "turned three quarters"};
    return Commit(std::move(next), kNames[int(transform)]);
}

// Keeps the boss in step with the type: Boss adds one if there is none, and another type removes
// it. The range is synced before LeastBossTarget reads it. A removed boss's target comes back
// through Undo, not by choosing Boss again.
LevelEditor::Outcome LevelEditor::SetLevelType(LevelType type) {
    Level next = _level;
    next.SetLevelType(type);
    SyncValueRange(next);
    const bool hasBoss = Boss() != nullptr;
    if (type == LevelType::Boss && !hasBoss)
        next.entities.push_back({EntityTypes::Boss, {-1, -1}, LeastBossTarget(next)});
    else if (type != LevelType::Boss && hasBoss)
        std::erase_if(next.entities, [](const auto& e) { return e.type == EntityTypes::Boss; });
    return Commit(std::move(next), "the level type is " + std::string(LevelTypeName(type)));
}

LevelEditor::Outcome LevelEditor::SetDifficulty(Level::Difficulty difficulty) {
    Level next = _level;
    next.difficulty = difficulty;
    return Commit(std::move(next), "the difficulty is " + std::to_string(int32_t(difficulty)));
}

LevelEditor::Outcome LevelEditor::SetUseInRandom(bool on) {
    Level next = _level;
    next.useInRandom = on;
    return Commit(std::move(next), std::string("useInRandom is ") + (on ? "on" : "off"));
}

LevelEditor::Outcome LevelEditor::SetTutorialNeeded(bool on) {
    Level next = _level;
    next.tutorialNeeded = on;
    return Commit(std::move(next), std::string("the tutorial is ") + (on ? "on" : "off"));
}

LevelEditor::Outcome LevelEditor::SetSwipes(std::vector<Int2> swipes) {
    Level next = _level;
    const size_t count = swipes.size();
    next.SetSwipes(std::move(swipes));
    return Commit(std::move(next), std::to_string(count) + " scripted swipes");
}

LevelEditor::Outcome LevelEditor::Replace(Level level) {
    // The file's identity stays: the new board is this level's.
    level.name = _level.name;
    level.SetHashCode(_level.HashCode());
    // Type, difficulty and swipes come from the given level. Commit checks it and makes the
    // exchange a single undo step.
    return Commit(std::move(level), "a new board");
}

// A stored level was accepted by Commit or is the one first opened, so it is not checked again.
// The revision goes up, not back, so that a viewer holding an older number still sees a change.
LevelEditor::Outcome LevelEditor::Undo() {
    if (_undo.empty()) return {false, "nothing to undo"};
    _redo.push_back(std::move(_level));
    _level = std::move(_undo.back());
    _undo.pop_back();
    ++_revision;
    return {true, "undone"};
}

LevelEditor::Outcome LevelEditor::Redo() {
    if (_redo.empty()) return {false, "nothing to redo"};
    _undo.push_back(std::move(_level));
    _level = std::move(_redo.back());
    _redo.pop_back();
    ++_revision;
    return {true, "redone"};
}

LevelEditor::Outcome LevelEditor::Save(const std::filesystem::path& path) const {
    std::vector<DataProblem> problems = Problems();
    if (!problems.empty()) {
        for (DataProblem& p : problems) p.file = path.string();
        return {false, "not saved: " + ProblemsText(problems)};
    }
    // The rename of an atomic write would replace a file its owner made read-only.
    // Its write bits are read, not the caller's access, which is always granted to root.
    std::error_code error;
    // A file that is not there yet passes the test below, and so does one with a single write bit
    // among owner, group and others.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    using std::filesystem::perms;
    if (!error && std::filesystem::exists(status) &&
        (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none)
        return {false, "not saved: " + path.string() + " is read-only"};
    std::string why;
    if (!WriteFileAtomically(path, FormatDataFile(LevelToJson(_level)), &why)) return {false, "not saved: " + why};
    return {true, "saved " + path.string()};
}

// The text must match letter for letter: "left" is found, "Left" is not.
std::optional<LevelEditor::Side> LevelEditor::ParseSide(std::string_view text) {
    for (auto [name, side] : kSides)
        if (name == text) return side;
    return std::nullopt;
}

std::string_view LevelEditor::SideName(Side side) {
    for (auto [name, s] : kSides)
        if (s == side) return name;
    return "";
}

std::optional<EntityTypes> LevelEditor::ParseKind(std::string_view text) {
    for (auto [name, kind] : kKinds)
        if (name == text) return kind;
    return std::nullopt;
}

std::string ProblemsText(const std::vector<DataProblem>& problems) {
    std::string text;
    for (const DataProblem& p : problems) text += (text.empty() ? "" : "\n") + p.ToString();
    return text;
}

// Loads the file if it exists, or else makes a new level in memory, which reaches the disk with
// Save. The size is used for a new level and ignored for an existing file.
std::optional<Level> OpenLevelForEditing(const std::filesystem::path& path, Int2 size,
                                         std::vector<DataProblem>& problems) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        LevelPtr level = LoadLevelFile(path, problems);
        if (!level) return std::nullopt;
        return *level;
    }
    if (path.extension() != ".json") {
        problems.push_back({path.string(), "", "a level file's name ends in .json"});
        return std::nullopt;
    }
    if (size.x < 1 || size.y < 1 || size.x > kMaxLevelSide || size.y > kMaxLevelSide) {
        problems.push_back({path.string(), "/size",
                            "expected a width and height from 1 to " + std::to_string(kMaxLevelSide) + ", got " +
                                CellText(size)});
        return std::nullopt;
    }
    // A new level takes a hash code that no level beside it has: the code is its identity.
    std::set<int32_t> taken;
    // A bare file name has no parent path, so the current folder is searched.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (std::filesystem::is_directory(folder, error)) {
        // Problems in neighbouring files go to a list of their own and do not stop a new level.
        std::vector<DataProblem> ignored;
        for (const LevelPtr& other : LoadLevelDirectory(folder, ignored)) taken.insert(other->HashCode());
    }
    // The code comes from the name and steps past taken ones: with 12 and 13 taken, 12 becomes 14.
    // After INT32_MAX comes 1, so it stays positive.
    int32_t hash = NameHash(path.stem().string());
    while (taken.count(hash)) hash = hash == INT32_MAX ? 1 : hash + 1;
    return LevelEditor::NewLevel(size, path.stem().string(), hash);
}

}  // namespace cascade
