/*
 * Checks the step from the object hierarchy to what is drawn: UIScene::Collect lists the graphics
 * in paint order, AppendGraphic turns one entry into clipped geometry, and BuildUIDrawList yields
 * the whole screen. Unlike the meshes of a single image, these vertices are in screen pixels, with
 * parent transforms, canvas scale and masks already applied. Areas and corner positions are
 * compared with numbers worked out by hand. The text tests swap in a rasterizer with block-shaped
 * characters, so their layout does not depend on installed fonts; the last one goes back to the
 * platform font.
 */
#include "engine/ui/ui_scene.h"

#include <cmath>

#include "engine/render/particle_system.h"
#include "engine/ui/mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_particle_renderer.h"
#include "ui_fixture.h"

namespace cascade {
namespace {

using UiDrawListTest = UiTest;

TEST_F(UiDrawListTest, GraphicsAreDrawnParentsFirstThenChildrenInSiblingOrder) {
    Image& panel = AddImage("panel", {0, 0}, {100, 100});
    Image& a = AddImage("a", {0, 0}, {10, 10}, &panel.GetTransform());
    Image& b = AddImage("b", {0, 0}, {10, 10}, &panel.GetTransform());
    Image& after = AddImage("after", {0, 0}, {10, 10});
    UIScene ui = UIScene::Collect(scene);
    std::vector<Graphic*> order;
    for (auto& e : ui.graphics) order.push_back(e.graphic);
    // Depth first: the panel's children come before its next sibling, so a later panel covers an
    // earlier one together with its contents.
    EXPECT_EQ(order, (std::vector<Graphic*>{&panel, &a, &b, &after}));
    b.GetTransform().SetAsFirstSibling();
    a.GetGameObject().SetActive(false);
    // The collected list is a snapshot, so it has to be taken again after the hierarchy changes.
    // An inactive object is left out of it.
    ui = UIScene::Collect(scene);
    order.clear();
    for (auto& e : ui.graphics) order.push_back(e.graphic);
    EXPECT_EQ(order, (std::vector<Graphic*>{&panel, &b, &after}));
}

TEST_F(UiDrawListTest, MasksClipTheirChildrenToTheOverlap) {
    Image& window = AddImage("window", {100, 100}, {100, 100});
    auto& mask = window.GetGameObject().AddComponent<Mask>();
    AddImage("wide", {-50, 25}, {300, 50}, &window.GetTransform());  // 300 wide, 100 survive
    UIDrawList list = BuildUIDrawList(scene);
    // The window covers 100 to 200 on both axes. The child spans 50 to 350 by 125 to 175, of which
    // 100 by 50 lies inside, so the total is 10000 + 5000.
    EXPECT_NEAR(list.Area(), 100 * 100 + 100 * 50, 1e-2);
    mask.SetShowMaskGraphic(false);
    EXPECT_NEAR(BuildUIDrawList(scene).Area(), 100 * 50, 1e-2) << "the mask's own graphic hides";

    // A mask inside a mask clips to both; one turned by 45 degrees cuts a diamond.
    Image& inner = AddImage("inner", {50, 0}, {100, 100}, &window.GetTransform());
    inner.GetGameObject().AddComponent<Mask>().SetShowMaskGraphic(false);
    AddImage("content", {-100, -100}, {400, 400}, &inner.GetTransform());
    UIScene ui = UIScene::Collect(scene);
    // Window, wide, inner and content: a graphic hidden by its mask is still collected, so the
    // content has index 3.
    ASSERT_EQ(ui.graphics.size(), 4u);
    UIDrawList one;
    AppendGraphic(ui, ui.graphics[3], one);
    // The inner mask covers 150 to 250 across and the window ends at 200, so 50 of its 100 units
    // remain. The content is larger than both masks and never sets the limit.
    EXPECT_NEAR(one.Area(), 50 * 100, 1e-2) << "the right half of the outer window";
    inner.GetRectTransform().SetPivot({0.5f, 0.5f});
    inner.GetRectTransform().SetAnchoredPosition({100, 50});  // centred on the window's right edge
    inner.GetTransform().SetLocalEulerAngles({0, 0, 45});
    ui = UIScene::Collect(scene);
    // Emptied first, because AppendGraphic adds to the list it is given and the earlier 5000 would
    // count again.
    one = {};
    AppendGraphic(ui, ui.graphics[3], one);
    // The left half of the diamond (5000) less its tips above and below the window.
    float tip = 50 * std::sqrt(2.0f) - 50;
    EXPECT_NEAR(one.Area(), 5000 - tip * tip, 0.5f);
}

TEST_F(UiDrawListTest, ScreenGeometryIsInPixelsUnderAScaledCanvas) {
    auto& scaler = canvas->GetGameObject().AddComponent<CanvasScaler>();
    scaler.SetScaleFactor(0.25f);
    canvas->Refresh();
    AddImage("square", {400, 400}, {400, 400});
    UIDrawList list = BuildUIDrawList(scene);
    ASSERT_EQ(list.commands.size(), 1u);
    // 400 units at 0.25 are 100 pixels, for the size as well as for the position checked below.
    EXPECT_NEAR(list.Area(), 100 * 100, 1e-2);
    float minX = 1e9f, minY = 1e9f;
    for (auto& v : list.commands[0].vertices) {
        minX = std::min(minX, v.position.x);
        minY = std::min(minY, v.position.y);
    }
    EXPECT_NEAR(minX, 100, 1e-3);
    EXPECT_NEAR(minY, 100, 1e-3);
}

TEST_F(UiDrawListTest, ChildrenFollowTheirParentsRectangleWithoutBeingRead) {
    // A switch-like widget: a child stretched over its parent, then the parent re-pivoted and
    // resized, as a layout does after building. Nothing reads the child before drawing.
    Image& panel = AddImage("panel", {0, 0}, {100, 100});
    RectTransform& fill = Widgets::CreateObject("fill", panel.GetTransform());
    Widgets::Stretch(fill);
    fill.GetGameObject().AddComponent<Image>();
    panel.GetRectTransform().SetPivot({1, 0.5f});
    panel.GetRectTransform().SetSizeDelta({300, 100});
    panel.GetRectTransform().SetAnchoredPosition({350, 200});
    UIDrawList list = BuildUIDrawList(scene);
    ASSERT_EQ(list.commands.size(), 1u);
    // Both plain images share one command, so vertices 0 to 3 belong to the panel and 4 to 7 to
    // the fill.
    ASSERT_EQ(list.commands[0].vertices.size(), 8u);
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (size_t i = 4; i < 8; ++i) {
        lo = {std::min(lo.x, list.commands[0].vertices[i].position.x),
              std::min(lo.y, list.commands[0].vertices[i].position.y)};
        hi = {std::max(hi.x, list.commands[0].vertices[i].position.x),
              std::max(hi.y, list.commands[0].vertices[i].position.y)};
    }
    // With its pivot at the middle of the right edge, at (350, 200), the 300 by 100 panel spans 50
    // to 350 by 150 to 250.
    EXPECT_EQ(Rect::MinMax(lo, hi), Rect(50, 150, 300, 100)) << "the fill covers its parent exactly";
}

TEST_F(UiDrawListTest, InterfaceParticlesAreDrawnInPixelsAtTheirScale) {
    auto& scaler = canvas->GetGameObject().AddComponent<CanvasScaler>();
    scaler.SetScaleFactor(0.5f);  // must not shrink the particles a second time
    canvas->Refresh();
    RectTransform& holder = Widgets::CreateObject("win particles", canvas->GetTransform());
    Widgets::Place(holder, {0, 0}, {200, 400}, {10, 10});  // at (100, 200) on screen
    // The object stays inactive while it is set up, so that the particle system and its renderer
    // first become active with their final settings.
    holder.GetGameObject().SetActive(false);
    auto& ps = holder.GetGameObject().AddComponent<ParticleSystem>();
    ps.Main().playOnAwake = false;
    // Without speed the particles stay on the rim where they were emitted, which the distance
    // check below needs.
    ps.Main().startSpeed = 0;
    ps.Main().startSize = 0.4f;
    ps.Shape().shapeType = ParticleSystem::ShapeType::Circle;
    ps.Shape().radius = 1;
    ps.Shape().radiusThickness = 0;  // on the rim
    ps.Renderer().blend = BlendMode::Additive;
    auto& renderer = holder.GetGameObject().AddComponent<UIParticleRenderer>();
    renderer.SetScale(50);
    holder.GetGameObject().SetActive(true);
    ps.Emit(8);
    UIDrawList list = BuildUIDrawList(scene);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].blend, BlendMode::Additive);
    // A particle is 0.4 * 50 = 20 pixels wide. Applying the canvas scale of 0.5 as well would make
    // it 10 and cut the area to a quarter.
    EXPECT_NEAR(list.Area(), 8 * 20 * 20, 1e-1) << "0.4 units at 50 pixels a unit";
    const auto& v = list.commands[0].vertices;
    for (size_t i = 0; i < v.size(); i += 4) {
        // Four vertices make one particle, and 0 and 2 are opposite corners, so their midpoint is
        // its centre however the quad is turned.
        Vec2 centre = (v[i].position + v[i + 2].position) * 0.5f;
        EXPECT_NEAR(Vec2::Distance(centre, {100, 200}), 50, 1e-2) << "on a circle of one unit";
    }
    // (100, 250) lies on the rim, 50 pixels above the centre, where a particle may be drawn.
    EXPECT_TRUE(EventSystem::RaycastAll(scene, {100, 250}).empty()) << "particles never take touches";
    EXPECT_TRUE(ps.DrawnElsewhere()) << "the world leaves them to the interface";
    // Turning the renderer off hands the particles back to the world, so the interface must no
    // longer draw them either.
    renderer.SetEnabled(false);
    EXPECT_FALSE(ps.DrawnElsewhere());
    EXPECT_TRUE(BuildUIDrawList(scene).commands.empty());
}

