#include "engine/ui/ui_renderer.h"

#include <memory>

#include "engine/platform/sdl_render_device.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/mask.h"
#include "engine/ui/sprite.h"
#include "ui_fixture.h"

namespace cascade {
namespace {

constexpr Color kBackground{0, 0, 0, 1};
const Rgba8 kRed{255, 0, 0, 255};

/// The fixture's 400 x 800 screen drawn offscreen by the software renderer.
class UiRendererTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        device = SdlRenderDevice::CreateOffscreen(400, 800, &error);
        ASSERT_TRUE(device) << error;
    }

    PixelImage Draw() {
        device->Clear(kBackground);
        renderer.Draw(scene, *device);
        return device->ReadPixels();
    }

    /// Pixels of exactly this colour inside a screen rectangle (origin bottom left).
    static int Count(const PixelImage& frame, Rect area, Rgba8 color) {
        int n = 0;
        for (int y = int(area.y); y < int(area.y + area.height); ++y)
            for (int x = int(area.x); x < int(area.x + area.width); ++x)
                if (frame.AtScreen({float(x) + 0.5f, float(y) + 0.5f}) == color) ++n;
        return n;
    }

    std::unique_ptr<SdlRenderDevice> device;
    UIRenderer renderer;
};

TEST_F(UiRendererTest, AFilledImageDrawsItsShareOfPixels) {
    using FM = Image::FillMethod;
    const Rect area{100, 200, 200, 200};
    Image& image = AddImage("fill", area.Min(), area.Size());
    image.SetColor(Color(1, 0, 0, 1));
    image.SetType(Image::Type::Filled);
    struct Case {
        const char* name;
        FM method;
        int origin;
        float amount;
        Rect filled;  ///< where the red must be; empty for a radial fill
    } cases[] = {
        {"nothing", FM::Horizontal, 0, 0, {100, 200, 0, 0}},
        {"horizontal 30% from the left", FM::Horizontal, 0, 0.3f, {100, 200, 60, 200}},
        {"horizontal 30% from the right", FM::Horizontal, 1, 0.3f, {240, 200, 60, 200}},
        {"vertical 75% from the bottom", FM::Vertical, 0, 0.75f, {100, 200, 200, 150}},
        {"radial 360 a quarter", FM::Radial360, 0, 0.25f, {}},
        {"radial 360 three quarters", FM::Radial360, 2, 0.75f, {}},
        {"full", FM::Vertical, 1, 1, {100, 200, 200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillAmount(c.amount);
        PixelImage frame = Draw();
        int red = Count(frame, area, kRed);
        // Edges of the fill may be blended over a row or column of pixels.
        EXPECT_NEAR(red, c.amount * area.width * area.height, area.width * 1.5f);
        EXPECT_EQ(Count(frame, {0, 0, 400, 800}, kRed), red) << "nothing drawn outside the image";
        if (c.filled.width > 0) {
            Rect inner{c.filled.x + 1, c.filled.y + 1, c.filled.width - 2, c.filled.height - 2};
            EXPECT_EQ(Count(frame, inner, kRed), int(inner.width * inner.height))
                << "the fill is on its origin's side";
        }
    }
}

TEST_F(UiRendererTest, TheInterfaceIsDrawnOverTheWorldByThePipeline) {
    GameObject& cameraObject = scene.CreateObject("Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.SetBackground(Color(0, 0, 1, 1), Color(0, 0, 1, 1));
    RenderPipeline pipeline(*device);
    Image& panel = AddImage("panel", {50, 50}, {100, 100});
    panel.SetColor(Color(1, 0, 0, 1));

    PixelImage world = pipeline.Capture(scene);
    EXPECT_EQ(world.AtScreen({100, 100}), (Rgba8{0, 0, 255, 255})) << "not attached yet: the world alone";
    RenderPipeline::OverlayId id = UIRenderer::Attach(pipeline, scene);
    PixelImage frame = pipeline.Capture(scene);
    EXPECT_EQ(Count(frame, {50, 50, 100, 100}, kRed), 100 * 100);
    EXPECT_EQ(frame.AtScreen({300, 300}), (Rgba8{0, 0, 255, 255})) << "the world shows around the panel";
    pipeline.RemoveOverlay(id);
    EXPECT_EQ(pipeline.Capture(scene).AtScreen({100, 100}), (Rgba8{0, 0, 255, 255}));
}

TEST_F(UiRendererTest, MaskedChildrenAreDrawnOnlyInsideTheMask) {
    Image& window = AddImage("window", {100, 100}, {100, 100});
    window.GetGameObject().AddComponent<Mask>().SetShowMaskGraphic(false);
    Image& content = AddImage("content", {-100, -100}, {300, 300}, &window.GetTransform());
    content.SetColor(Color(1, 0, 0, 1));
    PixelImage frame = Draw();
    EXPECT_EQ(Count(frame, {100, 100, 100, 100}, kRed), 100 * 100);
    EXPECT_EQ(Count(frame, {0, 0, 400, 800}, kRed), 100 * 100);
}

TEST_F(UiRendererTest, ATextureShrunkOnScreenIsDrawnFromASmallerCopy) {
    // One-texel black and white checks: sampled without filtering at a quarter of their size
    // they would come out as pure black and white pixels; the halved copies average them.
    PixelImage checks(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            checks.At(x, y) = (x + y) % 2 ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 255};
    auto texture = std::make_shared<Texture>(checks, false, "checks");
    Image& image = AddImage("checks", {100, 100}, {32, 32});
    image.SetSprite(Sprite::FromTexture(texture, "checks"));
    PixelImage frame = Draw();
    EXPECT_EQ(renderer.LastStats().downsampled, 1);
    for (int y = 104; y < 128; y += 5)
        for (int x = 104; x < 128; x += 5) {
            Rgba8 p = frame.AtScreen({float(x) + 0.5f, float(y) + 0.5f});
            EXPECT_NEAR(p.r, 128, 8) << x << "," << y;
        }
    image.GetRectTransform().SetSizeDelta({128, 128});
    Draw();
    EXPECT_EQ(renderer.LastStats().downsampled, 0) << "at its own size the texture is drawn as it is";
}

}  // namespace
}  // namespace cascade
