/*
 * Holds RGBA pixels in one tightly packed array, top row first, and moves them to and from image
 * files through SDL_image. Failures are reported through the return value and, if given, the
 * `error` string.
 */
#include "engine/platform/pixel_image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>

namespace cascade {

PixelImage::PixelImage(int width, int height, Rgba8 fill)
    : _width(width > 0 ? width : 0), _height(height > 0 ? height : 0),
      _pixels(size_t(_width) * size_t(_height), fill) {}

Rgba8 PixelImage::AtScreen(Vec2 point) const {
    // Floor, not a plain cast, so -0.5 becomes -1 and falls outside. In an image 10 high, a point
    // with y 0.2 lands in row 9, the bottom one.
    int x = int(std::floor(point.x));
    int y = _height - 1 - int(std::floor(point.y));
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {};
    return At(x, y);
}

bool PixelImage::SavePng(const std::string& path, std::string* error) const {
    if (Empty()) {
        if (error) *error = "the image is empty";
        return false;
    }
    // The surface borrows _pixels without copying, and freeing it leaves them alone. SDL takes a
    // non-const pointer, hence the cast.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba8*>(_pixels.data()), _width, _height,
                                                              32, _width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        if (error) *error = SDL_GetError();
        return false;
    }
    int result = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (result != 0) {
        if (error) *error = std::string("cannot write ") + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

PixelImage PixelImage::Load(const std::string& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error) *error = std::string("cannot read ") + path + ": " + IMG_GetError();
        return {};
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return {};
    }
    PixelImage image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because SDL may pad its rows: the pitch can be larger than width times 4,
    // while PixelImage has no padding.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.At(0, y), static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace cascade
