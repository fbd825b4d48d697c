/*
 * Draws the same triangle with SDL's software renderer and with FillFlatTriangle, each on its own
 * surface, and counts the pixels that differ. Differences does the drawing and comparing; the test
 * feeds it chosen shapes first and then random ones, some with a clip rectangle. Coverage has to
 * match exactly, so one differing pixel is a failure.
 */
#include "engine/platform/flat_triangles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <random>

namespace cascade {
namespace {

constexpr int kSize = 48;

/// SDL's software renderer and the flat fill side by side on two surfaces of the same size.
class FlatTrianglesTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdl = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
        ours = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(sdl && ours) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(sdl);
        ASSERT_TRUE(renderer) << SDL_GetError();
    }
    void TearDown() override {
        // The renderer draws into the sdl surface, so it goes first. It is null if SetUp stopped
        // at a failed assertion.
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(sdl);
        SDL_FreeSurface(ours);
    }

    /// Draws one triangle both ways on cleared surfaces; the number of pixels that differ.
    int Differences(const int x[3], const int y[3], const SDL_Rect* clip) {
        // Both start from the same opaque black, so pixels of the previous triangle are not
        // counted.
        SDL_FillRect(sdl, nullptr, 0xFF000000u);
        SDL_FillRect(ours, nullptr, 0xFF000000u);
        SDL_RenderSetClipRect(renderer, clip);
        SDL_Vertex corners[3];
        for (int i = 0; i < 3; ++i) corners[i] = {{float(x[i]), float(y[i])}, {200, 100, 50, 255}, {0, 0}};
        // Without blending SDL writes the colour as it is, so a covered pixel can be compared bit
        // for bit.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer, nullptr, corners, 3, nullptr, 0);
        // SDL may queue its drawing; the flush makes sure the pixels are there before they are
        // read.
        SDL_RenderFlush(renderer);
        FlatTarget target{static_cast<uint32_t*>(ours->pixels), ours->pitch, kSize, kSize, 0, 0, kSize, kSize};
        // The target starts with the whole surface as its clip, which matches a null clip
        // rectangle for SDL.
        if (clip) target.clipX = clip->x, target.clipY = clip->y, target.clipW = clip->w, target.clipH = clip->h;
        FillFlatTriangle(target, x, y, SDL_MapRGBA(ours->format, 200, 100, 50, 255));
        int differ = 0;
        for (int row = 0; row < kSize; ++row) {
            // Rows are stepped in bytes by the pitch, which may be larger than the width times
            // four.
            auto* a = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(sdl->pixels) + row * sdl->pitch);
            auto* b = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(ours->pixels) + row * ours->pitch);
            for (int col = 0; col < kSize; ++col) differ += a[col] != b[col];
        }
        return differ;
    }

    SDL_Surface* sdl = nullptr;
    SDL_Surface* ours = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(FlatTrianglesTest, CoversExactlyThePixelsSdlCovers) {
    struct Case {
        const char* what;
        int x[3], y[3];
    };
    const Case cases[] = {
        {"clockwise", {5, 40, 12}, {4, 9, 37}},
        {"anticlockwise", {5, 12, 40}, {4, 37, 9}},
        {"a flat top and bottom edge", {3, 30, 30}, {10, 10, 30}},
        {"an upright edge", {10, 10, 40}, {2, 44, 20}},
        {"one pixel", {7, 8, 7}, {7, 7, 8}},
        {"a sliver", {0, 47, 46}, {0, 47, 46}},
        {"corners off the surface", {-30, 70, 20}, {-10, 5, 90}},
        {"all three in a line", {2, 10, 18}, {2, 10, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Differences(c.x, c.y, nullptr), 0);
    }
    // A fixed seed gives the same triangles on every run, so one reported by its number can be
    // found again.
    std::mt19937 random(11);
    // Corners run from -12 to 60 on a surface of 48, so triangles also cross its edges.
    std::uniform_int_distribution<int> spread(-12, kSize + 12), small(0, 6);
    const SDL_Rect clip{9, 5, 23, 31};
    for (int n = 0; n < 3000; ++n) {
        int x[3], y[3];
        bool tiny = n % 3 == 0;  // most of a block's triangles are a few pixels across
        x[0] = spread(random), y[0] = spread(random);
        for (int i = 1; i < 3; ++i) {
            // 0 to 6 less 3 puts the corner within 3 pixels of the first on either side.
            x[i] = tiny ? x[0] + small(random) - 3 : spread(random);
            y[i] = tiny ? y[0] + small(random) - 3 : spread(random);
        }
        // Every fourth triangle is clipped and every third is tiny, so every twelfth is both. The
        // assertion stops at the first difference, as the rest would only repeat it.
        ASSERT_EQ(Differences(x, y, n % 4 == 0 ? &clip : nullptr), 0)
            << "triangle " << n << ": (" << x[0] << "," << y[0] << ") (" << x[1] << "," << y[1] << ") (" << x[2]
            << "," << y[2] << ")";
    }
}

}  // namespace
}  // namespace cascade
