#include "engine/storage/json_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/publisher/velto_game_config.h"

namespace cascade {
namespace {

// Reads member "v" of `text` into a T that starts as `initial`; the problems, joined.
template <typename T>
std::string ReadMember(const std::string& text, T& out) {
    std::vector<DataProblem> problems;
    JsonReader reader("data.json", problems);
    std::optional<Json> json = reader.Parse(text);
    if (json) reader.Member(*json, "", "v", out);
    std::string joined;
    for (const DataProblem& p : problems) joined += p.ToString() + "\n";
    return joined;
}

TEST(JsonReaderTest, TextThatIsNoJsonIsRefusedWithItsPlace) {
    struct Case {
        std::string text;
        std::string start;   // the message begins so
        std::string within;  // and holds this
    };
    const std::string longName(500, 'n');
    const std::vector<Case> cases = {
        {"{\n  \"size\": {\"x\":3,\n}", "not valid JSON at line 3, column 1", "syntax error"},
        // Numbers beyond a double once escaped the reader as nlohmann's own exception.
        {"{\"size\":\n  -1e400}", "a number out of range at line 2, column 3", "-1e400"},
        // The token quoted from the text is cut to its end and bytes that are not UTF-8 escaped.
        {"{\"" + longName + "\xff", "not valid JSON at line 1, column ", "'...nnnnnnnnnnnnnnnnnnn\\xFF'"},
        // Copying a value nested this deep overflowed the stack; a string of brackets is no nesting.
        {"{\"a\":\"[[[[\",\"b\":\n " + std::string(100000, '['),
         "nested deeper than 64 arrays and objects at line 2, column 65", ""},
        // A token that itself reads like the end of nlohmann's explanation.
        {"[\"'; expected \xff", "not valid JSON at line 1, column ", "'\"'; expected \\xFF'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::vector<DataProblem> problems;
        JsonReader reader("Bad.json", problems);
        EXPECT_FALSE(reader.Parse(c.text));
        ASSERT_EQ(problems.size(), 1u);
        std::string what = problems[0].ToString();
        EXPECT_EQ(what.find("Bad.json: " + c.start), 0u) << what;
        EXPECT_NE(what.find(c.within), std::string::npos) << what;
        EXPECT_LT(what.size(), 200u) << what;
    }
}

TEST(JsonReaderTest, AValueOfTheWrongFormIsNamedByPointerAndLeavesTheField) {
    struct Case {
        const char* text;
        std::string problem;  // "" when the value reads
    };
    const Case ints[] = {
        {R"({"v":-2147483648})", ""},
        {R"({"v":3.0})", ""},
        {R"({"v":2147483648})", "data.json: /v: expected a 32-bit integer, got 2147483648\n"},
        {R"({"v":3.5})", "data.json: /v: expected an integer, got 3.5\n"},
        {R"({"v":"7"})", "data.json: /v: expected an integer, got \"7\"\n"},
        {R"({})", "data.json: /v: missing member \"v\", expected an integer\n"},
    };
    for (const Case& c : ints) {
        int32_t value = 99;
        EXPECT_EQ(ReadMember(c.text, value), c.problem) << c.text;
        if (!c.problem.empty()) {
            EXPECT_EQ(value, 99) << c.text;
        }
    }
    const Case pairs[] = {
        {R"({"v":{"x":1,"y":-2}})", ""},
        {R"({"v":{"x":1}})", "data.json: /v/y: missing member \"y\", expected an integer\n"},
        {R"({"v":{"x":1,"y":2,"z":3}})", "data.json: /v/z: unknown member \"z\"\n"},
        {R"({"v":[1,2]})", "data.json: /v: expected an integer pair {\"x\":…,\"y\":…}, got an array\n"},
    };
    for (const Case& c : pairs) {
        Int2 value{7, 7};
        EXPECT_EQ(ReadMember(c.text, value), c.problem) << c.text;
        // An unknown member is reported, but the pair it sits beside still reads.
        if (!c.problem.empty() && c.problem.find("unknown") == std::string::npos) {
            EXPECT_EQ(value, Int2(7, 7)) << c.text;
        }
    }
    float f = 1;
    EXPECT_EQ(ReadMember(R"({"v":1e39})", f), "data.json: /v: expected a finite number, got 1e+39\n");
    EXPECT_EQ(f, 1);
    Color color = Color::White();
    EXPECT_EQ(ReadMember(R"({"v":"#12"})", color),
              "data.json: /v: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"#12\"\n");
    EXPECT_EQ(color, Color::White());
}

TEST(JsonReaderTest, AValueBuiltInCodeIsDescribedEvenWithBytesThatAreNoText) {
    // A parsed text is always UTF-8; the remote configuration comes as a value the SDK built.
    EXPECT_EQ(JsonReader::Describe(Json(std::string("ab\xFF"))), "\"ab\xEF\xBF\xBD\"");
    std::vector<VeltoGameConfig::Problem> problems;
    EXPECT_FALSE(VeltoGameConfig::FromJson(Json{{"gameMode", std::string("\xFF")}}, problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].ToString(), "/gameMode: expected an integer, got \"\xEF\xBF\xBD\"");
}

TEST(JsonReaderTest, AnArrayKeepsTheElementsThatReadAndNamesEachOtherOne) {
    std::vector<DataProblem> problems;
    JsonReader reader("data.json", problems);
    std::optional<Json> json = reader.Parse(R"({"a/b~c":[1,"two",3,null]})");
    ASSERT_TRUE(json);
    std::vector<int32_t> list;
    EXPECT_FALSE(reader.Member(*json, "", "a/b~c", list));
    EXPECT_EQ(list, (std::vector<int32_t>{1, 3}));
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].pointer, "/a~1b~0c/1") << "member names are escaped as JSON pointers";
    EXPECT_EQ(problems[1].pointer, "/a~1b~0c/3");
    EXPECT_EQ(problems[1].message, "expected an integer, got null");
    EXPECT_EQ(reader.ProblemCount(), 2u);
}

TEST(JsonReaderTest, DataFilesAreWrittenOneMemberAndOneNestedElementALine) {
    Json document =
        Json::parse(R"({"size":{"x":3,"y":4},"tutorial":[0,1],"entities":[{"type":1},{"type":2}],"e":[]})");
    EXPECT_EQ(FormatDataFile(document),
              "{\n"
              "  \"size\": {\"x\":3,\"y\":4},\n"
              "  \"tutorial\": [0,1],\n"
              "  \"entities\": [\n"
              "    {\"type\":1},\n"
              "    {\"type\":2}\n"
              "  ],\n"
              "  \"e\": []\n"
              "}\n");
    EXPECT_EQ(Json::parse(FormatDataFile(document)), document);
    EXPECT_EQ(ColorToJson(Color::FromRgb(0x12AB00)), "#12AB00");
    EXPECT_EQ(ColorToJson(Color::FromRgb(0x12AB00, 128 / 255.0f)), "#12AB0080");
}

}  // namespace
}  // namespace cascade
