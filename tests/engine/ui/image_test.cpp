/*
 * Checks the geometry that UI images generate and the sprites they are drawn with. Most tests
 * configure an image, let Populate write its batches and then measure the mesh: its area, its
 * vertex positions, its texture coordinates or its colours. The radial polygon function is also
 * called directly, to test the direction of the fill, which an area cannot show. The last test
 * reads the pixels of the built-in sprites instead of a mesh.
 */
#include "engine/ui/image.h"

#include <cmath>
#include <numbers>

#include "engine/ui/sprites.h"
#include "engine/ui/ui_scene.h"
#include "ui_fixture.h"

namespace cascade {
namespace {

using ImageTest = UiTest;
using FM = Image::FillMethod;

// Adds up the mesh areas of all batches. Batches that overlap are counted twice, so the sum is the
// covered area only for an image without a shadow.
float MeshArea(const Image& image) {
    std::vector<UIBatch> batches;
    image.Populate(batches);
    float area = 0;
    for (auto& b : batches) area += b.mesh.Area();
    return area;
}

struct FillCase {
    const char* name;
    FM method;
    int origin;
    bool clockwise;
    float amount;
    // Kept apart from the amount because a radial amount is a share of the angle, which matches
    // the share of the area only at some angles.
    float expectedShare;
};

TEST_F(ImageTest, FilledImageCoversItsShare) {
    // A square, so radial fills at multiples of 45 degrees cover exactly their share.
    Image& image = AddImage("fill", {100, 100}, {200, 200});
    image.SetType(Image::Type::Filled);
    const float tan225 = std::tan(22.5f * std::numbers::pi_v<float> / 180.0f);
    // Where angle and area differ, the expected share is a triangle. Radial 180 at a quarter turns
    // 45 degrees from the middle of a side: both legs are half a side, so 0.5 * 0.5 / 2 = 0.125.
    // Radial 90 at a quarter turns 22.5 degrees from a corner: the legs are a whole side and
    // tan(22.5) of it, hence tan / 2. At 0.99 the part left out is a wedge of 0.9 degrees, which
    // is subtracted from 1.
    const FillCase cases[] = {
        {"horizontal nothing", FM::Horizontal, 0, true, 0, 0},
        {"horizontal 30%", FM::Horizontal, 0, true, 0.3f, 0.3f},
        {"horizontal from the right", FM::Horizontal, 1, true, 0.3f, 0.3f},
        {"vertical 75% from the top", FM::Vertical, 1, true, 0.75f, 0.75f},
        {"full", FM::Vertical, 0, true, 1, 1},
        {"radial 360 an eighth", FM::Radial360, 0, true, 0.125f, 0.125f},
        {"radial 360 a quarter", FM::Radial360, 0, true, 0.25f, 0.25f},
        {"radial 360 half counter-clockwise", FM::Radial360, 2, false, 0.5f, 0.5f},
        {"radial 360 three quarters", FM::Radial360, 3, true, 0.75f, 0.75f},
        // 22.5 degrees from the centre of a square: a triangle with legs 1 and tan(22.5) (half-sizes).
        {"radial 360 a sixteenth", FM::Radial360, 1, true, 1.0f / 16, tan225 / 8},
        {"radial 180 half", FM::Radial180, 0, true, 0.5f, 0.5f},
        {"radial 180 a quarter: one corner triangle", FM::Radial180, 3, false, 0.25f, 0.125f},
        {"radial 90 half", FM::Radial90, 2, true, 0.5f, 0.5f},
        {"radial 90 a quarter: a narrow wedge", FM::Radial90, 0, true, 0.25f, tan225 / 2},
        {"radial 90 nearly full", FM::Radial90, 3, false, 0.99f,
         1 - std::tan(0.9f * std::numbers::pi_v<float> / 180) / 2},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One image serves all cases, so each case sets all four fill properties and inherits
        // nothing from the one before.
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillClockwise(c.clockwise);
        image.SetFillAmount(c.amount);
        EXPECT_NEAR(MeshArea(image) / (200 * 200), c.expectedShare, 1e-4);
    }
}

TEST_F(ImageTest, FillStartsAtItsOriginAndTurnsTheRightWay) {
    Rect r{0, 0, 100, 100};
    auto contains = [](const std::vector<Vec2>& poly, Vec2 p) {
        // Fan polygons are star-shaped around their first point; test the triangles.
        for (size_t i = 1; i + 1 < poly.size(); ++i) {
            Vec2 a = poly[0], b = poly[i], c = poly[i + 1];
            // The sign tells on which side of the line from u to v the point w lies. A point is
            // inside a triangle when all three signs agree, and either sign will do because the
            // two directions of turning produce opposite windings. Points on an edge count as
            // inside.
            auto side = [](Vec2 u, Vec2 v, Vec2 w) {
                return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
            };
            float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
        }
        return false;
    };
    // A quarter from the bottom, clockwise (on screen): the lower-left quadrant is filled.
    auto cw = RadialFillPolygon(r, FM::Radial360, int(Image::Origin360::Bottom), true, 0.25f);
    EXPECT_TRUE(contains(cw, {20, 20}));
    EXPECT_FALSE(contains(cw, {80, 20}));
    auto ccw = RadialFillPolygon(r, FM::Radial360, int(Image::Origin360::Bottom), false, 0.25f);
    EXPECT_TRUE(contains(ccw, {80, 20}));
    EXPECT_FALSE(contains(ccw, {20, 20}));
    // Vertical from the top fills the top.
    Image& image = AddImage("bar", {0, 0}, {100, 100});
    image.SetType(Image::Type::Filled);
    image.SetFillMethod(FM::Vertical);
    image.SetFillOrigin(Image::OriginVertical::Top);
    image.SetFillAmount(0.25f);
    std::vector<UIBatch> batches;
    image.Populate(batches);
    ASSERT_EQ(batches.size(), 1u);
    // y grows upwards, so a quarter of a bar 100 high, filled from the top, lies between 75 and
    // 100.
    for (const UIVertex& v : batches[0].mesh.vertices) EXPECT_GE(v.position.y, 75 - 1e-3);
}

TEST_F(ImageTest, FillAmountIsClamped) {
    Image& image = AddImage("i", {0, 0}, {10, 10});
    image.SetFillAmount(3);
    EXPECT_EQ(image.FillAmount(), 1);
    image.SetFillAmount(-1);
    EXPECT_EQ(image.FillAmount(), 0);
    // Comparisons with NaN are false, so an ordinary clamp could let it through; it has to come
    // out as 0.
    image.SetFillAmount(std::nanf(""));
    EXPECT_EQ(image.FillAmount(), 0);
}

TEST_F(ImageTest, SlicedCornersKeepTheirSize) {
    Image& image = AddImage("panel", {0, 0}, {400, 100});
    auto sprite = Sprites::RoundedRect(40);
    image.SetSprite(sprite);
    image.SetType(Image::Type::Sliced);
    std::vector<UIBatch> batches;
    image.Populate(batches);
    ASSERT_EQ(batches.size(), 1u);
    const UIMesh& mesh = batches[0].mesh;
    // Three columns by three rows of quads, with four vertices each and none shared between
    // neighbours. The area check then shows that the nine leave no gap and no overlap.
    EXPECT_EQ(mesh.vertices.size(), 9u * 4u);
    EXPECT_NEAR(mesh.Area(), 400 * 100, 1e-2);
    // The border is given in sprite pixels. Divided by the pixels per unit it is a length in the
    // layout; divided by the texture width it is a texture coordinate.
    float border = sprite->borderLeft / sprite->pixelsPerUnit;
    // The first quad is the lower-left corner: its size is the border, whatever the rectangle.
    EXPECT_NEAR(mesh.vertices[2].position.x - mesh.vertices[0].position.x, border, 1e-3);
    EXPECT_NEAR(mesh.vertices[2].position.y - mesh.vertices[0].position.y, border, 1e-3);
    // Its texture coordinates cover just the sprite's corner.
    EXPECT_NEAR(mesh.vertices[2].uv.x, sprite->borderLeft / sprite->textureRect.width, 1e-4);
    // Too small for its borders: the corners shrink to meet instead of overlapping.
    image.GetRectTransform().SetSizeDelta({30, 30});
    // Emptied so that index 0 can only be the new mesh. 30 * 30 = 900 would be exceeded if the
    // corners kept their full size and overlapped.
    batches.clear();
    image.Populate(batches);
    EXPECT_NEAR(batches[0].mesh.Area(), 900, 1e-2);
}

TEST_F(ImageTest, SlicedBarsFillWithTheirCornersIntact) {
    Image& bar = AddImage("bar", {0, 0}, {400, 60});
    auto sprite = Sprites::RoundedRect(30);
    bar.SetSprite(sprite);
    bar.SetType(Image::Type::Filled);
    bar.SetFillMethod(FM::Horizontal);
    bar.SetFillAmount(0.5f);
    std::vector<UIBatch> batches;
    bar.Populate(batches);
    const UIMesh& mesh = batches[0].mesh;
    // Half of a bar 400 wide is 200, at the full height of 60.
    EXPECT_NEAR(mesh.Area(), 200 * 60, 1e-2);
    float border = sprite->borderLeft / sprite->pixelsPerUnit;
    float cornerU = sprite->borderLeft / sprite->textureRect.width;
    bool leftCorner = false;
    // Walks the mesh quad by quad; vertices q and q + 2 are opposite corners. No quad may reach
    // beyond the fill edge at 200.
    for (size_t q = 0; q + 3 < mesh.vertices.size(); q += 4) {
        EXPECT_LE(mesh.vertices[q + 2].position.x, 200 + 1e-3);
        if (mesh.vertices[q].position == Vec2{0, 0}) {
            // Remembered because the checks in this branch would pass unnoticed if no quad began
            // at the origin.
            leftCorner = true;
            EXPECT_NEAR(mesh.vertices[q + 2].position.x, border, 1e-3);
            EXPECT_NEAR(mesh.vertices[q + 2].uv.x, cornerU, 1e-5) << "the corner keeps its own texels";
        }
    }
    EXPECT_TRUE(leftCorner);
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteInside) {
    Image& image = AddImage("icon", {0, 0}, {200, 100});
    image.SetSprite(Sprites::GetIcon(Sprites::Icon::Gear));
    image.SetPreserveAspect(true);
    Rect r = image.DrawingRect();
    // The icon is square, so in 200 by 100 the height limits it to 100 by 100 and leaves 100 of
    // the width spare.
    EXPECT_NEAR(r.width, 100, 1e-3);
    EXPECT_NEAR(r.height, 100, 1e-3);
    EXPECT_NEAR(r.x, 0, 1e-3) << "the pivot (left here) decides where the spare room goes";
    image.GetRectTransform().SetPivot({0.5f, 0.5f});
    // The rectangle is measured from the pivot, so a centred width of 100 runs from -50 to 50.
    EXPECT_NEAR(image.DrawingRect().x, -50, 1e-3) << "centred";
}

TEST_F(ImageTest, ShadowIsDrawnFirstAndFadesWithTheImage) {
    Image& image = AddImage("panel", {100, 100}, {200, 100});
    image.SetSprite(Sprites::RoundedRect(30));
    image.SetType(Image::Type::Sliced);
    auto& shadow = image.GetGameObject().AddComponent<Shadow>();
    shadow.SetSoftness(20);
    shadow.SetEffectDistance({0, -10});
    image.SetColor(Color::White().WithAlpha(0.5f));
    std::vector<UIBatch> batches;
    image.Populate(batches);
    // One batch for the shadow and one for the image. Order is drawing order, so index 0 has to be
    // the shadow or it would cover the image.
    ASSERT_EQ(batches.size(), 2u);
    float lowest = 1e9f;
    for (auto& v : batches[0].mesh.vertices) {
        lowest = std::min(lowest, v.position.y);
        // The image's own alpha of 0.5 multiplies the shadow's, so both fade together.
        EXPECT_NEAR(v.color.a, shadow.EffectColor().a * 0.5f, 1e-5);
    }
    // Vertices are relative to the image, whose lower edge is 0 although it was placed at 100: 20
    // of softness and 10 of offset give -30.
    EXPECT_NEAR(lowest, 0 - 20 - 10, 1e-3) << "grown by the blur and moved down";
}

TEST(SpritesTest, ShapesAreSmoothAndTheSizeTheySay) {
    auto circle = Sprites::Circle();
    const PixelImage& bmp = circle->texture->GetImage();
    auto alpha = [](const PixelImage& image, int x, int y) { return float(image.At(x, y).a) / 255.0f; };
    double covered = 0;
    int partial = 0;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            float a = alpha(bmp, x, y);
            // Summing the alpha measures the area in pixels, with an edge pixel counting for the
            // part of it that is covered. The sum can then be compared with pi * r * r, within one
            // percent.
            covered += a;
            if (a > 0.05f && a < 0.95f) ++partial;
        }
    double r = 0.496 * bmp.Width();
    EXPECT_NEAR(covered, std::numbers::pi * r * r, std::numbers::pi * r * r * 0.01);
    EXPECT_GT(partial, 100) << "edges are anti-aliased";
    EXPECT_EQ(alpha(bmp, 0, 0), 0) << "corners are clear";
    // Compares pointers: a second request must return the same sprite, not an equal one.
    EXPECT_EQ(Sprites::Circle(), circle) << "cached";

