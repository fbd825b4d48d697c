/*
 * Turns the text of an editor script into a list of typed commands, or into one message for each
 * bad line. Load reads the file and hands its text to Parse, which sends the words of each line to
 * ParseLine. There the first word picks the branch that checks the number of arguments and then
 * their form; the game's own verbs are passed on to the game's parser. Nothing is run here and no
 * cell is compared with a board, so a parsed command can still be refused later.
 */
#include "game/editor/editor_script.h"

#include <algorithm>
#include <charconv>

namespace cascade {
namespace {

using Command = EditorScript::Command;

// Accepts the token only if the number uses all of it: "12x" stops at the x and fails, as do an
// empty token, a leading plus sign and a number too big for 64 bits. The range is checked on the
// wide value, so the narrowing to 32 bits loses nothing as long as the caller's limits fit. On
// failure `out` is left as it was.
bool Integer(const std::string& token, int64_t low, int64_t high, int32_t& out) {
    int64_t value = 0;
    auto [end, failure] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || failure != std::errc() || end != token.data() + token.size() || value < low ||
        value > high)
        return false;
    out = int32_t(value);
    return true;
}

// Upper case only; up is +y, so "U" gives (0, 1).
std::optional<Int2> SwipeLetter(const std::string& t) {
    if (t == "U") return Int2{0, 1};
    if (t == "R") return Int2{1, 0};
    if (t == "D") return Int2{0, -1};
    if (t == "L") return Int2{-1, 0};
    return std::nullopt;
}

// Declared ahead because ParseRefused and ParseLine call each other.
std::optional<Command> ParseLine(const std::vector<std::string>& t, std::string& error);

// Decides what may follow "refused". A kind added to the enum counts as a change unless it is
// listed here.
bool IsChange(Command::Kind kind) {
    switch (kind) {
        case Command::Kind::Play:
        case Command::Kind::Edit:
        case Command::Kind::Solve:
        case Command::Kind::Solution:
        case Command::Kind::Game: return false;
        default: return true;
    }
}

// Parses the words after "refused" as a line of their own, so the inner command gets the same
// checks and messages as when it stands alone, then marks the result.
std::optional<Command> ParseRefused(const std::vector<std::string>& t, std::string& error) {
    if (t.size() < 2) {
        error = "expected refused CHANGE, got nothing after it";
        return std::nullopt;
    }
    std::optional<Command> c = ParseLine({t.begin() + 1, t.end()}, error);
    if (!c) return std::nullopt;
    // The second test catches "refused refused undo": the inner call returns a plain Undo, which
    // would pass as a change, so the doubled word has to be found in the tokens.
    if (!IsChange(c->kind) || t[1] == "refused") {
        error = "expected a change after refused (place, remove, value, grow, shrink, mirror, rotate, set, "
                "swipes, generate, undo, redo or save), got \"" + t[1] + "\"";
        return std::nullopt;
    }
    c->expectRefused = true;
    return c;
}

// Needs at least one token, as t[0] is read at once. On failure it returns nothing and leaves in
// `error` a message without file or line, which EditorScript::Parse puts in front.
std::optional<Command> ParseLine(const std::vector<std::string>& t, std::string& error) {
    if (t[0] == "refused") return ParseRefused(t, error);
    // Returns the empty result itself, so a branch can set the message and leave in one statement.
    auto bad = [&](const std::string& expected, const std::string& got) -> std::optional<Command> {
        error = "expected " + expected + ", got \"" + got + "\"";
        return std::nullopt;
    };
    // Counts the arguments without the verb. It has to succeed before a branch reads t[1] and
    // beyond, because the helpers below index the tokens unchecked.
    auto count = [&](size_t low, size_t high, const char* form) {
        const size_t n = t.size() - 1;
        if (n >= low && n <= high) return true;
        error = std::string("expected ") + form + ", got " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
        return false;
    };
    // Reads x from t[at] and y from the token after it. The lower limit is -1 rather than 0 so
    // that the boss's cell, -1 -1, can be written.
    auto cell = [&](size_t at, Command& c) {
        for (int k = 0; k < 2; ++k)
            if (!Integer(t[at + k], -1, 1000, k == 0 ? c.cell.x : c.cell.y)) {
                error = "expected a cell coordinate from -1 to 1000, got \"" + t[at + k] + "\"";
                return false;
            }
        return true;
    };
    // The number goes into a local first, so c.value stays empty unless a value was really read;
    // that is how a place without VALUE differs from one with 0.
    auto value = [&](size_t at, Command& c) {
        int32_t v = 0;
        if (!Integer(t[at], INT32_MIN, INT32_MAX, v)) {
            error = "expected a whole number, got \"" + t[at] + "\"";
            return false;
        }
        c.value = v;
        return true;
    };
    const std::string& verb = t[0];
    Command c;
    if (verb == "place") {
        c.kind = Command::Kind::Place;
        if (!count(3, 4, "place KIND X Y [VALUE]")) return std::nullopt;
        std::optional<EntityTypes> kind = LevelEditor::ParseKind(t[1]);
        if (!kind)
            return bad("a kind: Block, Wall, MovingWall, Magnet, Key, Lock, MathGate or Boss", t[1]);
        c.entity = *kind;
        // Five tokens mean that the optional VALUE was given: in "place Block 2 3 8" the cell
        // starts at index 2 and the 8 is at index 4.
        if (!cell(2, c) || (t.size() == 5 && !value(4, c))) return std::nullopt;
    } else if (verb == "remove") {
        c.kind = Command::Kind::Remove;
        // The order matters: the count comes first, and a failed count skips the cell, which would
        // otherwise read past the tokens.
        if (!count(2, 2, "remove X Y") || !cell(1, c)) return std::nullopt;
    } else if (verb == "value") {
        c.kind = Command::Kind::Value;
        if (!count(3, 3, "value X Y N") || !cell(1, c) || !value(3, c)) return std::nullopt;
    } else if (verb == "grow" || verb == "shrink") {
        c.kind = verb == "grow" ? Command::Kind::Grow : Command::Kind::Shrink;
        if (!count(1, 1, verb == "grow" ? "grow SIDE" : "shrink SIDE")) return std::nullopt;
        std::optional<LevelEditor::Side> side = LevelEditor::ParseSide(t[1]);
        if (!side) return bad("a side: left, right, top or bottom", t[1]);
        c.side = *side;
    } else if (verb == "mirror") {
        c.kind = Command::Kind::Mirror;
        if (!count(1, 1, "mirror horizontal|vertical")) return std::nullopt;
        if (t[1] == "horizontal")
            c.transform = LevelEditor::Transform::MirrorHorizontal;
        else if (t[1] == "vertical")
            c.transform = LevelEditor::Transform::MirrorVertical;
        else
            return bad("horizontal or vertical", t[1]);
    } else if (verb == "rotate") {
        c.kind = Command::Kind::Rotate;
        if (!count(1, 1, "rotate 90|180|270")) return std::nullopt;
        if (t[1] == "90")
            c.transform = LevelEditor::Transform::Rotate90;
        else if (t[1] == "180")
            c.transform = LevelEditor::Transform::Rotate180;
        else if (t[1] == "270")
            c.transform = LevelEditor::Transform::Rotate270;
        else
            return bad("90, 180 or 270", t[1]);
    } else if (verb == "set") {
        c.kind = Command::Kind::Set;
        if (!count(2, 2, "set FIELD VALUE")) return std::nullopt;
        c.field = t[1];
        // Each field ends up as a number in c.value, with the name in c.field telling how to read
        // it: "set useInRandom true" gives 1 and false gives 0.
        int32_t v = 0;
        if (c.field == "type") {
            if (!Integer(t[2], -1, 5, v)) return bad("a level type from -1 to 5", t[2]);
        } else if (c.field == "difficulty") {
            if (!Integer(t[2], -1, 2, v)) return bad("a difficulty from -1 to 2", t[2]);
        } else if (c.field == "useInRandom" || c.field == "tutorialNeeded") {
            if (t[2] != "true" && t[2] != "false") return bad("true or false", t[2]);
            v = t[2] == "true";
        } else {
            return bad("a field: type, difficulty, useInRandom or tutorialNeeded", t[1]);
        }
        c.value = v;
    } else if (verb == "swipes") {
        c.kind = Command::Kind::Swipes;
        // There is no count check here: "swipes" alone is valid and gives an empty list.
        for (size_t i = 1; i < t.size(); ++i) {
            std::optional<Int2> s = SwipeLetter(t[i]);
            if (!s) return bad("a swipe U, R, D or L", t[i]);
            c.swipes.push_back(*s);
        }
    } else if (verb == "generate") {
        c.kind = Command::Kind::Generate;
        if (!count(1, 1, "generate SEED")) return std::nullopt;
        int32_t seed = 0;
        // Zero is a valid seed; a negative one is refused.
        if (!Integer(t[1], 0, INT32_MAX, seed)) return bad("a seed from 0 to 2147483647", t[1]);
        c.value = seed;
    } else {
        struct Plain {
            const char* verb;
            Command::Kind kind;
        };
        // Verbs that take no arguments; a further one needs a row here and its name in the message
        // below.
        static constexpr Plain kPlain[] = {{"undo", Command::Kind::Undo},   {"redo", Command::Kind::Redo},
                                           {"play", Command::Kind::Play},   {"edit", Command::Kind::Edit},
                                           {"solve", Command::Kind::Solve}, {"solution", Command::Kind::Solution},
                                           {"save", Command::Kind::Save}};
        for (const Plain& p : kPlain)
            if (verb == p.verb) {
                c.kind = p.kind;
                if (!count(0, 0, p.verb)) return std::nullopt;
                return c;
            }
        static constexpr const char* kGameVerbs[] = {"swipe", "wait", "key", "tap", "drag", "click", "screenshot",
                                                     "quit"};
        // Checked before the game's parser is called, so an unknown verb gets a message that lists
        // the editor's commands too. The comparison is by text, since `verb` is a std::string.
        if (std::find(std::begin(kGameVerbs), std::end(kGameVerbs), verb) == std::end(kGameVerbs))
            return bad("a command: place, remove, value, grow, shrink, mirror, rotate, set, swipes, generate, "
                       "undo, redo, play, edit, solve, solution, save, refused, swipe, wait, key, tap, drag, "
                       "click, screenshot or quit",
                       verb);
        // The game's own commands read as the game's scripts read them.
        std::string line;
        // The words are joined again with single spaces, because the game's parser takes text and
        // not tokens.
        for (const std::string& word : t) line += (line.empty() ? "" : " ") + word;
        // A separate list keeps the game parser's messages out of the caller's errors; only the
        // first is passed on, through `error`.
        std::vector<std::string> errors;
        std::optional<GameScript> game = GameScript::Parse(line, "", errors);
        if (!game) {
            // Cuts everything up to and including the first ": ", the place prefix, since the real
            // file and line are added later.
            error = errors.front().substr(errors.front().find(": ") + 2);
            return std::nullopt;
        }
        c.kind = Command::Kind::Game;
        // One line was parsed, so its command is the first in the list.
        c.game = game->commands.front();
    }
    return c;
}

}  // namespace

