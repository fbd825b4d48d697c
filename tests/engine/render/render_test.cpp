// Offscreen renders of known scenes, checked by their pixels where the camera says things are.
// Every scene is drawn on each kind of device the engine draws with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/screen.h"
#include "engine/platform/sdl_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/render/camera.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/showcase.h"
#include "engine/render/text_mesh.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {

enum class DeviceKind { MemorySoftware, WindowSoftware, WindowGpu };

std::string KindName(const testing::TestParamInfo<DeviceKind>& info) {
    switch (info.param) {
        case DeviceKind::MemorySoftware:
            return "MemorySoftware";
        case DeviceKind::WindowSoftware:
            return "WindowSoftware";
        case DeviceKind::WindowGpu:
            return "WindowGpu";
    }
    return "Unknown";
}

float Luminance(Rgba8 p) {
    return 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b;
}

// Which of the candidates a pixel's hue is closest to, brightness aside (lighting scales it).
size_t NearestHue(Rgba8 pixel, const std::vector<Color>& candidates) {
    auto unit = [](float r, float g, float b) {
        float length = std::sqrt(r * r + g * g + b * b);
        return length > 0 ? Vec3(r / length, g / length, b / length) : Vec3();
    };
    Vec3 p = unit(pixel.r, pixel.g, pixel.b);
    size_t best = 0;
    float bestDot = -2;
    for (size_t i = 0; i < candidates.size(); ++i) {
        float d = Vec3::Dot(p, unit(candidates[i].r, candidates[i].g, candidates[i].b));
        if (d > bestDot) bestDot = d, best = i;
    }
    return best;
}

class RenderTest : public testing::TestWithParam<DeviceKind> {
protected:
    static constexpr Int2 kSize{540, 1170};

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (GetParam() == DeviceKind::MemorySoftware) {
            _memory = SdlRenderDevice::CreateOffscreen(kSize.x, kSize.y);
            ASSERT_NE(_memory, nullptr);
            Screen::Set(kSize.x, kSize.y);
            _device = _memory.get();
            return;
        }
        SdlBackendOptions options;
        options.size = kSize;
        options.fitToDisplay = false;
        options.software = GetParam() == DeviceKind::WindowSoftware;
        options.gpu = GetParam() == DeviceKind::WindowGpu;  // on a software GL too: it is the GL path
        std::string error;
        _window = SdlBackend::Create(options, &error);
        ASSERT_NE(_window, nullptr) << error;
        if (_window->Offscreen()) GTEST_SKIP() << "SDL's offscreen driver cannot open a window here";
        if (GetParam() == DeviceKind::WindowGpu && _window->Device().IsSoftware())
            GTEST_SKIP() << "no GPU renderer here (SDL chose " << _window->Device().Name() << ")";
        ASSERT_EQ(_window->Device().OutputSize(), kSize);
        _device = &_window->Device();
    }

    PixelImage Capture() { return Capture(_scene); }
    PixelImage Capture(Scene& scene) {
        RenderPipeline pipeline(*_device);
        PixelImage image = pipeline.Capture(scene);
        _device->Present();
        EXPECT_EQ(image.Width(), kSize.x);
        return image;
    }
    Vec2 ScreenOf(Vec3 world) const {
        Vec3 p = Camera::Main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    std::unique_ptr<SdlRenderDevice> _memory;
    std::unique_ptr<SdlBackend> _window;
    RenderDevice* _device = nullptr;
    Scene _scene;
};

