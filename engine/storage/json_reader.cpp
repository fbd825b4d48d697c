/*
 * Turns JSON text into typed values, and typed values back into text. Parse yields a document, and
 * the Read overloads then check each value's form before they touch the output. A mismatch goes as
 * file, pointer and message into a vector that the caller owns, so reading can go on after a
 * failure. DataError joins such a list into one exception text. Input quoted in messages is first
 * made readable and cut short.
 */
#include "engine/storage/json_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/json_text.h"
#include "engine/platform/file_read.h"

namespace cascade {

std::string DataProblem::ToString() const {
    if (pointer.empty()) return file + ": " + message;
    return file + ": " + pointer + ": " + message;
}

// The fallback keeps what() from being empty when a DataError is built from an empty list.
static std::string JoinProblems(const std::vector<DataProblem>& problems) {
    std::string text;
    for (const DataProblem& p : problems) {
        if (!text.empty()) text += '\n';
        text += p.ToString();
    }
    return text.empty() ? std::string("invalid data") : text;
}

// The base class is initialised before the member, so the text is joined while the parameter still
// holds the problems; only then are they moved out.
DataError::DataError(std::vector<DataProblem> problems)
    : std::runtime_error(JoinProblems(problems)), _problems(std::move(problems)) {}

// The reader keeps a reference, so the vector must outlive it. _first is the count on entry, which
// lets ProblemCount leave out what was recorded before; removing older entries while the reader is
// in use would upset that subtraction.
JsonReader::JsonReader(std::string file, std::vector<DataProblem>& problems)
    : _file(std::move(file)), _problems(problems), _first(problems.size()) {}

void JsonReader::Problem(const std::string& pointer, std::string message) {
    _problems.push_back({_file, pointer, std::move(message)});
}

namespace {

// Length of the UTF-8 sequence starting at `at`, or 0 when the bytes there are not one.
size_t Utf8Length(std::string_view text, size_t at) {
    // Plain char may be signed, and shifting a negative value would carry the sign bit into the
    // comparisons below.
    auto c = uint8_t(text[at]);
    // The high bits of the first byte give the length: 0xC3 >> 5 is 0x6, so two bytes; 0xE2 >> 4
    // is 0xE, so three. A continuation byte such as 0x80 matches none of them and gives 0.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text is refused here, before the loop could read past
    // it.
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((uint8_t(text[at + k]) >> 6) != 0x2) return 0;
    return length;
}

// Input text quoted in a message: bytes that are not UTF-8 written as \xNN, and no more than
// `keep` characters, cut at the start or the end.
std::string Readable(std::string_view text, size_t keep, bool keepEnd) {
    // Collecting whole characters first means that the cut can split neither a UTF-8 sequence nor
    // a \xNN escape. An escaped byte counts as one character towards `keep`.
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        size_t length = Utf8Length(text, i);
        if (length == 0) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(uint8_t(text[i])));
            characters.emplace_back(escaped);
            ++i;
        } else {
            characters.emplace_back(text.substr(i, length));
            i += length;
        }
    }
    size_t from = 0, to = characters.size();
    std::string out;
    // With 25 characters and a `keep` of 20, keepEnd starts at index 5 after "...", while the
    // other case stops at index 20 and gets its "..." after the loop. The dots come on top of
    // `keep`.
    if (characters.size() > keep) {
        if (keepEnd) {
            from = to - keep;
            out = "...";
        } else {
            to = keep;
        }
    }
    for (size_t i = from; i < to; ++i) out += characters[i];
    if (to < characters.size()) out += "...";
    return out;
}

