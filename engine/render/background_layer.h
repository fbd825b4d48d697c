#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/color.h"
#include "engine/core/int2.h"
#include "engine/platform/render_device.h"
#include "engine/render/draw_batch.h"
#include "engine/render/render_stats.h"
#include "engine/render/texture.h"

namespace cascade {

/// The bottom of the frame: the camera's background gradient and the pieces under it all (the
/// platform and the floor). They rarely change, so they are drawn into a render target once and
/// that picture is copied while they stay the same.
class BackgroundLayer {
public:
    /// Whether the picture is kept between frames (on by default).
    void SetCached(bool enabled) { _cacheEnabled = enabled; }
    /// The gradient from the top of the screen to its bottom.
    void SetGradient(Color top, Color bottom) {
        _top = top;
        _bottom = bottom;
    }
    /// Pixels across the gradient's texture (a multiple of its dither's 4), copied across the frame.
    static constexpr int kGradientStripWidth = 64;
    /// Draws the background and the sorted pieces [0, end) of `batch` onto `output` pixels.
    void Draw(RenderDevice& device, DrawBatch& batch, size_t end, Vec2 output, RenderStats& stats);

private:
    void DrawGradient(RenderDevice& device, Vec2 output, RenderStats& stats);

    Color _top, _bottom;
    std::unique_ptr<Texture> _gradient;
    Color _gradientTop, _gradientBottom;
    bool _cacheEnabled = true;
    TextureId _cache = kNoTexture;
    uint64_t _cacheSerial = 0;
    // What the picture shows.
    Int2 _cacheSize;
    Color _cacheTop, _cacheBottom;
    uint64_t _cacheFingerprint = 0;
    bool _cacheValid = false;
};

}  // namespace cascade
