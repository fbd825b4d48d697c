/*
 * Checks JSON values against the types the game data wants and collects what is wrong instead of
 * stopping at the first fault. Problems go into a vector owned by the caller, which has to outlive
 * the reader. The Read overloads here return false on a mismatch and write their out parameter
 * only on success. A location travels along as a JSON pointer that Pointer extends at each level
 * down, with the empty string for the document itself. DataError turns a collected list into one
 * exception, and FormatDataFile goes the other way, from JSON to text laid out for people.
 */
#include "game/tools/json_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace cascade {

std::string DataProblem::ToString() const {
    if (pointer.empty()) return file + ": " + message;
    return file + ": " + pointer + ": " + message;
}

// Puts one problem on each line. An empty list still yields a text, so the exception built from it
// has something to say.
static std::string JoinProblems(const std::vector<DataProblem>& problems) {
    std::string text;
    for (const DataProblem& p : problems) {
        if (!text.empty()) text += '\n';
        text += p.ToString();
    }
    return text.empty() ? std::string("invalid data") : text;
}

// The base class is initialised before _problems, so the message is joined from the list before
// the list is moved away.
DataError::DataError(std::vector<DataProblem> problems)
    : std::runtime_error(JoinProblems(problems)), _problems(std::move(problems)) {}

// _first keeps how many problems the shared vector already held, which separates earlier entries
// from those this reader adds.
JsonReader::JsonReader(std::string file, std::vector<DataProblem>& problems)
    : _file(std::move(file)), _problems(problems), _first(problems.size()) {}

void JsonReader::Problem(const std::string& pointer, std::string message) {
    _problems.push_back({_file, pointer, std::move(message)});
}

// Returns nullopt after reporting a syntax error. The problem carries an empty pointer, because no
// document exists yet to point into.
std::optional<Json> JsonReader::Parse(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into a line and column a designer can find in an editor.
        size_t byte = std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        int line = 1, column = 1;
        for (size_t i = 0; i < byte; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // nlohmann prefixes its own position; keep only the explanation.
        if (auto colon = what.find("syntax error"); colon != std::string::npos) what = what.substr(colon);
        Problem("", "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) +
                        ": " + what);
        return std::nullopt;
    }
}

// Opened as binary so that the bytes reach Parse unchanged. An empty file arrives there as an
// empty text and is reported as a syntax error.
std::optional<Json> JsonReader::ParseFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Problem("", "cannot be read");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

bool JsonReader::Read(const Json& value, const std::string& pointer, int32_t& out) {
    if (value.is_number_integer()) {
        // Unsigned values are compared as uint64_t, because a huge one read as int64_t would turn
        // negative: 18446744073709551615 would become -1 and pass the range test.
        bool fits = value.is_number_unsigned()
                        ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                        : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                              value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) {
            Problem(pointer, "expected a 32-bit integer, got " + Describe(value));
            return false;
        }
        out = int32_t(value.get<int64_t>());
        return true;
    }
    if (value.is_number_float()) {
        // The range test comes before the cast, since converting a double that int32_t cannot hold
        // is undefined. 2147483648.0 therefore falls through to the problem below, as 3.5 does.
        double d = value.get<double>();
        // 3.0 is an integer written with a point; 3.5 is not.
        if (std::isfinite(d) && std::floor(d) == d && d >= std::numeric_limits<int32_t>::min() &&
            d <= std::numeric_limits<int32_t>::max()) {
            out = int32_t(d);
            return true;
        }
    }
    Problem(pointer, "expected an integer, got " + Describe(value));
    return false;
}

bool JsonReader::Read(const Json& value, const std::string& pointer, float& out) {
    if (!value.is_number()) {
        Problem(pointer, "expected a number, got " + Describe(value));
        return false;
    }
    // Read as a double first so that a value too large for a float, such as 1e39, is reported
    // rather than converted. Integers are accepted too; digits beyond float precision are rounded
    // off silently.
    double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
        Problem(pointer, "expected a finite number, got " + Describe(value));
        return false;
    }
    out = float(d);
    return true;
}

bool JsonReader::Read(const Json& value, const std::string& pointer, bool& out) {
    if (!value.is_boolean()) {
        Problem(pointer, "expected true or false, got " + Describe(value));
        return false;
    }
    out = value.get<bool>();
    return true;
}

bool JsonReader::Read(const Json& value, const std::string& pointer, std::string& out) {
    if (!value.is_string()) {
        Problem(pointer, "expected a string, got " + Describe(value));
        return false;
    }
    out = value.get<std::string>();
    return true;
}

bool JsonReader::Read(const Json& value, const std::string& pointer, Int2& out) {
    if (!value.is_object()) {
        Problem(pointer, "expected an integer pair {\"x\":…,\"y\":…}, got " + Describe(value));
        return false;
    }
    // Collected in a local so that a pair with one bad half leaves out as it was.
    Int2 result;
    bool ok = Member(value, pointer, "x", result.x);
    // Member stands left of && so that y is read even when x has failed, and one run can show the
    // faults of both.
    ok = Member(value, pointer, "y", result.y) && ok;
    // An extra member is reported but does not change the result: {"x":1,"y":2,"z":3} still fills
    // out and returns true.
    RejectUnknownMembers(value, pointer, {"x", "y"});
    if (ok) out = result;
    return ok;
}

