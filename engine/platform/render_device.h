#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/int2.h"
#include "engine/core/rect.h"
#include "engine/platform/pixel_image.h"

namespace cascade {

/// How a draw mixes with what is already on screen.
enum class BlendMode : uint8_t { Opaque, Alpha, Additive };

/// A corner of a screen triangle: pixels with the origin at the bottom left (as Screen and the
/// camera use), a colour that multiplies the texture, and texture coordinates in [0, 1] with
/// (0, 0) at the texture's top left.
struct DeviceVertex {
    Vec2 position;
    Rgba8 color;
    Vec2 uv;
};

using TextureId = uint32_t;
inline constexpr TextureId kNoTexture = 0;

/// The drawing surface everything on screen goes through: triangles, textures, clipping and read
/// back. The SDL implementation lives in engine/platform; nothing above the platform sees SDL.
class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;  // owns textures by id
    RenderDevice& operator=(const RenderDevice&) = delete;

    /// A number no other device of this run had; textures remember it to notice a new device.
    uint64_t Serial() const { return _serial; }
    /// The live device with this serial, or nullptr once it is gone.
    static RenderDevice* FindBySerial(uint64_t serial);

    /// "software", "opengl", ... as the platform names its renderer.
    virtual std::string Name() const = 0;
    virtual bool IsSoftware() const = 0;
    /// The size of the drawing surface in pixels.
    virtual Int2 OutputSize() const = 0;

    virtual void Clear(Color color) = 0;
    /// A texture from pixels; `smooth` asks for linear filtering where the renderer has it.
    /// kNoTexture when the renderer refuses (the draw then goes untextured).
    virtual TextureId CreateTexture(const PixelImage& image, bool smooth = true) = 0;
    /// Replaces the pixels of a texture of the same size.
    virtual void UpdateTexture(TextureId texture, const PixelImage& image) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;

    /// Triangles, three indices each, into `vertices`.
    virtual void DrawGeometry(std::span<const DeviceVertex> vertices, std::span<const int32_t> indices,
                              TextureId texture, BlendMode blend) = 0;
    /// An upright rectangle (pixels, origin bottom left) of a texture, or of flat colour without
    /// one. `source` is the part of the texture in texture coordinates (0..1, origin top left).
    /// Software renderers copy rectangles far faster than they fill triangles.
    virtual void DrawRect(const Rect& destination, TextureId texture, const Rect& source, Rgba8 color,
                          BlendMode blend) = 0;
    /// A texture that can be drawn into; kNoTexture where the renderer cannot.
    virtual TextureId CreateTarget(Int2 size) = 0;
    /// Draws into a target texture from now on; kNoTexture draws to the output again.
    virtual bool SetTarget(TextureId target) = 0;
    /// Whether the renderer fills triangles of one colour much faster than shaded ones, and copies
    /// rectangles faster still (SDL's software renderer).
    virtual bool PrefersFlatShapes() const { return IsSoftware(); }

    /// Limits drawing to a rectangle (pixels, origin bottom left); nullptr draws everywhere again.
    virtual void SetClipRect(const Rect* rect) = 0;

    /// Everything drawn so far in this frame, rows from the top (call before Present).
    virtual PixelImage ReadPixels() = 0;
    /// Shows the frame (a window) or finishes drawing it (offscreen).
    virtual void Present() = 0;

private:
    uint64_t _serial;
};

}  // namespace cascade
