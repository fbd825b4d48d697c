/*
 * Draws small canvases offscreen and judges the renderer by the pixels that come back, either
 * counted by exact colour or sampled at chosen points. Most tests build images through the
 * fixture, call Draw and then read the frame, sometimes with the counters the renderer kept for
 * that draw. The overlay test goes through a render pipeline instead, since it needs a world
 * behind the interface. The last test draws one canvas twice on the same device, first directly
 * and then through a forwarding device that refuses rectangles, and compares the two pictures.
 */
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

// Opaque black, which the last test also uses to recognise pixels where nothing was drawn; a test
// that changes it must change that comparison too.
constexpr Color kBackground{0, 0, 0, 1};
const Rgba8 kRed{255, 0, 0, 255};

/// The fixture's 400 x 800 screen drawn offscreen by the software renderer.
class UiRendererTest : public UiTest {
protected:
    // The base set-up comes first because it makes the canvas the tests add images to. A fatal
    // failure here makes GoogleTest skip the test body, so the tests use the device without
    // checking it.
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        device = SdlRenderDevice::CreateOffscreen(400, 800, &error);
        ASSERT_TRUE(device) << error;
    }

    // One test may draw many times on the same device, so the clear is what keeps red from an
    // earlier case out of the next count.
    PixelImage Draw() {
        device->Clear(kBackground);
        renderer.Draw(scene, *device);
        return device->ReadPixels();
    }

    /// Pixels of exactly this colour inside a screen rectangle (origin bottom left).
    static int Count(const PixelImage& frame, Rect area, Rgba8 color) {
        int n = 0;
        // The bounds are half-open: {100, 200, 60, 200} visits x 100 to 159 and y 200 to 399,
        // which is 12000 pixels. Adding 0.5 asks for each pixel at its centre, away from the
        // border with its neighbour.
        for (int y = int(area.y); y < int(area.y + area.height); ++y)
            for (int x = int(area.x); x < int(area.x + area.width); ++x)
                if (frame.AtScreen({float(x) + 0.5f, float(y) + 0.5f}) == color) ++n;
        return n;
    }

    // Declared before the renderer so that it is destroyed after it, members being destroyed in
    // reverse order.
    std::unique_ptr<SdlRenderDevice> device;
    UIRenderer renderer;
};

TEST_F(UiRendererTest, AFilledImageDrawsItsShareOfPixels) {
    using FM = Image::FillMethod;
    // Every expected rectangle in the table is derived from this one: 30% of the width is 60, so a
    // fill from the right starts at 100 + 200 - 60 = 240.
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
        // For 30% the expected count is 0.3 * 200 * 200 = 12000, give or take 300, which is one
        // and a half columns of 200 pixels. A blended edge pixel is not exactly red and so is not
        // counted.
        int red = Count(frame, area, kRed);
        // Edges of the fill may be blended over a row or column of pixels.
        EXPECT_NEAR(red, c.amount * area.width * area.height, area.width * 1.5f);
        EXPECT_EQ(Count(frame, {0, 0, 400, 800}, kRed), red) << "nothing drawn outside the image";
        if (c.filled.width > 0) {
            // One pixel is taken off each side to leave blended edges out, and everything within
            // must be pure red. For 30% from the left that is {101, 201, 58, 198}, or 11484
            // pixels. The empty fill has no width and is judged by the count alone.
            Rect inner{c.filled.x + 1, c.filled.y + 1, c.filled.width - 2, c.filled.height - 2};
            EXPECT_EQ(Count(frame, inner, kRed), int(inner.width * inner.height))
                << "the fill is on its origin's side";
        }
    }
}