/// Lines of text as solid blocks: 10 pixels per character, 12 pixels per line at size 10.
class BlockRasterizer final : public ITextRasterizer {
public:
    // Counts the lines rasterized, which lets the caching test tell a reused texture from a new
    // one.
    int calls = 0;
    RasterizedText RasterizeLine(const std::string& text, const TextStyle& style) override {
        ++calls;
        int px = style.pixelSize;
        // Width counts bytes, so the tests keep to ASCII. At size 10 the height is 10 + 10 / 5 =
        // 12, and at size 20 it is 24.
        return {PixelImage(int(text.size()) * px, px + px / 5, {255, 255, 255, 255}), 0};
    }
    // Has to agree with the height of the picture above, or stacked lines would overlap or drift
    // apart.
    int LineHeight(int px) override { return px + px / 5; }
};

class TextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Text::SetRasterizer(&raster);
    }
    // The rasterizer is set for all Text objects but belongs to this fixture, so it is withdrawn
    // before the fixture is destroyed.
    void TearDown() override { Text::SetRasterizer(nullptr); }
    Text& AddText(const std::string& s, float size, TextAnchor a) {
        RectTransform& rt = Widgets::CreateObject("text", canvas->GetTransform());
        // The pivot is the lower-left corner, so text rectangles are read in a space running from
        // 0 to 200 by 0 to 100.
        Widgets::Place(rt, {0, 0}, {0, 0}, {200, 100}, {0, 0});
        Text& t = rt.GetGameObject().AddComponent<Text>();
        t.SetText(s);
        t.SetFontSize(size);
        t.SetAlignment(a);
        return t;
    }
    BlockRasterizer raster;
};

