// The level HUD and the maze progress bar over a board, made by the game's UI factory from its
// templates. A script plays a few levels on the bar (one restart of the game in between, so the
// trail behind the marker shows) and checks the caption, the marker and the badge.
// --screenshot FILE.png writes the ordinary caption, --boss-screenshot FILE.png the boss level's;
// --size WxH picks the screen (540x1170 by default).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/app/frame_loop.h"
#include "engine/di/container.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/showcase.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/storage/memory_store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_renderer.h"
#include "game/levels/level_group.h"
#include "game/levels/level_provider.h"
#include "game/levels/levels_config.h"
#include "game/levels/settings.h"
#include "game/levels/ui_config.h"
#include "game/ui/level_ui.h"
#include "game/ui/progress_bar.h"
#include "game/ui/progress_bar_special_icon.h"
#include "game/ui/ui_factory.h"
#include "game/ui/ui_templates.h"

using namespace cascade;

namespace {

// Parses the options, makes one offscreen device and plays the interface twice on a shared
// MemoryStore. Each pass builds a Run, which wires scene, frame loop, container, services and
// factory together and keeps pointers to the bar and the HUD. The first Run is destroyed before
// the second is built, so the bar's earlier progress can reach the second only through the store.
// Checks and screenshot results gather in one flag: exit code 0 means all passed, 1 that something
// failed, 2 a bad size or no device.
constexpr Int2 kBoard{4, 5};

// Builds a new palette on each call, so each Run gives its Settings one of its own.
std::shared_ptr<Palette> DefaultPalette() {
    auto palette = std::make_shared<Palette>();
    palette->name = "Default";
    palette->environment = std::make_shared<EnvironmentColors>();
    palette->environment->platformColor = Color::FromRgb(0x3B4A6B);
    palette->environment->floorColor = Color::FromRgb(0x2E3A55);
    palette->block = std::make_shared<BlockColors>();
    for (uint32_t rgb :
         {0x8BD3E6u, 0x9BE3B0u, 0xFFE08Au, 0xFFB07Cu, 0xFF8A8Au, 0xE5A0F0u, 0xA7A6FFu, 0x6FD5C4u})
        palette->block->materials.push_back(Color::FromRgb(rgb));
    return palette;
}

// The hash doubles as the name, so levels stay distinct only while their hashes do: main uses 1 to
// 6 for ordinary levels and 101 and 102 for special ones. bossValue counts only for a boss, where
// it becomes the value of a third entity placed at {-1, -1}, outside the board. MakeLevel(102,
// LevelType::Boss, 9) gives "L102" with that entity worth 9.
LevelPtr MakeLevel(int32_t hash, LevelType type, int32_t bossValue = 0) {
    auto level = std::make_shared<Level>();
    level->name = "L" + std::to_string(hash);
    level->SetHashCode(hash);
    level->SetLevelType(type);
    level->SetSize(kBoard);
    level->useInRandom = true;
    level->entities = {{EntityTypes::Block, {0, 0}, 1}, {EntityTypes::Block, {3, 4}, 1}};
    level->minValue = level->maxValue = 1;
    if (type == LevelType::Boss) level->entities.push_back({EntityTypes::Boss, {-1, -1}, bossValue});
    return level;
}

void BuildBoard() {
    showcase::CreateCamera(kBoard);
    Transform& platform = showcase::CreatePlatform(kBoard).GetTransform();
    // values and cells run in parallel and the loop takes its length from values, so a block added
    // to one needs its partner in the other. Cells stay within 0..3 across and 0..4 up to fit
    // kBoard.
    const int values[] = {1, 2, 3, 1, 4, 2, 5};
    const Int2 cells[] = {{0, 0}, {2, 0}, {1, 1}, {3, 2}, {0, 3}, {2, 3}, {3, 4}};
    for (size_t i = 0; i < std::size(values); ++i) {
        showcase::Block& b = showcase::CreateBlock(values[i], &platform);
        b.GetTransform().SetLocalPosition(showcase::CellPosition(kBoard, cells[i]));
    }
}

/// One run of the game's interface on a store: the services, the factory, the HUD and the bar.
struct Run {
    Run(HeadlessBackend& backend, KeyValueStore& store, SdlRenderDevice& device, const LevelsConfig& config,
        const UIConfig& uiConfig)
        : loop(backend, scene), pipeline(device), container("scene 'Game'", nullptr, &scene) {
        UIRenderer::Attach(pipeline, scene);
        // The callback keeps this, so a Run has to stay where it was constructed; main holds each
        // one as a local.
        loop.SetRenderer([this] { pipeline.Render(scene); });
        settings =
            std::make_unique<Settings>(DefaultPalette(), nullptr, GameMode::Default, Features::Full, true);
        provider = std::make_unique<LevelProvider>(config, *settings, store);
        container.BindInstance<KeyValueStore>(store);
        container.BindInstance(*settings);
        container.BindInstance(*provider);
        factory = std::make_unique<UIFactory>(container, uiConfig);
        // The interface is named because the deduced type would be UIFactory, and code asking for
        // IUIFactory would not find it under that. It is bound before Start, like the services
        // above.
        container.BindInstance<IUIFactory>(*factory);
        container.Start();
        BuildBoard();
        factory->SpawnRoot();
        // The pointer casts give null when the factory's object is of another class. main uses
        // both without a test, so the configured templates must build a ProgressBar and a LevelUI.
        bar = dynamic_cast<ProgressBar*>(&factory->GetProgressBar());
        hud = dynamic_cast<LevelUI*>(&factory->GetLevelUI());
    }

