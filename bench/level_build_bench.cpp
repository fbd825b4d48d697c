// A level build on the real LevelBuilder with the game's pools, platform, camera and settings: an
// 8 x 8 board (52 blocks, 12 walls) built over the last one, as the game builds the next level.
// Warm: the pools hold the last level's entities, so nothing new is made. Cold: fresh pools
// every build, so every block and wall is made from its template (the first level of a run).
// Times are the thread's CPU time of Build() alone, so other programs on the machine weigh
// little; a frame (untimed) follows each build, as in the game.

#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/core/random.h"
#include "engine/di/container.h"
#include "engine/platform/headless_backend.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/board/board_json.h"
#include "game/construction/block_pool.h"
#include "game/construction/level_builder.h"
#include "game/construction/platform.h"
#include "game/construction/wall_pool.h"
#include "game/effects/effect_installer.h"
#include "game/effects/effect_library.h"
#include "game/effects/effect_manager.h"
#include "game/levels/game_assets.h"

namespace cascade {
namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Level Board(int seed) {
    Level level;
    level.SetSize({8, 8});
    RandomState random = Random::StateFromSeed(seed);
    Random::WithState(random, [&] {
        int walls = 0;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                bool wall = walls < 12 && (x * 8 + y) % 5 == 2;
                walls += wall;
                level.entities.push_back(
                    {wall ? EntityTypes::Wall : EntityTypes::Block, {x, y}, wall ? 0 : Random::Range(0, 6)});
            }
    });
    return level;
}

struct World {
    explicit World(const GameAssets& assets) : entities(assets.entitiesConfig), levels(assets.levelsConfig) {
        settings = assets.settings->Clone();
        RegisterEntityTemplates(entities);
        effect_library::RegisterTemplates();
        Container::SetApplication(&application);
        EffectInstaller(effect_library::PoolTemplate()).InstallBindings(application, scene);
        application.Start();
        camera = &scene.CreateObject("Main Camera").AddComponent<Camera>();
        camera->SetFieldOfView(60);
        camera->SetMain(true);
        platform = &Instantiate(*MakePlatformTemplate(), BuildContext(scene, &services));
        MakePools();
        loop.RunFrames(1);
    }
    ~World() { Container::SetApplication(nullptr); }

    /// Drops the pools and every block and wall they made, as a fresh run has none.
    void DropPools() {
        for (Entity* e : *builder->Current().Entities) Destroy(&e->GetGameObject());
        Destroy(&blocks->GetHolder());
        Destroy(&walls->GetHolder());
        // The pools' subscriptions end while their blocks still exist (they go with the frame).
        builder.reset();
        blocks.reset();
        walls.reset();
        loop.RunFrames(1);
    }

    void MakePools() {
        const BuildContext context(scene, &services);
        blocks = std::make_unique<BlockPool>(context, entities, *settings, &application.Get<EffectManager>());
        walls = std::make_unique<WallPool>(context, entities, *settings);
        builder =
            std::make_unique<LevelBuilder>(*blocks, *walls, entities, *settings, levels, *camera, &services);
        builder->SetPlatform(*platform->GetComponent<Platform>());
    }

    /// Blocks and walls the pools ever made: idle ones plus those on the board.
    size_t Made() const {
        size_t onBoard = builder ? builder->Current().Entities->size() : 0;
        return blocks->IdleCount() + walls->IdleCount() + onBoard;
    }

    EntitiesConfig entities;
    LevelsConfig levels;
    std::unique_ptr<Settings> settings;
    HeadlessBackend backend;
    Scene scene;
    FrameLoop loop{backend, scene};
    Container application{"application"};
    Container services{"scene 'Bench'", &application, &scene};
    Camera* camera = nullptr;
    GameObject* platform = nullptr;
    std::unique_ptr<BlockPool> blocks;
    std::unique_ptr<WallPool> walls;
    std::unique_ptr<LevelBuilder> builder;
};

const GameAssets& Assets() {
    static GameAssets assets = GameAssets::Load(FindAssetsDirectory());
    return assets;
}

void LevelBuild(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    World world(Assets());
    const Level levels[2] = {Board(1), Board(2)};
    world.builder->Build(levels[0]);  // the first level fills the pools
    world.loop.RunFrames(1);
    size_t made = 0, builds = 0;
    for (auto _ : state) {
        if (!warm) {
            world.DropPools();
            world.MakePools();
        }
        size_t before = world.Made();
        double start = ThreadSeconds();
        world.builder->Build(levels[++builds % 2]);
        state.SetIterationTime(ThreadSeconds() - start);
        made += world.Made() - before;
        world.loop.RunFrames(1);
    }
    state.counters["made_per_build"] = double(made) / double(builds);
    state.SetLabel(warm ? "warm pools" : "cold pools");
}
BENCHMARK(LevelBuild)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cascade

BENCHMARK_MAIN();
