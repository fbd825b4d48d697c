// Logical swipe resolution on the real engine: real entities, the real entities manager and its
// swipe handler, step time zero (each step waits one frame), frames on a manual clock: the scene's
// starts and updates, then the frame order's clock, scheduler, tweens and end of frame, then the
// scene's deferred destruction. (The platform's FrameLoop header cannot sit beside the board's Key:
// the engine's keyboard enum has the same name.)
// Boards of n x n cells hold blocks of mostly distinct values and a few walls, so most swipes
// slide many blocks several cells; the board is rebuilt (untimed) when merges have thinned it.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/app/manual_frames.h"
#include "engine/core/random.h"
#include "engine/haptics/haptics.h"
#include "engine/scene/scene.h"
#include "engine/scene/services.h"
#include "game/board/entities_manager.h"
#include "game/board/entity_templates.h"
#include "game/input/input.h"

namespace cascade {
namespace {

class NoInput final : public IInput {
public:
    std::vector<std::shared_ptr<IInputRestriction>>& Restrictions() override { return _r; }
    void AddRestriction(std::shared_ptr<IInputRestriction> r) override { _r.push_back(std::move(r)); }

private:
    std::vector<std::shared_ptr<IInputRestriction>> _r;
};

class NoHaptics final : public IHaptics {
public:
    bool Enabled() const override { return false; }
    void SetEnabled(bool) override {}
    void Feedback(int) override {}
};

class Handler final : public EntitiesManager::SwipeHandler {
public:
    using SwipeHandler::SwipeHandler;
};

struct Bench {
    Bench(int n, bool models) : size(n), withModels(models) {
        config.timePerCell = 0;
        config.maxMoveTime = 1;
        colors.materials = {Color::FromRgb(0x8BD3E6), Color::FromRgb(0x9BE3B0), Color::FromRgb(0xFFE08A)};
        ready = manager.ReadyToMove.Subscribe([this] { done = true; });
        Build();
    }

    void Build() {
        for (Entity* e : *level.Entities) Destroy(&e->GetGameObject());
        Frame();
        level = BuiltLevel();
        *level.Grid = CellGrid(size, size);
        RandomState random = Random::StateFromSeed(size * 31 + builds++);
        Random::WithState(random, [&] {
            for (int x = 0; x < size; ++x)
                for (int y = 0; y < size; ++y) {
                    Vec3 position{(1.0f - float(size)) / 2 + float(x), 0,
                                  (1.0f - float(size)) / 2 + float(y)};
                    (*level.Grid)(x, y).Position = position;
                    float draw = Random::Value();
                    Entity* entity = nullptr;
                    if (draw < 0.1f) {
                        entity = &InstantiateEntity(*templates.wall, BuildContext(scene));
                    } else if (draw < 0.75f) {
                        Block& block = InstantiateEntity(*templates.block, BuildContext(scene));
                        block.SetMaterials(colors);
                        block.ChangeGameMode(GameMode::Default);
                        block.SetValue(Random::Range(1, 1000));
                        if (!withModels) block.playerModel = nullptr;
                        level.Blocks->push_back(&block);
                        entity = &block;
                    }
                    if (!entity) continue;
                    entity->SetPositionInGrid({x, y});
                    entity->GetTransform().SetPosition(position);
                    level.Entities->push_back(entity);
                }
        });
        initialBlocks = level.Blocks->size();
        manager.StartLevel(level, handler);
        Frame();  // first frames of the new entities
    }

    /// One swipe to its end; returns the steps it waited.
    int Swipe() {
        static const Int2 directions[] = {Int2::Right(), Int2::Up(), Int2::Left(), Int2::Down()};
        done = false;
        input.Swiped.Raise(directions[turn++ % 4]);
        while (!done) Frame();
        return handler.StepWaits();
    }

    int size;
    bool withModels;
    void Frame() {
        scene.RunStarts();
        scene.Update();
        scene.LateUpdate();
        ManualFrames::Step(1.0 / 60);
        scene.DestroyPending();
    }

    Scene scene;
    BoardTemplates templates = MakeBoardTemplates();
    NoInput input;
    NoHaptics haptics;
    EntitiesConfig config;
    Settings settings;
    EntitiesManager manager{input, haptics, config, settings};
    Handler handler{manager, config};
    BuiltLevel level;
    BlockColors colors;
    Connection ready;
    bool done = false;
    int turn = 0;
    int builds = 0;
    size_t initialBlocks = 0;
};

void SwipeResolution(benchmark::State& state) {
    Bench bench(int(state.range(0)), state.range(1) != 0);
    int64_t steps = 0, swipes = 0;
    for (auto _ : state) {
        steps += bench.Swipe();
        ++swipes;
        if (bench.level.Blocks->size() * 3 < bench.initialBlocks * 2) {
            state.PauseTiming();
            bench.Build();
            state.ResumeTiming();
        }
    }
    const double cells = double(state.range(0) * state.range(0));
    state.counters["swipes/s"] = benchmark::Counter(double(swipes), benchmark::Counter::kIsRate);
    state.counters["steps/swipe"] = double(steps) / double(swipes);
    state.counters["cell-steps/s"] = benchmark::Counter(cells * double(steps), benchmark::Counter::kIsRate);
}
// Second argument 1: the blocks' bending models animate every step, as in the game; 0: without
// them, what the swipe engine itself costs with the blocks' own move tweens.
BENCHMARK(SwipeResolution)
    ->ArgsProduct({benchmark::CreateDenseRange(3, 10, 1), {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cascade
BENCHMARK_MAIN();