// A 4x4 board seen as the game sees it: two blocks with blank tops, a numbered one, empty cells.
TEST_P(RenderTest, TheCameraPutsBlocksNumbersAndShadowsWhereTheyStand) {
    const Int2 board{4, 4};
    showcase::CreateCamera(board);
    GameObject& platform = showcase::CreatePlatform(board);
    auto place = [&](int value, Int2 cell, bool blank) {
        showcase::Block& block = showcase::CreateBlock(value, &platform.GetTransform());
        block.GetTransform().SetLocalPosition(showcase::CellPosition(board, cell));
        if (blank) block.Label().SetText("");
        return &block;
    };
    const Int2 redCell{1, 2}, greenCell{3, 3}, numberedCell{2, 1};
    showcase::Block* red = place(5, redCell, true);
    place(2, greenCell, true);
    showcase::Block* numbered = place(7, numberedCell, false);
    const float top = showcase::kBlockHeight;
    auto cellTop = [&](Int2 cell, float dx = 0, float dz = 0) {
        return showcase::CellPosition(board, cell) + Vec3(dx, top, dz);
    };

    PixelImage shot = Capture();
    const std::vector<Color> hues = {showcase::BlockColor(5), showcase::BlockColor(2),
                                     showcase::BlockColor(7), showcase::kFloorColor};
    EXPECT_EQ(NearestHue(shot.AtScreen(ScreenOf(cellTop(redCell))), hues), 0u)
        << "the red block's centre is red";
    EXPECT_EQ(NearestHue(shot.AtScreen(ScreenOf(cellTop(greenCell))), hues), 1u)
        << "the green block's centre";
    for (Int2 empty : {Int2{0, 0}, Int2{3, 1}, Int2{0, 3}}) {
        Vec2 p = ScreenOf(showcase::CellPosition(board, empty));
        EXPECT_EQ(NearestHue(shot.AtScreen(p), hues), 3u)
            << "an empty cell shows the floor at " << empty.x << "," << empty.y;
    }
    Rgba8 sky = shot.AtScreen({270, 1160});
    EXPECT_LT(Luminance(sky), 80) << "the dark background above the board";
    EXPECT_GT(sky.b, sky.r);

    // The number: white ink on the numbered block's top, none on a blank top of the same size.
    auto whiteAround = [&](Vec3 centre) {
        Vec2 lo = ScreenOf(centre + Vec3(-0.3f, 0, -0.3f)), hi = ScreenOf(centre + Vec3(0.3f, 0, 0.3f));
        int count = 0;
        for (int y = int(lo.y); y <= int(hi.y); ++y)
            for (int x = int(lo.x); x <= int(hi.x); ++x) {
                Rgba8 p = shot.AtScreen({float(x) + 0.5f, float(y) + 0.5f});
                count += std::min({p.r, p.g, p.b}) > 235;
            }
        return count;
    };
    EXPECT_GT(whiteAround(cellTop(numberedCell)), 120) << "\"7\" is drawn on its block";
    EXPECT_EQ(whiteAround(cellTop(redCell)), 0) << "a blank top has no ink";
    EXPECT_GT(numbered->Label().RasterSize(), 20) << "rasterised near its size on screen";

    // Lighting from above: the top face is brighter than the front face below it.
    Rgba8 topFace = shot.AtScreen(ScreenOf(cellTop(redCell, 0.22f, 0.2f)));
    Rgba8 frontFace = shot.AtScreen(
        ScreenOf(showcase::CellPosition(board, redCell) + Vec3(0, 0.42f, -showcase::kBlockWidth / 2)));
    EXPECT_EQ(NearestHue(frontFace, hues), 0u) << "the front face is the block's";
    EXPECT_GT(Luminance(topFace), Luminance(frontFace) + 15);

    // The contact shadow darkens the floor beside the block.
    Vec2 beside = ScreenOf(showcase::CellPosition(board, redCell) + Vec3(0.5f, 0, 0));
    float shaded = Luminance(shot.AtScreen(beside));
    red->GetGameObject().GetComponent<ContactShadow>()->SetOpacity(0);
    PixelImage unshaded = Capture();
    EXPECT_GT(Luminance(unshaded.AtScreen(beside)), shaded + 4);
}

// A flat, unlit picture facing the camera: two colours side by side, tiled and shifted, and
// quads that overlap.
TEST_P(RenderTest, TexturesTileAndNearerThingsDrawOverFartherOnes) {
    Camera& camera = _scene.CreateObject("Camera").AddComponent<Camera>();
    camera.GetTransform().SetPosition({0, 0, -10});
    camera.SetFieldOfView(60);

    PixelImage halves(2, 1);  // the smallest texture there is to tile, and the easiest to sample wrong
    halves.At(0, 0) = {255, 0, 0, 255};
    halves.At(1, 0) = {0, 0, 255, 255};
    auto material = MakeMaterial(Color::White());
    material->lit = false;
    material->mainTexture = std::make_shared<Texture>(halves, false);
    GameObject& wall = _scene.CreateObject("Wall");
    auto& wallRenderer = wall.AddComponent<MeshRenderer>(MakeQuad({4, 2}), material);
    wall.GetTransform().SetPosition({0, 2, 0});

    struct Case {
        Vec2 scale, offset;
        const char* colours;  // at x = -1.5, -0.5, 0.5, 1.5: r(ed) or b(lue)
    };
    const Case cases[] = {{{1, 1}, {0, 0}, "rrbb"},
                          {{2, 1}, {0, 0}, "rbrb"},
                          {{2, 1}, {0.5f, 0}, "brbr"},
                          {{0.5f, 1}, {0, 0}, "rrrr"}};
    for (const Case& c : cases) {
        Material& m = wallRenderer.GetMaterial();
        m.mainTextureScale = c.scale;
        m.mainTextureOffset = c.offset;
        PixelImage shot = Capture();
        std::string seen;
        for (float x : {-1.5f, -0.5f, 0.5f, 1.5f}) {
            Rgba8 p = shot.AtScreen(ScreenOf({x, 2, 0}));
            seen += p.r > 200 && p.b < 60 ? 'r' : p.b > 200 && p.r < 60 ? 'b' : '?';
        }
        EXPECT_EQ(seen, c.colours) << "scale " << c.scale.x << ", offset " << c.offset.x;
    }

    // Two squares in front of each other, the nearer one added first: it still covers the other.
    auto square = [&](Color colour, float z) -> MeshRenderer& {
        auto flat = MakeMaterial(colour);
        flat->lit = false;
        GameObject& object = _scene.CreateObject("Square");
        object.GetTransform().SetPosition({0, -2, z});
        return object.AddComponent<MeshRenderer>(MakeQuad({1.5f, 1.5f}), flat);
    };
    square(Color::FromRgb(0x00FF00), -2);
    MeshRenderer& far = square(Color::FromRgb(0xFFFF00), 2);
    Vec2 centre = ScreenOf({0, -2, 0});
    Rgba8 front = Capture().AtScreen(centre);
    EXPECT_TRUE(front.g > 200 && front.r < 60) << "green, the nearer square";
    far.SetSortingOrder(1);  // a higher sorting order draws later, whatever the depth
    Rgba8 ordered = Capture().AtScreen(centre);
    EXPECT_TRUE(ordered.g > 200 && ordered.r > 200) << "yellow";
}

