/*
 * Draws the background gradient and the lowest pieces of the batch, keeping the finished picture
 * in a render target. Each cached draw compares the pieces' fingerprint and the two colours with
 * what the target shows, repaints it if they differ and copies it to the output. Without a usable
 * target everything is drawn directly. The gradient has a smaller cache of its own, a narrow
 * dithered strip that outlasts changes to the pieces.
 */
#include "engine/render/background_layer.h"

#include <algorithm>

#include "engine/platform/pixel_image.h"

namespace cascade {
namespace {
// A vertical gradient, dithered so that its few distinct levels do not show as bands.
PixelImage GradientImage(Int2 size, Color top, Color bottom) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    PixelImage image(size.x, size.y);
    for (int y = 0; y < size.y; ++y) {
        // A single row takes the top colour, which avoids a division by zero.
        float t = size.y > 1 ? float(y) / float(size.y - 1) : 0;
        Color c = Color::Lerp(top, bottom, t);
        for (int x = 0; x < size.x; ++x) {
            // The offsets run from -0.46875 to 0.46875, less than half a level. A channel at 100.5
            // becomes 100 in half of the cells and 101 in the rest, while one at exactly 100 stays
            // 100 everywhere.
            float d = (float(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f - 0.5f;
            auto channel = [&](float v) { return uint8_t(std::clamp(v * 255.0f + d, 0.0f, 255.0f) + 0.5f); };
            image.At(x, y) = {channel(c.r), channel(c.g), channel(c.b), 255};
        }
    }
    return image;
}
}  // namespace

void BackgroundLayer::DrawGradient(RenderDevice& device, Vec2 output, RenderStats& stats) {
    Int2 size{int(output.x), int(output.y)};
    // The dither repeats every 4 pixels across, so a strip of whole repeats copied side by side
    // at its own size is the whole gradient, for a fraction of the pixels kept.
    const int stripWidth = std::max(1, std::min(size.x, kGradientStripWidth));
    // The width matters only below 64 pixels; a wider output that keeps its height reuses the
    // strip.
    if (!_gradient || _gradient->Width() != stripWidth || _gradient->Height() != size.y || _gradientTop != _top ||
        _gradientBottom != _bottom) {
        _gradient = std::make_unique<Texture>(GradientImage({stripWidth, size.y}, _top, _bottom), false, "Background");
        _gradientTop = _top;
        _gradientBottom = _bottom;
    }
    TextureId id = _gradient->Handle(device);
    // With no texture to copy, a plain fill in the bottom colour stands in for the gradient.
    if (id == kNoTexture) {
        device.Clear(_bottom);
        return;
    }
    for (int x = 0; x < size.x; x += stripWidth) {
        // The last copy is cut at the edge and its source by the same ratio, so pixels stay one to
        // one: an output 100 wide takes 64 and then 36, with a source width of 36 / 64 = 0.5625.
        const int width = std::min(stripWidth, size.x - x);
        device.DrawRect(Rect(float(x), 0, float(width), output.y), id, Rect(0, 0, float(width) / float(stripWidth), 1),
                        {255, 255, 255, 255}, BlendMode::Opaque);
        ++stats.drawCalls;
    }
}

void BackgroundLayer::Draw(RenderDevice& device, DrawBatch& batch, size_t end, Vec2 output,
                           RenderStats& stats) {
    Int2 size{int(output.x), int(output.y)};
    if (_cacheEnabled) {
        uint64_t fingerprint = batch.Fingerprint(end);
        // A target belongs to one device and one size, so a change of either drops it and its
        // picture.
        if (_cache != kNoTexture && (_cacheSerial != device.Serial() || _cacheSize != size)) {
            // A target another device made is not this one's to free.
            if (_cacheSerial == device.Serial()) device.DestroyTexture(_cache);
            _cache = kNoTexture;
            _cacheValid = false;
        }
        if (_cache == kNoTexture) {
            // May yield no target; the drawing then falls through to the direct path at the end.
            _cache = device.CreateTarget(size);
            _cacheSerial = device.Serial();
            _cacheSize = size;
            _cacheValid = false;
        }
        if (_cache != kNoTexture) {
            if (!_cacheValid || fingerprint != _cacheFingerprint || _top != _cacheTop ||
                _bottom != _cacheBottom) {
                if (device.SetTarget(_cache)) {
                    DrawGradient(device, output, stats);
                    batch.Draw(device, 0, end, stats);
                    // Drawing has to leave the target before the copy below can read from it.
                    device.SetTarget(kNoTexture);
                    // Recorded only after the painting, so these values describe what the target
                    // really holds.
                    _cacheFingerprint = fingerprint;
                    _cacheTop = _top;
                    _cacheBottom = _bottom;
                    _cacheValid = true;
                }
            } else {
                stats.baseLayerReused = true;
            }
            if (_cacheValid) {
                device.DrawRect(Rect(0, 0, output.x, output.y), _cache, Rect(0, 0, 1, 1),
                                {255, 255, 255, 255}, BlendMode::Opaque);
                ++stats.drawCalls;
                return;
            }
        }
    }
    // Reached when caching is off or no valid picture could be made; it gives the same layers in
    // the same order, pieces over gradient.
    DrawGradient(device, output, stats);
    batch.Draw(device, 0, end, stats);
}

}  // namespace cascade
