// A level file played through simulate: the first line may hold swipe letters (U, R, D, L), the
// rest is the level's text. Every level the reader accepts builds, and every swipe on it ends,
// keeps the board on its grid and, once the level is over, changes nothing.

#include <algorithm>
#include <filesystem>

#include "fuzz/fuzz_target.h"
#include "game/levels/entities_config.h"
#include "game/levels/game_assets.h"
#include "game/levels/level_file.h"
#include "game/levels/levels_config.h"
#include "game/tools/level_simulator.h"

using namespace cascade;

namespace {

const std::string kFile = "fuzz.json";
// Bounds the work one input can cause: a longer first line is cut to its first twelve letters and
// the rest of that line is dropped.
constexpr size_t kMaxSwipes = 12;

// Loaded on first use and kept for the life of the process, so later inputs skip the disk and the
// returned reference stays valid.
const EntitiesConfig& Entities() {
    static const EntitiesConfig config = [] {
        std::filesystem::path file =
            std::filesystem::path(CASCADE_SOURCE_DIR) / "assets" / GameAssets::EntitiesConfigFile;
        std::vector<DataProblem> problems;
        JsonReader reader(file.string(), problems);
        std::optional<Json> json = reader.ParseFile(file);
        std::optional<EntitiesConfig> read = json ? ReadEntitiesConfig(*json, reader) : std::nullopt;
        if (!read) ::cascade::fuzz::Fail("the shipped entities configuration does not load");
        return *read;
    }();
    return config;
}

// Needs integer x and y on each entity. `size` is exclusive, so a 4 x 4 board allows 0 to 3. Only
// both coordinates at -1 count as off the grid; (-1, 2) fails.
void CheckOnGrid(const Json& entities, Int2 size, const std::string& when) {
    FUZZ_CHECK(entities.is_array(), when);
    for (const Json& e : entities) {
        int x = e.at("x").get<int>(), y = e.at("y").get<int>();
        bool offGrid = x == -1 && y == -1;  // the boss
        FUZZ_CHECK(offGrid || (x >= 0 && y >= 0 && x < size.x && y < size.y), when + ": " + e.dump());
        if (e.contains("value")) FUZZ_CHECK(e.at("value").get<int64_t>() >= 1, when + ": " + e.dump());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::string_view text = fuzz::Text(data, size);
    std::string letters = "RULDRDLU";
    if (size_t newline = text.find('\n'); newline != std::string_view::npos) {
        std::string_view first = text.substr(0, newline);
        // An empty first line passes all_of too and means no swipes: the level is only built and
        // checked. A first line such as `{` is not made of swipe letters and stays part of the
        // level.
        if (std::all_of(first.begin(), first.end(), [](char c) { return SwipeFromLetter(c).has_value(); })) {
            letters = std::string(first.substr(0, kMaxSwipes));
            text.remove_prefix(newline + 1);
        }
    }
    std::vector<DataProblem> problems;
    std::optional<Json> json = fuzz::ParseChecked(text, kFile, problems);
    if (!json) return 0;
    JsonReader reader(kFile, problems);
    std::optional<Level> level = ReadLevel(*json, reader);
    if (!level) {
        FUZZ_CHECK(!problems.empty(), "a refused level says why");
        return 0;
    }
    // The reader has already accepted the level, so an exception from building it, playing it or
    // checking its JSON counts as a failure.
    try {
        LevelSimulator simulator(*level, Entities(), LevelsConfig{}, int32_t(size));
        CheckOnGrid(simulator.Entities(), level->Size(), "as built");
        bool over = false;
        for (char letter : letters) {
            Json before = simulator.Entities();
            SimulatedSwipe swipe = simulator.Play(*SwipeFromLetter(letter));
            std::string when = std::string("after ") + letter;
            CheckOnGrid(swipe.entities, level->Size(), when);
            // `over` is updated after these checks, so the swipe that completes the level may
            // still move blocks; the ones after it may not.
            if (over) {
                FUZZ_CHECK(swipe.dropped && !swipe.moved, when + ": a swipe after the end is dropped");
                FUZZ_CHECK(swipe.entities == before, when + ": a dropped swipe changes nothing");
            }
            FUZZ_CHECK(!(swipe.completed && over), when + ": a level ends once");
            over = over || swipe.completed;
        }
    } catch (const std::exception& e) {
        ::cascade::fuzz::Fail(std::string("an accepted level fails in play: ") + e.what());
    }
    return 0;
}