// nlohmann's explanation of a syntax error quotes the token it stopped in, which may be the
// rest of a long line or bytes that are not text; keep its end, readable. The explanation is
// "…; last read: '<token>'" and, when a token was expected, "; expected <token kind>".
std::string SyntaxExplanation(std::string what) {
    // Drops nlohmann's own prefix with the exception id and position; Parse states the position
    // itself.
    if (auto at = what.find("syntax error"); at != std::string::npos) what = what.substr(at);
    const std::string lead = "last read: '";
    size_t start = what.find(lead);  // the text before the token is nlohmann's own
    if (start == std::string::npos) return Readable(what, 200, false);
    start += lead.size();
    static const char* const kKinds[] = {"true literal",
                                         "false literal",
                                         "null literal",
                                         "string literal",
                                         "number literal",
                                         "'['",
                                         "'{'",
                                         "']'",
                                         "'}'",
                                         "':'",
                                         "','",
                                         "<parse error>",
                                         "end of input",
                                         "'[', '{', or a literal",
                                         "unknown token",
                                         "<uninitialized>"};
    // This holds when no "expected" part follows, since the explanation then ends with that quote.
    size_t end = what.size() - 1;  // the token's closing quote
    // The tail is matched only at the very end of the text, because the token is input and may
    // itself contain "'; expected ".
    for (const char* kind : kKinds) {
        std::string tail = std::string("'; expected ") + kind;
        if (what.size() >= start + tail.size() && what.ends_with(tail)) {
            // The tail begins with the closing quote, so `end` lands on that quote here too, and
            // substr(end) below puts it back.
            end = what.size() - tail.size();
            break;
        }
    }
    // If nothing follows the opening quote, `end` is one less than `start`, and the unsigned
    // length below would wrap around.
    if (end < start) return Readable(what, 200, false);
    return what.substr(0, start) + Readable(std::string_view(what).substr(start, end - start), 20, true) +
           what.substr(end);
}

}  // namespace

std::optional<Json> JsonReader::Parse(std::string_view text) {
    // The raw text is checked first, so a document that is too deep is refused before any value is
    // built from it.
    if (size_t at = FindNestingDeeperThan(text, kMaxDepth); at != std::string_view::npos) {
        Problem("", "nested deeper than " + std::to_string(kMaxDepth) + " arrays and objects at " +
                        TextPosition(text, at));
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // nlohmann counts bytes from 1 while the offset here counts from 0; a byte of 0 stays 0
        // instead of wrapping around.
        Problem("", "not valid JSON at " + TextPosition(text, e.byte == 0 ? 0 : e.byte - 1) + ": " +
                        SyntaxExplanation(e.what()));
        return std::nullopt;
    } catch (const nlohmann::json::out_of_range& e) {
        // A number too large for a double ("1e400"); nlohmann names it but not where it is.
        std::string what = e.what();
        // The number is what stands between the first and the last quote of the message. Without
        // such a pair it stays empty.
        size_t open = what.find('\''), close = what.rfind('\'');
        std::string number =
            open != std::string::npos && close > open ? what.substr(open + 1, close - open - 1) : "";
        // Searching for an empty string would succeed at offset 0 and report a false position, so
        // the position is left out instead.
        size_t at = number.empty() ? std::string_view::npos : text.find(number);
        Problem("", "a number out of range" +
                        (at == std::string_view::npos ? std::string() : " at " + TextPosition(text, at)) +
                        ": " + Readable(number, 40, false));
        return std::nullopt;
    }
}

std::optional<Json> JsonReader::ParseFile(const std::filesystem::path& path) {
    std::string error;
    std::optional<std::string> text = ReadRegularFile(path, FileCap::kDataFile, error);
    if (!text) {
        Problem("", "cannot be read: " + error);
        return std::nullopt;
    }
    return Parse(*text);
}

bool JsonReader::Read(const Json& value, const std::string& pointer, int32_t& out) {
    // The parser stores non-negative integers as unsigned, so each kind is compared in its own
    // type. Read as int64_t, 18446744073709551615 would become -1 and seem to fit.
    if (value.is_number_integer()) {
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
        // The range test comes before the cast, since converting a double outside the range of
        // int32_t is undefined. 1e3 reads as 1000; 2147483648.0 is refused.
        double d = value.get<double>();
        // 3.0 is an integer written with a point; 3.5 is not.
        if (std::isfinite(d) && std::floor(d) == d && d >= std::numeric_limits<int32_t>::min() &&
            d <= std::numeric_limits<int32_t>::max()) {
            out = int32_t(d);
            return true;
        }
    }
    // Values that are not numbers and floats that failed the test above both end here.
    Problem(pointer, "expected an integer, got " + Describe(value));
    return false;
}

bool JsonReader::Read(const Json& value, const std::string& pointer, float& out) {
    if (!value.is_number()) {
        Problem(pointer, "expected a number, got " + Describe(value));
        return false;
    }
    // The limit is tested on the double, before narrowing: 1e39 is finite as a double but has no
    // finite float. Integers are accepted as well.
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
    // Read into a local pair, so that a good x beside a bad y does not leave `out` half changed.
    Int2 result;
    bool ok = Member(value, pointer, "x", result.x);
    // Member stands before `&& ok` so that y is read, and its problem recorded, even when x
    // failed.
    ok = Member(value, pointer, "y", result.y) && ok;
    // An unknown member shows only in the problem list: {"x":1,"y":2,"z":3} still sets `out` and
    // returns true.
    RejectUnknownMembers(value, pointer, {"x", "y"});
    if (ok) out = result;
    return ok;
}

