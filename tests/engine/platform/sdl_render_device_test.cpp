#include "engine/platform/sdl_render_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace cascade {
namespace {

constexpr Color kBackground{0.1f, 0.2f, 0.3f, 1};
const Rect kWhole{0, 0, 1, 1};
const Rgba8 kWhite{255, 255, 255, 255};

/// A 20 x 20 sprite with colour and alpha running across it, as icons and panels have.
PixelImage Sprite(uint8_t blue = 40) {
    PixelImage image(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.At(x, y) = {uint8_t(x * 12), uint8_t(y * 12), blue, uint8_t(std::min(255, 60 + (x + y) * 8))};
    return image;
}

int LargestDifference(const PixelImage& a, const PixelImage& b) {
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const Rgba8 &p = a.At(x, y), &q = b.At(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return worst;
}

/// The software renderer drawing a 96 x 96 frame into memory.
class SdlRenderDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        device = SdlRenderDevice::CreateOffscreen(96, 96, &error);
        ASSERT_TRUE(device) << error;
    }

    /// One presented frame of a single sprite.
    PixelImage Frame(TextureId texture, const Rect& destination, Rgba8 tint, BlendMode blend) {
        device->Clear(kBackground);
        device->DrawRect(destination, texture, kWhole, tint, blend);
        PixelImage frame = device->ReadPixels();
        device->Present();
        return frame;
    }

    std::unique_ptr<SdlRenderDevice> device;
};

// Drawn again the same way, a scaled or tinted sprite comes from a copy at its drawn size and tint
// that looks as the first draw did: no channel more than 8 of 255 apart (the tinted blend rounds
// a little differently).
TEST_F(SdlRenderDeviceTest, ASpriteDrawnAgainComesFromACopyAtItsSizeAndTintThatLooksTheSame) {
    struct Case {
        const char* what;
        Rect destination;
        Rgba8 tint;
        BlendMode blend;
        bool smooth;
    };
    const Case cases[] = {
        {"enlarged, smooth", {10, 10, 53, 41}, kWhite, BlendMode::Alpha, true},
        {"shrunk, nearest", {5, 30, 13, 9}, kWhite, BlendMode::Alpha, false},
        {"tinted at its own size", {40, 40, 20, 20}, {200, 120, 255, 180}, BlendMode::Alpha, true},
        {"tinted and scaled, added", {0, 0, 70, 50}, {90, 255, 160, 255}, BlendMode::Additive, true},
        {"faded and scaled, opaque", {20, 12, 31, 64}, {255, 255, 255, 128}, BlendMode::Opaque, true},
        {"partly outside the frame", {70, 60, 60, 60}, {255, 200, 200, 230}, BlendMode::Alpha, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device = SdlRenderDevice::CreateOffscreen(96, 96);
        TextureId texture = device->CreateTexture(Sprite(), c.smooth);
        ASSERT_NE(texture, kNoTexture);
        PixelImage first = Frame(texture, c.destination, c.tint, c.blend);
        EXPECT_EQ(device->SizedCopyCount(), 0u) << "a draw seen once makes no copy";
        Frame(texture, c.destination, c.tint, c.blend);
        EXPECT_EQ(device->SizedCopyCount(), 1u);
        PixelImage again = Frame(texture, c.destination, c.tint, c.blend);
        EXPECT_LE(LargestDifference(first, again), 8);
        EXPECT_EQ(device->SizedCopyCount(), 1u) << "the copy is reused, not made again";
    }
}

TEST_F(SdlRenderDeviceTest, ACopyFollowsItsTextureThroughAnUpdateAndANewTextureInTheSameSlot) {
    const Rect destination{8, 8, 60, 60};
    TextureId texture = device->CreateTexture(Sprite(40));
    Frame(texture, destination, kWhite, BlendMode::Alpha);
    Frame(texture, destination, kWhite, BlendMode::Alpha);
    ASSERT_EQ(device->SizedCopyCount(), 1u);

    device->UpdateTexture(texture, Sprite(250));
    PixelImage updated = Frame(texture, destination, kWhite, BlendMode::Alpha);
    const Rgba8& middle = updated.At(38, 58);
    EXPECT_GT(middle.b, 150) << "the updated pixels are drawn, not the old copy";
    PixelImage copied = Frame(texture, destination, kWhite, BlendMode::Alpha);
    ASSERT_EQ(device->SizedCopyCount(), 1u);
    EXPECT_GT(copied.At(38, 58).b, 150);

    device->DestroyTexture(texture);
    EXPECT_EQ(device->SizedCopyCount(), 0u);
    TextureId reused = device->CreateTexture(Sprite(0));
    ASSERT_EQ(reused, texture) << "the slot is given out again";
    PixelImage fresh = Frame(reused, destination, kWhite, BlendMode::Alpha);
    EXPECT_LT(fresh.At(38, 58).b, 100) << "a new texture in the old slot is not drawn from the old copy";
}

// Making a copy switches SDL's target for a moment; the draws after it still go where they were
// going, clipped as they were.
TEST_F(SdlRenderDeviceTest, MakingACopyKeepsTheTargetAndTheClipOfTheDrawsAfterIt) {
    TextureId sprite = device->CreateTexture(Sprite());
    TextureId layer = device->CreateTarget({96, 96});
    ASSERT_NE(layer, kNoTexture);
    const Rgba8 green{0, 255, 0, 255};
    const Rect left{0, 0, 48, 96};
    PixelImage frame;
    for (int n = 0; n < 2; ++n) {  // the second frame makes the copy
        ASSERT_TRUE(device->SetTarget(layer));
        device->Clear(kBackground);
        device->SetClipRect(&left);
        device->DrawRect({4, 4, 40, 40}, sprite, kWhole, kWhite, BlendMode::Alpha);
        device->DrawRect({0, 50, 96, 20}, kNoTexture, kWhole, green, BlendMode::Opaque);
        device->SetClipRect(nullptr);
        ASSERT_TRUE(device->SetTarget(kNoTexture));
        device->Clear(Color{0, 0, 0, 1});
        device->DrawRect({0, 0, 96, 96}, layer, kWhole, kWhite, BlendMode::Opaque);
        frame = device->ReadPixels();
        device->Present();
    }
    ASSERT_EQ(device->SizedCopyCount(), 1u);
    // Rows from the top: the green band is at rows 26 to 45.
    EXPECT_EQ(frame.At(20, 35), green) << "drawn into the layer after the copy was made";
    EXPECT_NE(frame.At(70, 35), green) << "the clip held after the copy was made";
}

TEST_F(SdlRenderDeviceTest, CopiesNotDrawnForAWhileAreFreedAndAllOfThemStayWithinTheirBudget) {
    TextureId texture = device->CreateTexture(Sprite());
    Frame(texture, {0, 0, 50, 50}, kWhite, BlendMode::Alpha);
    Frame(texture, {0, 0, 50, 50}, kWhite, BlendMode::Alpha);
    ASSERT_EQ(device->SizedCopyCount(), 1u);
    for (uint64_t n = 0; n <= SdlRenderDevice::kSizedCopyFrames; ++n) device->Present();
    EXPECT_EQ(device->SizedCopyCount(), 0u);
    EXPECT_EQ(device->SizedCopyBytes(), 0u);

    // Sprites drawn far larger than the frame, each copy 40 % of the budget: two are kept.
    const float side = std::floor(std::sqrt(float(SdlRenderDevice::kSizedCopyBudget) / 4 * 0.4f));
    for (int frame = 0; frame < 2; ++frame) {
        device->Clear(kBackground);
        for (int k = 0; k < 5; ++k)
            device->DrawRect({-side / 2, -side / 2, side + float(k), side}, texture, kWhole, kWhite,
                             BlendMode::Alpha);
        device->Present();
    }
    EXPECT_EQ(device->SizedCopyCount(), 2u);
    EXPECT_LE(device->SizedCopyBytes(), SdlRenderDevice::kSizedCopyBudget);
}

}  // namespace
}  // namespace cascade