TEST_F(UiRendererTest, TheInterfaceIsDrawnOverTheWorldByThePipeline) {
    GameObject& cameraObject = scene.CreateObject("Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    // Both background colours are the same blue, so a world pixel has one expected value wherever
    // it is sampled.
    camera.SetBackground(Color(0, 0, 1, 1), Color(0, 0, 1, 1));
    RenderPipeline pipeline(*device);
    Image& panel = AddImage("panel", {50, 50}, {100, 100});
    panel.SetColor(Color(1, 0, 0, 1));

    // The sampled point (100, 100) lies inside the panel, which covers 50 to 150 both ways, so
    // blue there shows that the panel was not drawn.
    PixelImage world = pipeline.Capture(scene);
    EXPECT_EQ(world.AtScreen({100, 100}), (Rgba8{0, 0, 255, 255})) << "not attached yet: the world alone";
    RenderPipeline::OverlayId id = UIRenderer::Attach(pipeline, scene);
    PixelImage frame = pipeline.Capture(scene);
    EXPECT_EQ(Count(frame, {50, 50, 100, 100}, kRed), 100 * 100);
    EXPECT_EQ(frame.AtScreen({300, 300}), (Rgba8{0, 0, 255, 255})) << "the world shows around the panel";
    // The id from Attach is what takes the overlay off again; the same point inside the panel must
    // then return to blue.
    pipeline.RemoveOverlay(id);
    EXPECT_EQ(pipeline.Capture(scene).AtScreen({100, 100}), (Rgba8{0, 0, 255, 255}));
}

TEST_F(UiRendererTest, MaskedChildrenAreDrawnOnlyInsideTheMask) {
    Image& window = AddImage("window", {100, 100}, {100, 100});
    window.GetGameObject().AddComponent<Mask>().SetShowMaskGraphic(false);
    // The offset is from the window's corner at (100, 100), so the content covers the screen from
    // (0, 0) to (300, 300), nine times the area of the window.
    Image& content = AddImage("content", {-100, -100}, {300, 300}, &window.GetTransform());
    content.SetColor(Color(1, 0, 0, 1));
    PixelImage frame = Draw();
    EXPECT_EQ(Count(frame, {100, 100, 100, 100}, kRed), 100 * 100);
    // The whole screen holds no more red than the window does, so nothing of the content leaked
    // out on any side.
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
    // The samples run from 104 to 124, at least four pixels inside the image's edges. The odd step
    // of 5 alternates between even and odd x + y, so neither colour of check could be hit alone.
    for (int y = 104; y < 128; y += 5)
        for (int x = 104; x < 128; x += 5) {
            // The mean of 0 and 255 is 127.5, so a value from 120 to 136 passes while a pure black
            // or white pixel fails.
            Rgba8 p = frame.AtScreen({float(x) + 0.5f, float(y) + 0.5f});
            EXPECT_NEAR(p.r, 128, 8) << x << "," << y;
        }
    // At 128 pixels there is one texel to a pixel, so no smaller copy is needed. The counter reads
    // 0 again because it describes the latest draw only.
    image.GetRectTransform().SetSizeDelta({128, 128});
    Draw();
    EXPECT_EQ(renderer.LastStats().downsampled, 0) << "at its own size the texture is drawn as it is";
}

/// The software renderer told to draw everything as triangles.
class TrianglesOnly final : public RenderDevice {
public:
    // Only a reference is kept, so the inner device must outlive this object.
    explicit TrianglesOnly(RenderDevice& inner) : _inner(inner) {}
    std::string Name() const override { return _inner.Name(); }
    bool IsSoftware() const override { return _inner.IsSoftware(); }
    Int2 OutputSize() const override { return _inner.OutputSize(); }
    void Clear(Color color) override { _inner.Clear(color); }
    // Ids pass through unchanged, so a texture the renderer made while drawing directly still
    // means the same texture when it draws through this wrapper.
    TextureId CreateTexture(const PixelImage& image, bool smooth) override {
        return _inner.CreateTexture(image, smooth);
    }
    void UpdateTexture(TextureId texture, const PixelImage& image) override {
        _inner.UpdateTexture(texture, image);
    }
    void DestroyTexture(TextureId texture) override { _inner.DestroyTexture(texture); }
    void DrawGeometry(std::span<const DeviceVertex> vertices, std::span<const int32_t> indices,
                      TextureId texture, BlendMode blend) override {
        _inner.DrawGeometry(vertices, indices, texture, blend);
    }
    // Nothing is forwarded: a rectangle fails the test and leaves a gap in the picture instead of
    // being drawn.
    void DrawRect(const Rect&, TextureId, const Rect&, Rgba8, BlendMode) override {
        ADD_FAILURE() << "a rectangle";
    }
    TextureId CreateTarget(Int2 size) override { return _inner.CreateTarget(size); }
    bool SetTarget(TextureId target) override { return _inner.SetTarget(target); }
    // Answered here rather than by the inner device, so that the renderer has no preference for
    // rectangles to follow.
    bool PrefersFlatShapes() const override { return false; }
    void SetClipRect(const Rect* rect) override { _inner.SetClipRect(rect); }
    PixelImage ReadPixels() override { return _inner.ReadPixels(); }
    void Present() override { _inner.Present(); }

private:
    RenderDevice& _inner;
};

TEST_F(UiRendererTest, RectangleCopiesDrawWhatTheTrianglesDraw) {
    // Scaled as the game's interface is, so sprites are drawn near their own size.
    auto& scaler = canvas->GetGameObject().AddComponent<CanvasScaler>();
    // At 0.4 the 400 x 800 screen is 1000 x 2000 canvas units, so the panel of 750 x 500 units
    // covers 300 x 200 pixels.
    scaler.SetScaleFactor(0.4f);
    canvas->Refresh();
    Image& panel = Widgets::CreatePanel(canvas->GetTransform(), {750, 500}, Color::FromRgb(0x34446B), 100);
    Widgets::Place(panel.GetRectTransform(), {0, 0}, {500, 1000}, {750, 500});
    Image& bar = AddImage("bar", {200, 100}, {600, 100}, &panel.GetTransform());
    bar.SetSprite(Sprites::RoundedRect(50));
    bar.SetType(Image::Type::Sliced);
    bar.SetColor(Color::FromRgb(0xFFB07C));
    Image& fill = AddImage("fill", {200, 250}, {600, 100}, &panel.GetTransform());
    fill.SetSprite(Sprites::RoundedRect(50));
    fill.SetType(Image::Type::Filled);
    fill.SetFillMethod(Image::FillMethod::Horizontal);
    fill.SetFillAmount(0.6f);
    fill.SetColor(Color::FromRgb(0x9BE3B0));
    Widgets::CreateLabel(panel.GetTransform(), "12", 200);
    PixelImage copied = Draw();
    // A sliced image has up to nine pieces, so a count above 9 needs more than one image drawn as
    // rectangles.
    EXPECT_GT(renderer.LastStats().rectangles, 9) << "the sliced panel and its shadow at least";
    TrianglesOnly triangles(*device);
    // The first picture is already held in `copied`, so the device can be cleared and used again.
    triangles.Clear(kBackground);
    renderer.Draw(scene, triangles);
    PixelImage drawn = triangles.ReadPixels();
    // Copies are filtered where triangles take the nearest texel, so edges differ in their
    // shades; everywhere else (a pixel whose neighbours all look like it) the two must agree.
    auto close = [](Rgba8 a, Rgba8 b) {
        // The differences of the three colour channels are added up and alpha is left out: 8 in
        // each channel gives 24 and passes, 9 in one of them fails.
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 24;
    };
    int differing = 0, compared = 0;
    // The outermost row and column on each side are skipped so that all eight neighbours exist.
    for (int y = 1; y < 799; ++y)
        for (int x = 1; x < 399; ++x) {
            Rgba8 here = drawn.At(x, y);
            bool flat = true;
            for (int dy = -1; dy <= 1 && flat; ++dy)
                for (int dx = -1; dx <= 1 && flat; ++dx) flat = close(here, drawn.At(x + dx, y + dy));
            // Untouched background is left out, or the empty part of the screen would swell the
            // count of compared pixels.
            if (!flat || here == Rgba8{0, 0, 0, 255}) continue;
            ++compared;
            if (!close(here, copied.At(x, y))) ++differing;
        }
    // The panel alone has 300 * 200 = 60000 pixels. Requiring more than 37500 keeps the next check
    // from passing because hardly anything was compared.
    EXPECT_GT(compared, 250 * 150);
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace cascade
