// The game's effects over a board seen from the game's camera: each effect is played through the
// effect manager of an application-wide container, the way the game plays it, and three moments
// of it are drawn offscreen. Run with --headless: every effect plays, and the program checks that
// each drew particles and was taken back by its pool when it ended. With --strips DIR it writes
// DIR/effect-<name>.png, the three moments side by side.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/di/container.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/pixel_image.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/showcase.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_particle_renderer.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/widgets.h"
#include "examples/example_support.h"
#include "game/effects/effect_applier.h"
#include "game/effects/effect_installer.h"
#include "game/effects/effect_library.h"
#include "game/effects/effect_manager.h"
#include "game/effects/effect_player.h"
#include "game/effects/effects.h"

using namespace cascade;
namespace lib = cascade::effect_library;

namespace {

// Plays a table of effects one after another on a fixed board of seven blocks and turns each run
// into a pass or fail line plus an optional image. The shots share one scene, one container and
// one set of blocks, so each pass first sets which blocks are visible and reseeds the random
// state. It then starts the effect, steps frames up to three capture moments, and keeps stepping
// until the list of active effects is empty. A failed shot is reported and the remaining ones
// still run; the exit code is 1 if one failed and 2 if no device could be made.
constexpr Int2 kBoard{4, 5};
// The strip keeps the board's part of the portrait frame.
constexpr int kCropTop = 200, kCropHeight = 760;
// Seconds after play, in ascending order: the clock runs on from one moment to the next and is not
// reset. The capture loop reads exactly three entries.
const float kQuickMoments[] = {0.05f, 0.17f, 0.35f};
const float kWinMoments[] = {0.12f, 0.35f, 0.7f};

// Sums over the whole hierarchy, since an effect may spread its particles over child systems.
int LiveParticles(EffectPlayer& player) {
    int n = 0;
    for (ParticleSystem* ps : player.GetGameObject().GetComponentsInChildren<ParticleSystem>())
        n += ps->ParticleCount();
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    std::string strips;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strips") == 0 && i + 1 < argc) strips = argv[++i];
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("effects_strip [--headless] [--strips DIR]\n");
            return 0;
        }
    }
    AudioMixer::Instance().SetHasDevice(false);
    HeadlessBackend backend(example::kWidth, example::kHeight);
    auto device = example::CreateDevice("effects_strip");
    if (!device) return 2;
    Scene scene;
    FrameLoop loop(backend, scene);
    RenderPipeline pipeline(*device);
    UIRenderer::Attach(pipeline, scene);
    loop.SetRenderer([&] { pipeline.Render(scene); });

    // The application's container holds the pool and the manager, as the composition root binds them.
    lib::RegisterTemplates();
    Container application("application");
    // Has to be undone before main returns, because the container is a local and the pointer would
    // outlive it.
    Container::SetApplication(&application);
    EffectInstaller(lib::PoolTemplate()).InstallBindings(application, scene);
    application.Start();
    EffectManager& effects = application.Get<EffectManager>();

    showcase::CreateCamera(kBoard);
    Transform& platform = showcase::CreatePlatform(kBoard).GetTransform();
    std::vector<showcase::Block*> blocks;
    // Positions are local to the platform. Each block is also recorded in blocks so that the win
    // shots can hide it.
    auto place = [&](int value, Int2 cell) -> showcase::Block& {
        showcase::Block& b = showcase::CreateBlock(value, &platform);
        b.GetTransform().SetLocalPosition(showcase::CellPosition(kBoard, cell));
        blocks.push_back(&b);
        return b;
    };
    place(1, {0, 0});
    place(2, {3, 0});
    place(5, {1, 1});
    place(2, {0, 4});
    place(1, {3, 4});
    showcase::Block& center = place(4, {2, 2});
    showcase::Block& side = place(3, {1, 3});
    Canvas& canvas = Widgets::CreateCanvas(scene, "Interface");
    loop.RunFrames(2);

    // play is deferred so that an effect starts only after its pass has reseeded the random state
    // and set the blocks' visibility. The lambdas capture main's locals by reference, so a Shot
    // must not outlive them.
    struct Shot {
        const char* name;
        std::function<EffectPlayer*()> play;
    };
    // Plays without a parent at the block's world position, so hiding the block afterwards does
    // not hide the effect with it.
    auto atBlock = [&](const char* name, showcase::Block& block) {
        EffectPlayer* p = effects.PlayEffect(name, nullptr, block.GetTransform().Position());
        EffectApplier::ChangeEffectColor(p, showcase::BlockColor(block.Value()));
        return p;
    };
    const std::vector<Shot> shots = {
        {lib::kPop, [&] { return atBlock(lib::kPop, center); }},
        {lib::kSparkle, [&] { return atBlock(lib::kSparkle, center); }},
        {lib::kSplash, [&] { return atBlock(lib::kSplash, center); }},
        {lib::kMergePop,
         [&] {
             EffectPlayer* p = effects.PlayEffect(lib::kMergePop, &center.GetTransform(), {});
             // The colour of 5, the value two merged 4s give, although the block itself keeps
             // showing 4.
             EffectApplier::ChangeEffectColor(p, showcase::BlockColor(5));
             return p;
         }},
        {lib::kLockOpen,
         [&] {
             // With no parent the position is in world space, hence the conversion from the
             // platform's space. Cell (2, 1) is one that no block occupies.
             return effects.PlayEffect(lib::kLockOpen, nullptr,
                                       platform.TransformPoint(showcase::CellPosition(kBoard, {2, 1})));
         }},
        {lib::kPlatformWin,
         [&] {
             EffectPlayer* p = effects.PlayEffect(lib::kPlatformWin, &platform, {});
             EffectApplier::ChangeEffectColor(p, showcase::BlockColor(side.Value()));
             return p;
         }},
        {lib::kBossWin,
         [&] {
             EffectPlayer* p = effects.PlayEffect(lib::kBossWin, &side.GetTransform(), {});
             EffectApplier::ChangeEffectColor(p, showcase::BlockColor(side.Value()));
             return p;
         }},
        {lib::kWinParticles,
         [&] {
             // The interface's copy sits in the canvas, one particle unit 100 reference pixels.
             EffectPlayer* p = effects.PlayEffect(lib::kWinParticles, &canvas.GetTransform(), {});
             if (!p) return p;
             // 1170 / 2960 * 100 gives about 39.5 screen pixels per particle unit.
             for (auto* r : p->GetGameObject().GetComponentsInChildren<UIParticleRenderer>(true))
                 r->SetScale(float(example::kHeight) / 2960.0f * 100.0f);
             return p;
         }},
    };

    bool ok = true;
    for (const Shot& shot : shots) {
        // Reseeding for each shot also keeps a picture independent of how many random numbers the
        // earlier effects drew.
        Random::SetState(Random::StateFromSeed(11));  // the same picture every run
        bool isWin =
            std::strcmp(shot.name, lib::kPlatformWin) == 0 || std::strcmp(shot.name, lib::kWinParticles) == 0;
        // A won board holds one block; the others were swept away.
        bool isDeath = std::strcmp(shot.name, lib::kPop) == 0 || std::strcmp(shot.name, lib::kSparkle) == 0 ||
                       std::strcmp(shot.name, lib::kSplash) == 0;
        // Runs for every shot, so it also brings back the blocks a previous win shot hid.
        for (showcase::Block* b : blocks) b->GetGameObject().SetActive(!isWin || b == &side);
        const float* moments = isWin ? kWinMoments : kQuickMoments;
        EffectPlayer* player = shot.play();
        if (isDeath) center.GetGameObject().SetActive(false);  // the block dies where the effect plays
        if (!player) {
            std::fprintf(stderr, "effects_strip: %s did not play\n", shot.name);
            ok = false;
            continue;
        }
        // The interface's particles fly over the whole screen.
        bool whole = std::strcmp(shot.name, lib::kWinParticles) == 0;
        int top = whole ? 0 : kCropTop, height = whole ? example::kHeight : kCropHeight;
        PixelImage strip(example::kWidth * 3, height);
        float at = 0;
        int peak = 0;
        for (int moment = 0; moment < 3; ++moment) {
            // The tolerance absorbs rounding in the summed frame times: 0.05 s is reached after 3
            // frames even if the sum falls just short. A moment between frames rounds up, so 0.17
            // s is taken after 11 frames, at about 0.183 s.
            while (at + 1e-4f < moments[moment]) {
                loop.RunFrames(1);
                at += 1.0f / 60.0f;
                peak = std::max(peak, LiveParticles(*player));
            }
            PixelImage frame = device->ReadPixels();
            // Moment 2 fills columns 1080 to 1619. The cropped rows end at 200 + 760 = 960, inside
            // the 1170 rows of the frame.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < example::kWidth; ++x)
                    strip.At(moment * example::kWidth + x, y) = frame.At(x, top + y);
        }
        // Undoes the hiding done for the pop, sparkle and splash shots.
        center.GetGameObject().SetActive(true);
        int frames = 0;
        // The cap of 600 frames, ten seconds, makes an effect that never ends show up as not
        // returned instead of hanging the run.
        while (!application.Get<Effects>().ActiveEffects().empty() && frames < 600) {
            loop.RunFrames(1);
            ++frames;
        }
        // Both must hold: the effect has left the active list and its object is switched off.
        // Reading player here relies on the pool keeping the object rather than destroying it.
        bool returned =
            application.Get<Effects>().ActiveEffects().empty() && !player->GetGameObject().ActiveSelf();
        std::printf("%-12s peak %3d particles, over %.2f s after play, %s\n", shot.name, peak,
                    at + float(frames) / 60.0f, returned ? "back in the pool" : "NOT RETURNED");
        ok = ok && returned && peak > 0;
        // The strip is written even when the checks above failed, so the picture can help to find
        // out why.
        if (!strips.empty()) {
            std::string path = strips + "/effect-" + shot.name + ".png";
            std::string error;
            if (!strip.SavePng(path, &error)) {
                std::fprintf(stderr, "effects_strip: %s\n", error.c_str());
                ok = false;
            }
        }
    }
    Container::SetApplication(nullptr);
    return ok ? 0 : 1;
}