TEST_F(TextTest, AlignmentPlacesTheBlockInItsRectangle) {
    Text& t = AddText("abcd", 10, TextAnchor::MiddleCenter);
    struct Case {
        TextAnchor anchor;
        Rect expected;
    } cases[] = {
        {TextAnchor::UpperLeft, {0, 88, 40, 12}},
        {TextAnchor::MiddleCenter, {80, 44, 40, 12}},
        {TextAnchor::LowerRight, {160, 0, 40, 12}},
    };
    for (const Case& c : cases) {
        t.SetAlignment(c.anchor);
        // "abcd" is a block of 40 by 12. At the top its lower edge is 100 - 12 = 88; centred it
        // starts at (200 - 40) / 2 = 80 and (100 - 12) / 2 = 44.
        EXPECT_EQ(t.TextRect(), c.expected) << int(c.anchor);
    }
    t.SetText("ab\nabcdef");
    // The longest line sets the width, 6 * 10, and the two lines stack to 2 * 12.
    EXPECT_EQ(t.TextRect().Size(), (Vec2{60, 24}));
}

TEST_F(TextTest, BestFitShrinksLongTextsOnly) {
    Text& t = AddText("1234", 40, TextAnchor::MiddleCenter);
    t.SetBestFit(true);
    EXPECT_EQ(t.EffectiveFontSize(), 40) << "160 wide fits in 200";
    t.SetText("1234567890");  // 400 wide at 40
    EXPECT_LE(t.TextRect().width, 200.5f);
    // Ten characters fill the 200 units at size 20, half the requested 40. The tolerance leaves
    // room for how the search steps through sizes.
    EXPECT_NEAR(t.EffectiveFontSize(), 20, 1);
    t.SetMinFontSize(30);
    // At 30 the line is 300 wide and overflows its rectangle: the minimum wins over fitting.
    EXPECT_EQ(t.EffectiveFontSize(), 30) << "never below the minimum";
}