bool JsonReader::Read(const Json& value, const std::string& pointer, Color& out) {
    Color color;
    // The type test must come first, as get<std::string>() throws on a value that is not a string.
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

const Json* JsonReader::Find(const Json& object, const std::string& pointer, std::string_view name, Need need,
                             std::string_view expected) {
    // A value that is not an object gives nullptr without a problem, even for a required member.
    // Reporting that is left to the caller, for example through ExpectObject.
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(name));
    if (it == object.end()) {
        if (need == Need::Required) {
            std::string message = "missing member \"" + std::string(name) + "\"";
            if (!expected.empty()) message += ", expected " + std::string(expected);
            // The pointer names the place where the member should be: "x" missing under "/size" is
            // reported at "/size/x".
            Problem(Pointer(pointer, name), std::move(message));
        }
        return nullptr;
    }
    // Points into `object`, so it holds only while that object lives and gains or loses no
    // members; ordered_json keeps its members in a vector, which may move them.
    return &*it;
}

void JsonReader::RejectUnknownMembers(const Json& object, const std::string& pointer,
                                      std::initializer_list<std::string_view> known) {
    // The span only borrows the list's array, which lasts for the length of this call.
    RejectUnknownMembers(object, pointer, std::span<const std::string_view>(known.begin(), known.size()));
}

void JsonReader::RejectUnknownMembers(const Json& object, const std::string& pointer,
                                      std::span<const std::string_view> known) {
    if (!object.is_object()) return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            Problem(Pointer(pointer, it.key()), "unknown member \"" + it.key() + "\"");
    }
}

// Escapes as JSON Pointer asks: member "a/b~c" under "" gives "/a~1b~0c". Going once through the
// characters keeps the "~" of a new escape from being escaped again.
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

// Scalars are shown as their JSON text, strings with their quotes. A longer text is cut to 37
// characters, which makes 40 with the dots.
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
    // A value built in code rather than parsed may hold bytes that are not UTF-8.
    return Readable(value.dump(-1, ' ', false, Json::error_handler_t::replace), 37, false);
}

Json Int2ToJson(Int2 value) {
    Json j = Json::object();
    j["x"] = value.x;
    j["y"] = value.y;
    return j;
}

Json ColorToJson(Color value) {
    // Exactly enough for "#", eight hex digits and the closing zero.
    char text[10];
    if (value.A8() == 255)
        std::snprintf(text, sizeof text, "#%02X%02X%02X", value.R8(), value.G8(), value.B8());
    else
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", value.R8(), value.G8(), value.B8(), value.A8());
    return text;
}

// Writes from the current position: the caller has already put the indent or the member name
// there, so only the following lines are indented here. `depth` is the level of `value`, with 0
// for the document.
static void FormatValue(const Json& value, int depth, std::string& out) {
    const std::string indent(size_t(depth + 1) * 2, ' ');
    const std::string closing(size_t(depth) * 2, ' ');
    if (depth == 0 && value.is_object() && !value.empty()) {
        out += "{\n";
        size_t i = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++i) {
            // Dumping the name as a JSON string adds the quotes and escapes.
            out += indent + Json(it.key()).dump() + ": ";
            FormatValue(it.value(), depth + 1, out);
            out += i + 1 < value.size() ? ",\n" : "\n";
        }
        out += closing + "}";
        return;
    }
    // One object or array among the elements is enough; [1,2,3] and [] stay compact.
    bool nested = value.is_array() && !value.empty() &&
                  std::any_of(value.begin(), value.end(), [](const Json& e) { return e.is_structured(); });
    // In {"rows":[[[1,2],[3,4]]]} the array of rows is at depth 1 and its element at depth 2, so
    // both are split, while [1,2] at depth 3 stays on one line.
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
    // An object below the top lands here with all it contains, as does an empty document. Unlike
    // in Describe, this dump throws on a string that is not UTF-8.
    out += value.dump();
}

std::string FormatDataFile(const Json& document) {
    std::string out;
    FormatValue(document, 0, out);
    out += '\n';
    return out;
}

}  // namespace cascade
