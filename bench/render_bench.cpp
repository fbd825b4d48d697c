// Frame time of a full 8x8 board at 540x1170: update plus drawing (and presenting), on SDL's
// software renderer into memory and on a window's renderers: the GPU one SDL picks (set
// SDL_RENDER_DRIVER to choose) and SDL's software one. Without a display, run it with
// SDL_VIDEODRIVER=offscreen: the window then draws through EGL, on whatever GL Mesa provides.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/showcase.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {
constexpr Int2 kBoard{8, 8};
constexpr Int2 kScreen{540, 1170};

// Keeps every block of the board in motion: sliding to and fro across its cell and bending on
// its bones, the most a frame of play ever draws.
class Agitator : public Component {
public:
    std::vector<showcase::Block*> blocks;
    bool moving = true;

protected:
    void Update() override {
        if (!moving) return;
        float t = float(Time::Elapsed());
        for (size_t i = 0; i < blocks.size(); ++i) {
            float phase = t * 6.0f + float(i) * 0.7f;
            Transform& tr = blocks[i]->GetTransform();
            Vec3 p = tr.LocalPosition();
            int x = int(i % size_t(kBoard.x)), y = int(i / size_t(kBoard.x));
            Vec3 home = showcase::CellPosition(kBoard, {x, y});
            tr.SetLocalPosition({home.x + 0.12f * std::sin(phase), p.y, home.z});
            blocks[i]->SetBend(8 * std::cos(phase), -14 * std::cos(phase));
        }
    }
};

struct BoardScene {
    Scene scene;
    Agitator* agitator = nullptr;

    explicit BoardScene(bool moving) {
        showcase::CreateCamera(kBoard);
        GameObject& platform = showcase::CreatePlatform(kBoard);
        agitator = &GameObject::Create("Agitator").AddComponent<Agitator>();
        agitator->moving = moving;
        for (int y = 0; y < kBoard.y; ++y)
            for (int x = 0; x < kBoard.x; ++x) {
                int value = 1 + (x * 3 + y * 5) % 12;
                if ((x + y) % 5 == 0) value += 10;  // a few two-digit labels
                showcase::Block& block = showcase::CreateBlock(value, &platform.GetTransform());
                block.GetTransform().SetLocalPosition(showcase::CellPosition(kBoard, {x, y}));
                agitator->blocks.push_back(&block);
            }
    }
};

void Report(benchmark::State& state, std::vector<double>& ms, const RenderPipeline& pipeline) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["triangles"] = pipeline.Stats().triangles;
    state.counters["draw_calls"] = pipeline.Stats().drawCalls;
}

void RunFrames(benchmark::State& state, Backend& backend, RenderDevice& device, bool moving) {
    BoardScene board(moving);
    RenderPipeline pipeline(device);
    FrameLoop loop(backend, board.scene);
    loop.SetRenderer([&] { pipeline.Render(board.scene); });
    loop.RunFrames(30);  // warm the caches: text, textures, layers
    std::vector<double> ms;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        loop.RunFrames(1);  // update, draw and present (a software frame is rasterised here)
        auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    Report(state, ms, pipeline);
}

void BM_Frame_Software(benchmark::State& state) {
    Time::Reset();
    HeadlessBackend backend(kScreen.x, kScreen.y);
    auto device = SdlRenderDevice::CreateOffscreen(kScreen.x, kScreen.y);
    if (!device) {
        state.SkipWithError("no software renderer");
        return;
    }
    RunFrames(state, backend, *device, state.range(0) != 0);
}

void BM_Frame_Window(benchmark::State& state) {
    Time::Reset();
    SdlBackendOptions options;
    options.title = "Cascade benchmark";
    options.size = kScreen;
    options.fitToDisplay = false;
    options.software = state.range(1) != 0;
    options.gpu = !options.software;  // measured on a software GL too
    std::string error;
    auto backend = SdlBackend::Create(options, &error);
    if (!backend || backend->Offscreen()) {
        state.SkipWithError(backend ? "no window: run with a display or SDL_VIDEODRIVER=offscreen"
                                    : error.c_str());
        return;
    }
    state.SetLabel(backend->Device().Name());
    RunFrames(state, *backend, backend->Device(), state.range(0) != 0);
}

// Argument: 1 = every block moving and bending, 0 = a board at rest.
BENCHMARK(BM_Frame_Software)
    ->ArgName("moving")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Window)
    ->ArgNames({"moving", "software"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cascade

BENCHMARK_MAIN();