    // Members are built in this order and destroyed in reverse. The scene comes first because the
    // loop and the container take it in the constructor's initialiser list, and so it also
    // outlives them.
    Scene scene;
    FrameLoop loop;
    RenderPipeline pipeline;
    Container container;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<LevelProvider> provider;
    std::unique_ptr<UIFactory> factory;
    // Neither pointer owns its object; both come from the factory and are good only while this Run
    // lives.
    ProgressBar* bar = nullptr;
    LevelUI* hud = nullptr;
};

// An empty path counts as success, so a run without screenshot options can still pass. The picture
// is whatever the device holds now, so call it right after the frame that is wanted.
bool Save(SdlRenderDevice& device, const std::string& path) {
    if (path.empty()) return true;
    std::string error;
    if (!device.ReadPixels().SavePng(path, &error)) {
        std::fprintf(stderr, "ui_hud: %s\n", error.c_str());
        return false;
    }
    std::printf("screenshot written to %s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string screenshot, bossScreenshot;
    int width = 540, height = 1170;
    // An option that needs a value matches only when another argument follows. Anything unmatched
    // is passed over without a message, which is also how --headless is accepted.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--boss-screenshot") == 0 && i + 1 < argc) {
            bossScreenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            // Both numbers must be read and be positive: "540x" yields one number and "0x10" a
            // zero width, and both are refused. i has already moved on, so the message shows the
            // value and not the option.
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
                std::fprintf(stderr, "ui_hud: --size wants WxH, got %s\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "ui_hud [--headless] [--size WxH] [--screenshot FILE.png] [--boss-screenshot FILE.png]\n");
            return 0;
        }
    }
    HeadlessBackend backend(width, height);
    std::string error;
    auto device = SdlRenderDevice::CreateOffscreen(width, height, &error);
    if (!device) {
        std::fprintf(stderr, "ui_hud: cannot draw offscreen: %s\n", error.c_str());
        return 2;
    }
    UIConfig uiConfig;
    uiConfig.root = ui_paths::Root;
    uiConfig.levelUI = ui_paths::LevelHud;
    uiConfig.progressBar = ui_paths::ProgressBar;
    ui_templates::Register();

    LevelsConfig config;
    LevelGroup ordinary, special;
    for (int i = 1; i <= 6; ++i) ordinary.levels.push_back(MakeLevel(i, LevelType::Default));
    LevelPtr magnet = MakeLevel(101, LevelType::Magnet), boss = MakeLevel(102, LevelType::Boss, 9);
    special.levels = {magnet, boss};
    config.SetStoredDefaultLevels({ordinary});
    config.SetStoredSpecialLevels({special});
    config.specialLevelIn = {4, 4};
    // Declared outside both blocks so that it outlives each Run and carries what the first one
    // saved into the second.
    MemoryStore store;

    // Updated with &=, which does not short-circuit, so after a failed check the later steps and
    // screenshots still run.
    bool ok = true;
    {
        // A first run: three levels along the way to a magnet level.
        Run first(backend, store, *device, config, uiConfig);
        // The target is set at 4 but only three steps follow, so this run ends with the magnet
        // level still ahead.
        first.bar->SetTarget(*magnet, 4);
        for (int i = 0; i < 3; ++i) {
            first.loop.RunFor(0.5);
            first.provider->MoveNext();
            first.bar->Next();
        }
        first.loop.RunFor(0.5);
    }
    {
        // The game starts again: the bar goes on from the stored point behind its trail.
        Run run(backend, store, *device, config, uiConfig);
        // Set before UpdateText, since the caption is expected to show this count: the check below
        // wants " 12", leading space included, and not the 4 the level is numbered with.
        run.provider->SetLevelsPlayed(12);
        run.provider->SetSpecialLevelsPlayed(1);
        run.bar->SetTarget(*magnet, 3);
        run.hud->UpdateText(*MakeLevel(4, LevelType::Default));
        for (int i = 0; i < 2; ++i) {
            run.loop.RunFor(0.5);
            run.bar->Next();
        }
        run.loop.RunFor(0.8);
        ok &= run.hud->levelText->GetText() == " 12";
        ok &= run.bar->TargetNode() >= 2 && run.bar->Nodes().size() > 16;
        std::printf("caption \"%s\", marker on (%d, %d), %zu segments\n",
                    run.hud->levelText->GetText().c_str(),
                    run.bar->Points()[size_t(run.bar->TargetNode())].Position.x,
                    run.bar->Points()[size_t(run.bar->TargetNode())].Position.y, run.bar->Nodes().size());
        ok &= Save(*device, screenshot);

        // The boss level is next: the badge grows a crown and shows the boss's target.
        run.bar->Next();
        run.loop.RunFor(0.5);
        run.bar->SetTarget(*boss, 2);
        run.provider->SetSpecialLevelsPlayed(2);
        run.hud->UpdateText(*boss);
        run.loop.RunFor(0.8);
        ok &= run.hud->levelText->GetText() == LevelUI::BossCaption;
        // The 9 is the bossValue given to MakeLevel for level 102, so this checks that the value
        // reaches the badge from the level's entity list.
        ok &= run.bar->icon->text->GetText() == "9";
        ok &= Save(*device, bossScreenshot);
    }
    return ok ? 0 : 1;
}
