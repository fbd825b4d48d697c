#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector.h"

namespace cascade {

/// One pixel with 8-bit channels, in memory order R, G, B, A.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    static Rgba8 From(Color c) { return {c.R8(), c.G8(), c.B8(), c.A8()}; }
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    constexpr bool operator==(const Rgba8&) const = default;
};

/// RGBA pixels in memory, rows from the top down as in image files. Textures are made from
/// images, text is rasterised into them and frames are read back as them.
class PixelImage {
public:
    PixelImage() = default;
    PixelImage(int width, int height, Rgba8 fill = {});

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _width == 0 || _height == 0; }
    Rgba8* Data() { return _pixels.data(); }
    const Rgba8* Data() const { return _pixels.data(); }

    /// x from the left, y from the top; no bounds check beyond an assert.
    Rgba8& At(int x, int y) { return _pixels[size_t(y) * size_t(_width) + size_t(x)]; }
    const Rgba8& At(int x, int y) const { return _pixels[size_t(y) * size_t(_width) + size_t(x)]; }
    /// The pixel under a screen point (pixels, origin at the bottom left, as the camera and Screen
    /// use); transparent black outside the image.
    Rgba8 AtScreen(Vec2 point) const;

    /// Writes a PNG; false (with the reason in `error`) when the file cannot be written.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;
    /// Reads a PNG (or any format SDL_image knows); an empty image and the reason when it fails.
    static PixelImage Load(const std::string& path, std::string* error = nullptr);

private:
    int _width = 0;
    int _height = 0;
    std::vector<Rgba8> _pixels;
};

}  // namespace cascade