bool JsonReader::Read(const Json& value, const std::string& pointer, Color& out) {
    Color color;
    // The type test has to come first, because get<std::string>() throws on a value that is not a
    // string.
    if (!value.is_string() || !Color::TryParseHex(value.get<std::string>(), color)) {
        Problem(pointer, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Describe(value));
        return false;
    }
    out = color;
    return true;
}

bool JsonReader::ExpectObject(const Json& value, const std::string& pointer, std::string_view what) {
    if (value.is_object()) return true;
    Problem(pointer, "expected " + std::string(what) + " (a JSON object), got " + Describe(value));
    return false;
}

// Returns a pointer into object, valid as long as that object is neither changed nor destroyed. A
// null result means absent; it is reported for a required member only, and not when object is no
// object at all.
const Json* JsonReader::Find(const Json& object, const std::string& pointer, std::string_view name, Need need,
                             std::string_view expected) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(name));
    if (it == object.end()) {
        if (need == Need::Required) {
            std::string message = "missing member \"" + std::string(name) + "\"";
            if (!expected.empty()) message += ", expected " + std::string(expected);
            // The pointer names the place where the member should stand, not its parent.
            Problem(Pointer(pointer, name), std::move(message));
        }
        return nullptr;
    }
    return &*it;
}

// Goes on after a hit, so several misspelt members show up in one pass.
void JsonReader::RejectUnknownMembers(const Json& object, const std::string& pointer,
                                      std::initializer_list<std::string_view> known) {
    if (!object.is_object()) return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            Problem(Pointer(pointer, it.key()), "unknown member \"" + it.key() + "\"");
    }
}

// Escapes as JSON Pointer demands, one character at a time so that the "~" of an escape is not
// escaped again. Member "a/b" under "/levels" gives "/levels/a~1b".
std::string JsonReader::Pointer(const std::string& parent, std::string_view member) {
    std::string out = parent + '/';
    for (char c : member) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonReader::Pointer(const std::string& parent, size_t index) {
    return parent + '/' + std::to_string(index);
}

// Names containers by kind, since their content could be long, and quotes other values as JSON, so
// the string "3" stays distinct from the number 3.
std::string JsonReader::Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::discarded:
            return "nothing";
        default:
            break;
    }
    std::string text = value.dump();
    // 37 characters plus three dots make 40, so a shortened text is no longer than the longest one
    // left whole.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

Json Int2ToJson(Int2 value) {
    Json j = Json::object();
    j["x"] = value.x;
    j["y"] = value.y;
    return j;
}

Json ColorToJson(Color value) {
    // Room for the longest form: '#', eight hex digits and the terminating zero.
    char text[10];
    // An opaque colour drops its alpha, giving "#FF8000", while alpha 128 gives "#FF800080". Read
    // accepts both forms.
    if (value.A8() == 255)
        std::snprintf(text, sizeof text, "#%02X%02X%02X", value.R8(), value.G8(), value.B8());
    else
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", value.R8(), value.G8(), value.B8(), value.A8());
    return text;
}

// Opens the root object one member a line, and arrays that hold objects or arrays one element a
// line down to depth 2. The rest is dumped compactly: {"a":[1,2],"b":[{"x":1}]} keeps [1,2] on the
// line of "a" and puts {"x":1} on a line of its own under "b".
static void FormatValue(const Json& value, int depth, std::string& out) {
    const std::string indent(size_t(depth + 1) * 2, ' ');
    const std::string closing(size_t(depth) * 2, ' ');
    if (depth == 0 && value.is_object() && !value.empty()) {
        out += "{\n";
        size_t i = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++i) {
            // The key goes through dump() so that quotes and control characters in it are escaped.
            out += indent + Json(it.key()).dump() + ": ";
            FormatValue(it.value(), depth + 1, out);
            out += i + 1 < value.size() ? ",\n" : "\n";
        }
        out += closing + "}";
        return;
    }
    // An array of plain values is not nested and stays on one line, however long it is.
    bool nested = value.is_array() && !value.empty() &&
                  std::any_of(value.begin(), value.end(), [](const Json& e) { return e.is_structured(); });
    if (depth <= 2 && nested) {
        out += "[\n";
        for (size_t i = 0; i < value.size(); ++i) {
            out += indent;
            FormatValue(value[i], depth + 1, out);
            out += i + 1 < value.size() ? ",\n" : "\n";
        }
        out += closing + "]";
        return;
    }
    out += value.dump();
}

std::string FormatDataFile(const Json& document) {
    std::string out;
    FormatValue(document, 0, out);
    out += '\n';
    return out;
}

}  // namespace cascade