TEST_F(TextTest, TextIsRasterisedAtItsScreenSizeAndCached) {
    auto& scaler = canvas->GetGameObject().AddComponent<CanvasScaler>();
    scaler.SetScaleFactor(0.5f);
    canvas->Refresh();
    Text& t = AddText("hi", 40, TextAnchor::MiddleCenter);
    UIDrawList list = BuildUIDrawList(scene);
    ASSERT_EQ(list.commands.size(), 1u);
    ASSERT_TRUE(list.commands[0].texture);
    EXPECT_EQ(list.commands[0].texture->Height(), 24) << "20 pixels high on screen, not 40";
    // Taken after the first build, so only later work shows up as a difference.
    int calls = raster.calls;
    BuildUIDrawList(scene);
    EXPECT_EQ(raster.calls, calls) << "an unchanged text is not rasterised again";
    t.SetText("ho");
    BuildUIDrawList(scene);
    EXPECT_GT(raster.calls, calls);
}

TEST_F(TextTest, ThePlatformFontDrawsWhiteInkAtTheScreenSize) {
    // Undoes what SetUp installed, so that this one test runs with the platform font.
    Text::SetRasterizer(nullptr);
    if (!TextRasterizer::Shared().Available()) GTEST_SKIP() << "no font installed";
    Text& shortText = AddText("88", 40, TextAnchor::MiddleCenter);
    Text& longText = AddText("8888", 40, TextAnchor::MiddleCenter);
    // Twice the digits should be about twice as wide; 1.6 leaves room for spacing that does not
    // grow with the text.
    EXPECT_GT(longText.PreferredSize().x, shortText.PreferredSize().x * 1.6f);
    UIDrawList list = BuildUIDrawList(scene);
    ASSERT_FALSE(list.commands.empty());
    ASSERT_TRUE(list.commands[0].texture);
    const PixelImage& pixels = list.commands[0].texture->GetImage();
    EXPECT_GE(pixels.Height(), 40);
    EXPECT_LE(pixels.Height(), 70) << "a line box of a 40 pixel font";
    int ink = 0;
    for (int y = 0; y < pixels.Height(); ++y)
        for (int x = 0; x < pixels.Width(); ++x)
            if (pixels.At(x, y) == Rgba8{255, 255, 255, 255}) ++ink;
    EXPECT_GT(ink, 100) << "solid white glyphs, tinted by the vertex colour";
}

}  // namespace
}  // namespace cascade
