// A level file's text: every refused file says where, and every accepted level is one the game
// can play, is written back unchanged, and stays playable in its mutated copies.

#include <map>

#include "engine/core/random.h"
#include "fuzz/fuzz_target.h"
#include "game/levels/level_file.h"

using namespace cascade;
using fuzz::Fail;

namespace {

const std::string kFile = "fuzz.json";

// What the game relies on when it builds an accepted level, checked independently of the reader.
void CheckPlayable(const Level& level, const std::string& what) {
    FUZZ_CHECK(level.Size().x >= 1 && level.Size().y >= 1 && level.Size().x <= kMaxLevelSide &&
                   level.Size().y <= kMaxLevelSide,
               what);
    std::map<std::pair<int, int>, int> taken;
    int blocks = 0;
    for (const auto& e : level.entities) {
        if (e.type == EntityTypes::Boss) {
            FUZZ_CHECK(e.extraValue > level.maxValue, what + ": a boss target the blocks already reach");
            continue;
        }
        FUZZ_CHECK(e.position.x >= 0 && e.position.y >= 0 && e.position.x < level.Size().x &&
                       e.position.y < level.Size().y,
                   what);
        FUZZ_CHECK((++taken[{e.position.x, e.position.y}] == 1), what);
        if (e.type == EntityTypes::Block) {
            ++blocks;
            FUZZ_CHECK(e.extraValue >= 1 && e.extraValue >= level.minValue && e.extraValue <= level.maxValue,
                       what);
        }
    }
    FUZZ_CHECK(blocks > 0, what);
}

std::optional<Level> Reread(const Json& json, std::vector<DataProblem>& problems) {
    JsonReader reader(kFile, problems);
    return ReadLevel(json, reader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::vector<DataProblem> problems;
    std::optional<Json> json = fuzz::ParseChecked(fuzz::Text(data, size), kFile, problems);
    if (!json) return 0;
    JsonReader reader(kFile, problems);
    std::optional<Level> level = ReadLevel(*json, reader);
    if (!level) {
        FUZZ_CHECK(!problems.empty(), "a refused level says why");
        fuzz::CheckProblems(problems, kFile, &*json);
        return 0;
    }
    FUZZ_CHECK(problems.empty(), "an accepted level has no problem");
    CheckPlayable(*level, "accepted");

    // Written and read back, in memory and through the file layout.
    Json written = LevelToJson(*level);
    std::vector<DataProblem> again;
    std::optional<Level> back = Reread(written, again);
    FUZZ_CHECK(back && *back == *level, again.empty() ? "changed" : again.front().ToString());
    std::optional<Json> text = fuzz::ParseChecked(FormatDataFile(written), kFile, again);
    FUZZ_CHECK(text && *text == written, "the file layout changes the level");

    // The provider plays mutated copies once a list is done; they must be as playable.
    RandomState state{int32_t(size) | 1, 7, 11, 13};
    for (int i = 0; i < 4; ++i) {
        Level copy = Random::WithState(state, [&] { return level->Mutate(); });
        CheckPlayable(copy, "a mutated copy");
    }
    return 0;
}