// On an even board the floor's middle is the gap between two columns of tiles, at x = 0. Across
// the middle of each row of tiles the few pixels either side of it show that gap alone, so they
// match; a crack between the pieces the floor is drawn in shows as a line of another colour.
TEST_P(RenderTest, AnEvenBoardsFloorHasNoSeamDownTheMiddle) {
    for (Int2 board : {Int2{4, 5}, Int2{4, 4}, Int2{6, 6}}) {
        Scene scene;
        showcase::CreateCamera(board);
        showcase::CreatePlatform(board);
        PixelImage shot = Capture(scene);
        int worst = 0;
        float worstZ = 0;
        for (int row = 0; row < board.y; ++row) {
            float z = showcase::CellPosition(board, {0, row}).z;
            Vec2 near = ScreenOf({0, 0, z - 0.25f}), far = ScreenOf({0, 0, z + 0.25f});
            for (int y = int(near.y); y <= int(far.y); ++y) {
                int lo = 255, hi = 0;
                for (int dx = -2; dx <= 1; ++dx) {
                    int level = int(
                        Luminance(shot.AtScreen({std::floor(near.x) + float(dx) + 0.5f, float(y) + 0.5f})));
                    lo = std::min(lo, level), hi = std::max(hi, level);
                }
                if (hi - lo > worst) worst = hi - lo, worstZ = z;
            }
        }
        EXPECT_LE(worst, 3) << board.x << "x" << board.y << ": the middle columns differ by " << worst
                            << " levels in the row of tiles at z = " << worstZ;
    }
}

TEST(TextureTest, NewPixelsReachTheDeviceEvenAfterSeveralChangesOfSize) {
    auto device = SdlRenderDevice::CreateOffscreen(8, 8);
    ASSERT_NE(device, nullptr);
    auto shown = [&](Texture& texture) {
        device->Clear(Color::Black());
        device->DrawRect(Rect(0, 0, 8, 8), texture.Handle(*device), Rect(0, 0, 1, 1), {255, 255, 255, 255},
                         BlendMode::Opaque);
        return device->ReadPixels().At(4, 4);
    };
    Texture texture(PixelImage(16, 16, {255, 0, 0, 255}), false);
    EXPECT_EQ(shown(texture), Rgba8(255, 0, 0, 255));
    texture.SetImage(PixelImage(32, 32, {0, 255, 0, 255}));
    texture.SetImage(
        PixelImage(32, 32, {0, 0, 255, 255}));  // same size as the last change, not as the device's
    EXPECT_EQ(shown(texture), Rgba8(0, 0, 255, 255));
    texture.SetImage(PixelImage(32, 32, {255, 255, 0, 255}));
    EXPECT_EQ(shown(texture), Rgba8(255, 255, 0, 255));
}

// Objects kept across scene loads live in a scene of their own and are seen through the camera of
// whichever scene is drawn.
TEST_P(RenderTest, ASharedSceneIsDrawnThroughTheRenderedScenesCamera) {
    const Int2 board{4, 4};
    showcase::CreateCamera(board);
    showcase::CreatePlatform(board);
    const Int2 cell{1, 1};
    const Vec3 top = showcase::CellPosition(board, cell) + Vec3(0, showcase::kBlockHeight, 0);
    const std::vector<Color> hues = {showcase::BlockColor(5), showcase::kFloorColor};
    const Vec2 pixel = ScreenOf(top);

    Scene kept;  // the newest scene: what is created now belongs to it
    showcase::CreateBlock(5, nullptr).GetTransform().SetPosition(showcase::CellPosition(board, cell));

    RenderPipeline pipeline(*_device);
    PixelImage alone = pipeline.Capture(_scene);
    _device->Present();
    EXPECT_EQ(NearestHue(alone.AtScreen(pixel), hues), 1u) << "another scene's block drawn";

    pipeline.SetSharedScene(&kept);
    PixelImage shared = pipeline.Capture(_scene);
    _device->Present();
    EXPECT_EQ(NearestHue(shared.AtScreen(pixel), hues), 0u) << "the shared scene's block is missing";
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderTest,
                         testing::Values(DeviceKind::MemorySoftware, DeviceKind::WindowSoftware,
                                         DeviceKind::WindowGpu),
                         KindName);

}  // namespace
}  // namespace cascade
