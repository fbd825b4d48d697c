// Levels of the assets built by the game's level builder and seen from the game's camera: an
// ordinary level, a lock level, a boss level, and the frames of one swipe with a cascade of merges.
//   board_levels [--headless] [--screenshot PREFIX]   writes PREFIX-level.png, PREFIX-lock.png,
//                                                     PREFIX-boss.png, PREFIX-swipe-1.png ... -4.png
// Without --screenshot it only checks that every board builds, draws and plays.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/render/render_pipeline.h"
#include "example_support.h"
#include "game/levels/game_assets.h"
#include "game/levels/level_file.h"
#include "game/tools/level_simulator.h"

using namespace cascade;

namespace {

struct Shot {
    const char* level;
    const char* suffix;
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> flag =
        example::ScreenshotFlag(argc, argv, "board_levels [--headless] [--screenshot PREFIX]");
    if (!flag) return 0;
    const std::string prefix = *flag;
    std::filesystem::path assets = FindAssetsDirectory();
    GameAssets game = GameAssets::Load(assets);
    auto device = example::CreateDevice("board_levels");
    if (!device) return 2;
    RenderPipeline pipeline(*device);

    auto save = [&](const std::string& suffix) {
        return prefix.empty() ||
               example::SaveScreenshot(*device, prefix + "-" + suffix + ".png", "board_levels");
    };
    auto load = [&](const char* name) {
        return LoadLevelFile(assets / "levels" / (std::string(name) + ".json"));
    };

    for (Shot shot : {Shot{"Level_008", "level"}, Shot{"Lock_001", "lock"}, Shot{"Boss_001", "boss"}}) {
        LevelPtr level = load(shot.level);
        LevelSimulator simulator(*level, game.entitiesConfig, game.levelsConfig, 7, game.settings.get());
        simulator.Loop().SetRenderer([&] { pipeline.Render(simulator.GetScene()); });
        simulator.Loop().RunFrames(30);
        if (!save(shot.suffix)) return 1;
    }

    // 1 1 2 . swiped right on a board of its own: the merged 2 slides on into the standing 2.
    Level cascadeLevel;
    cascadeLevel.SetSize({4, 4});
    cascadeLevel.entities = {{EntityTypes::Block, {0, 1}, 1}, {EntityTypes::Block, {1, 1}, 1},
                             {EntityTypes::Block, {2, 1}, 2}, {EntityTypes::Block, {3, 3}, 4},
                             {EntityTypes::Wall, {1, 2}, 0},  {EntityTypes::Block, {0, 3}, 5}};
    LevelSimulator simulator(cascadeLevel, game.entitiesConfig, game.levelsConfig, 7, game.settings.get());
    int frame = 0;
    bool swiping = false;
    std::vector<int> keep = {2, 9, 15, 22};  // frames of the swipe to keep
    bool saved = true;
    simulator.Loop().SetRenderer([&] {
        pipeline.Render(simulator.GetScene());
        for (size_t i = 0; i < keep.size() && swiping; ++i)
            if (frame == keep[i]) saved = save("swipe-" + std::to_string(i + 1)) && saved;
        ++frame;
    });
    simulator.Loop().RunFrames(20);
    frame = 0;
    swiping = true;
    SimulatedSwipe swipe = simulator.Play(Int2::Right());
    simulator.Loop().RunFrames(30);
    if (!saved) return 1;
    // The cascade as the rules say: two merges, one block of 3 at the right edge.
    bool ok = swipe.moved && swipe.haptics == std::vector<int>{1, 1};
    std::printf("board_levels: the swipe %s\n",
                ok ? "merged twice as expected" : "did not merge as expected");
    return ok ? 0 : 1;
}
