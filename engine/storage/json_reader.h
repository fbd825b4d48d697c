#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/int2.h"
#include "engine/storage/json_store.h"

namespace cascade {

/// One thing wrong with a data file: the file, the JSON pointer of the value and what was expected.
struct DataProblem {
    std::string file;
    std::string pointer;  ///< "" for the whole document
    std::string message;

    /// "file: /pointer: message" (without the pointer for the whole document).
    std::string ToString() const;
};

/// A data file or a received text that cannot be used as it stands.
class DataError : public std::runtime_error {
public:
    explicit DataError(std::vector<DataProblem> problems);
    const std::vector<DataProblem>& Problems() const { return _problems; }

private:
    std::vector<DataProblem> _problems;
};

/// Reads JSON values into typed fields and records every mismatch with its pointer instead of
/// stopping at the first, so whoever wrote a file sees all its problems at once.
class JsonReader {
public:
    enum class Need { Required, Optional };

    JsonReader(std::string file, std::vector<DataProblem>& problems);

    const std::string& File() const { return _file; }
    /// Problems recorded by this reader so far.
    size_t ProblemCount() const { return _problems.size() - _first; }
    void Problem(const std::string& pointer, std::string message);

    /// Deepest nesting of arrays and objects a document may have. Copying a parsed value recurses
    /// once per level, so a hostile text nested a hundred thousand deep would overflow the stack;
    /// no data file needs more than a handful.
    static constexpr int kMaxDepth = 64;

    /// Parses a whole document; a syntax error, or nesting deeper than kMaxDepth, is recorded with
    /// its line and column.
    std::optional<Json> Parse(std::string_view text);
    /// Reads and parses a file; an unreadable file is recorded too.
    std::optional<Json> ParseFile(const std::filesystem::path& path);

    // Typed reads: true when the value has the expected form; otherwise a problem and `out` stays.
    bool Read(const Json& value, const std::string& pointer, int32_t& out);
    bool Read(const Json& value, const std::string& pointer, float& out);
    bool Read(const Json& value, const std::string& pointer, bool& out);
    bool Read(const Json& value, const std::string& pointer, std::string& out);
    /// An integer pair written as {"x":…,"y":…}.
    bool Read(const Json& value, const std::string& pointer, Int2& out);
    /// A colour written as "#RRGGBB" or "#RRGGBBAA".
    bool Read(const Json& value, const std::string& pointer, Color& out);
    template <typename T>
    bool Read(const Json& value, const std::string& pointer, std::vector<T>& out) {
        return ReadArray(value, pointer, out,
                         [this](const Json& v, const std::string& p, T& e) { return Read(v, p, e); });
    }

    /// An enumeration stored as its number; `valid` tells the members, `expected` lists them.
    template <typename E>
    bool ReadEnum(const Json& value, const std::string& pointer, E& out, bool (*valid)(int32_t),
                  std::string_view expected) {
        int32_t number = 0;
        if (!value.is_number_integer()) {
            Problem(pointer, "expected " + std::string(expected) + ", got " + Describe(value));
            return false;
        }
        if (!Read(value, pointer, number)) return false;
        if (!valid(number)) {
            Problem(pointer, "expected " + std::string(expected) + ", got " + std::to_string(number));
            return false;
        }
        out = E(number);
        return true;
    }

    /// An array whose elements `readElement(value, pointer, element)` reads; bad elements are
    /// recorded and left out.
    template <typename T, typename F>
    bool ReadArray(const Json& value, const std::string& pointer, std::vector<T>& out, F&& readElement) {
        if (!value.is_array()) {
            Problem(pointer, "expected an array, got " + Describe(value));
            return false;
        }
        size_t before = ProblemCount();
        std::vector<T> result;
        result.reserve(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            T element{};
            if (readElement(value[i], Pointer(pointer, i), element)) result.push_back(std::move(element));
        }
        out = std::move(result);
        return ProblemCount() == before;
    }

    /// True when `value` is an object; otherwise a problem naming what it should have been.
    bool ExpectObject(const Json& value, const std::string& pointer, std::string_view what);
    /// Reads a member of an object. A missing required member is a problem; a missing optional
    /// one leaves `out` as it is and returns true.
    template <typename T>
    bool Member(const Json& object, const std::string& pointer, std::string_view name, T& out,
                Need need = Need::Required) {
        const Json* value = Find(object, pointer, name, need, Expected(static_cast<T*>(nullptr)));
        if (!value) return need == Need::Optional;
        return Read(*value, Pointer(pointer, name), out);
    }
    /// The member, or nullptr (a problem when it is required, saying what was `expected` there).
    const Json* Find(const Json& object, const std::string& pointer, std::string_view name,
                     Need need = Need::Required, std::string_view expected = {});
    /// Records every member whose name is not among `known` (usually a typo).
    void RejectUnknownMembers(const Json& object, const std::string& pointer,
                              std::initializer_list<std::string_view> known);
    void RejectUnknownMembers(const Json& object, const std::string& pointer,
                              std::span<const std::string_view> known);

    static std::string Pointer(const std::string& parent, std::string_view member);
    static std::string Pointer(const std::string& parent, size_t index);
    /// A short description of a value for messages: its text when small, else its kind.
    static std::string Describe(const Json& value);

private:
    // What a typed read expects, for the message of a missing member.
    static std::string Expected(int32_t*) { return "an integer"; }
    static std::string Expected(float*) { return "a number"; }
    static std::string Expected(bool*) { return "true or false"; }
    static std::string Expected(std::string*) { return "a string"; }
    static std::string Expected(Int2*) { return "an integer pair {\"x\":…,\"y\":…}"; }
    static std::string Expected(Color*) { return "a colour \"#RRGGBB\""; }
    template <typename T>
    static std::string Expected(std::vector<T>*) {
        return "an array";
    }

    std::string _file;
    std::vector<DataProblem>& _problems;
    size_t _first;
};

/// {"x":…,"y":…}
Json Int2ToJson(Int2 value);
/// "#RRGGBB", or "#RRGGBBAA" when not opaque.
Json ColorToJson(Color value);

/// The text of a data file as people read and diff it: one member of the top object per line,
/// arrays of objects or arrays one element per line, everything else compact; ends with a newline.
std::string FormatDataFile(const Json& document);

}  // namespace cascade
