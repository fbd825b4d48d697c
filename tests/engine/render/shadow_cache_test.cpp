// The contact shadows' pictures at their drawn size: what the cache keeps, and that a frame's
// shadows stay alive while the frame draws them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/platform/screen.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/render/camera.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/procedural_textures.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/showcase.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {

size_t LiveBytes(const std::vector<std::weak_ptr<Texture>>& made) {
    size_t bytes = 0;
    for (const auto& weak : made)
        if (TexturePtr t = weak.lock()) bytes += size_t(t->Width()) * size_t(t->Height()) * sizeof(Rgba8);
    return bytes;
}

// A board sliding in asks for a new size every frame: the pictures kept stay within the
// budget however many sizes came, and the one asked for all along is kept.
TEST(ShadowCacheTest, KeepsWithinItsBudgetAndKeepsWhatIsStillDrawn) {
    const Int2 steady{120, 80};
    const TexturePtr first = SoftShadowTexture(steady, 0.4f);
    std::vector<std::weak_ptr<Texture>> made;
    for (int i = 0; i < 300; ++i) {
        made.push_back(SoftShadowTexture({300 + i, 200 + i / 2}, 0.38f));
        EXPECT_EQ(SoftShadowTexture(steady, 0.4f).get(), first.get()) << "after " << i << " new sizes";
    }
    EXPECT_LE(LiveBytes(made), ShadowTextureCache::kDefaultBudgetBytes);
    EXPECT_NE(made.back().lock(), nullptr) << "the newest size is kept for the next frame";
}

TEST(ShadowCacheTest, ASizeLargerThanTheBudgetIsMadeAndNotKept) {
    ShadowTextureCache cache(64 * 64 * 4);
    TexturePtr small = cache.Get({64, 64}, 1);
    TexturePtr large = cache.Get({200, 100}, 1);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->Width(), 200);
    EXPECT_EQ(cache.Get({64, 64}, 1).get(), small.get()) << "the large one took nothing's place";
    EXPECT_EQ(cache.Bytes(), size_t(64 * 64 * 4));
    EXPECT_EQ(cache.Misses(), 2u);
}

// More shadows of distinct sizes in one frame than the cache keeps: the first ones drawn are
// dropped from the cache before the frame goes out, and must still be there to draw.
TEST(ShadowCacheTest, AFrameDrawsEveryShadowItWasGivenWhenTheCacheOverflows) {
    constexpr Int2 kSize{540, 1170};
    auto device = SdlRenderDevice::CreateOffscreen(kSize.x, kSize.y);
    ASSERT_NE(device, nullptr);
    Screen::Set(kSize.x, kSize.y);
    Scene scene;
    const Int2 board{8, 8};
    showcase::CreateCamera(board);
    std::vector<ContactShadow*> shadows;
    for (int i = 0; i < 320; ++i) {
        GameObject& object = scene.CreateObject("Shadow");
        auto& shadow = object.AddComponent<ContactShadow>();
        shadow.SetSize({1.2f + 0.03f * float(i % 40), 1.0f + 0.03f * float(i / 40)});  // 320 sizes on screen
        shadow.SetOpacity(0.9f);
        object.GetTransform().SetPosition(showcase::CellPosition(board, {i % 8, (i / 8) % 8}));
        shadows.push_back(&shadow);
    }
    RenderPipeline pipeline(*device);
    PixelImage shaded = pipeline.Capture(scene);
    for (ContactShadow* shadow : shadows) shadow->SetOpacity(0);
    PixelImage bare = pipeline.Capture(scene);
    Vec3 at = Camera::Main()->WorldToScreenPoint(showcase::CellPosition(board, {3, 3}));
    Rgba8 dark = shaded.AtScreen({at.x, at.y}), light = bare.AtScreen({at.x, at.y});
    EXPECT_LT(int(dark.r) + dark.g + dark.b + 60, int(light.r) + light.g + light.b);
}

}  // namespace
}  // namespace cascade