std::optional<EditorScript> EditorScript::Parse(const std::string& text, const std::string& file,
                                                std::vector<std::string>& errors) {
    EditorScript script;
    script.file = file;
    // The caller's list may already hold messages, so success is judged by whether this call added
    // one.
    const size_t before = errors.size();
    // A bad line doesn't stop the loop, so one run reports them all; the commands gathered so far
    // are dropped at the end if there was one.
    ForEachScriptLine(text, [&](int number, std::vector<std::string> tokens) {
        std::string error;
        if (std::optional<Command> command = ParseLine(tokens, error)) {
            command->line = number;
            // The game's parser saw a single line of text, so its own numbering is replaced by the
            // line in this script.
            command->game.line = number;
            script.commands.push_back(std::move(*command));
        } else {
            errors.push_back(file + ":" + std::to_string(number) + ": " + error);
        }
    });
    if (errors.size() != before) return std::nullopt;
    return script;
}

// The path as given becomes the script's file name and so the start of each parse message. A file
// that can't be read gives nothing, without reaching Parse.
std::optional<EditorScript> EditorScript::Load(const std::filesystem::path& path, std::vector<std::string>& errors) {
    // A FIFO or /dev/zero given as the script is refused, as the game's own scripts are.
    std::optional<std::string> text = ReadScriptFile(path, errors);
    if (!text) return std::nullopt;
    return Parse(*text, path.string(), errors);
}

}  // namespace cascade