    auto rounded = Sprites::RoundedRect(40);
    EXPECT_TRUE(rounded->HasBorder());
    const PixelImage& roundedPixels = rounded->texture->GetImage();
    EXPECT_EQ(alpha(roundedPixels, 0, 0), 0);
    EXPECT_GT(alpha(roundedPixels, roundedPixels.Width() / 2, 0), 0.4f) << "edges reach the side";
    // Runs over the enumeration by number, from 0 up to Motion. An icon added after Motion is not
    // visited unless this bound moves with it.
    for (int i = 0; i <= int(Sprites::Icon::Motion); ++i) {
        auto icon = Sprites::GetIcon(Sprites::Icon(i));
        double ink = 0;
        for (int y = 0; y < icon->texture->Height(); ++y)
            for (int x = 0; x < icon->texture->Width(); ++x) ink += alpha(icon->texture->GetImage(), x, y);
        // The share of the picture that is inked: below 4 percent the icon counts as missing,
        // above 60 percent as a filled block.
        double share = ink / (icon->texture->Width() * icon->texture->Height());
        EXPECT_GT(share, 0.04) << "icon " << i << " is drawn";
        EXPECT_LT(share, 0.6) << "icon " << i << " is a shape, not a block";
    }
}

}  // namespace
}  // namespace cascade
