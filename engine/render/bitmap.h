#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"

namespace cascade {

/// An RGBA image in memory, 8 bits a channel, straight (not premultiplied) alpha, row 0 at the
/// top. The drawing backend uploads it once and keeps the texture while the bitmap lives.
class Bitmap {
public:
    Bitmap(int width, int height);
    Bitmap(const Bitmap&) = delete;  // shared by pointer; a copy would be uploaded twice
    Bitmap& operator=(const Bitmap&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    /// Unique for the life of the program, so a texture cache never confuses two bitmaps.
    uint64_t Id() const { return _id; }
    const uint8_t* Pixels() const { return _pixels.data(); }
    uint8_t* Pixels() { return _pixels.data(); }
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);

private:
    int _width, _height;
    uint64_t _id;
    std::vector<uint8_t> _pixels;
};

/// How drawn colours combine with what is already on screen.
enum class BlendMode { Alpha, Additive };

}  // namespace cascade
