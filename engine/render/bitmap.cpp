/*
 * Stores pixels as four bytes each, row by row, and converts them from and to Color.
 */
#include "engine/render/bitmap.h"

#include <atomic>

namespace cascade {
namespace {
// Atomic, so bitmaps created on different threads still get different ids.
std::atomic<uint64_t> gNextBitmapId{1};
}

// Sizes below 1 become 1, so there is always a pixel; all start transparent black.
Bitmap::Bitmap(int width, int height)
    : _width(width > 0 ? width : 1), _height(height > 0 ? height : 1), _id(gNextBitmapId++),
      _pixels(size_t(_width) * size_t(_height) * 4, 0) {}

Color Bitmap::GetPixel(int x, int y) const {
    // Outside the image reads are transparent and writes are dropped.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color::Clear();
    const uint8_t* p = &_pixels[(size_t(y) * size_t(_width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Bitmap::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint8_t* p = &_pixels[(size_t(y) * size_t(_width) + size_t(x)) * 4];
    p[0] = c.R8();
    p[1] = c.G8();
    p[2] = c.B8();
    p[3] = c.A8();
}

}  // namespace cascade
