#pragma once

#include <memory>
#include <string>

#include "engine/core/int2.h"
#include "engine/platform/pixel_image.h"
#include "engine/platform/render_device.h"

namespace cascade {

/// Pixels kept in memory and uploaded to a device the first time they are drawn there (again when
/// they change, or on a new device).
class Texture {
public:
    explicit Texture(PixelImage image, bool smooth = true, std::string name = {});
    ~Texture();
    Texture(const Texture&) = delete;  // owns a device texture
    Texture& operator=(const Texture&) = delete;

    const std::string& Name() const { return _name; }
    const PixelImage& GetImage() const { return _image; }
    int Width() const { return _image.Width(); }
    int Height() const { return _image.Height(); }
    /// New pixels; uploaded on the next draw.
    void SetImage(PixelImage image);
    /// Changes with every SetImage: a picture drawn from this texture is out of date when it does.
    uint64_t Version() const { return _version; }

    /// The device's texture for these pixels, created or refreshed as needed.
    TextureId Handle(RenderDevice& device);

private:
    void Release();

    PixelImage _image;
    bool _smooth;
    std::string _name;
    uint64_t _deviceSerial = 0;
    TextureId _id = kNoTexture;
    bool _dirty = true;
    bool _sizeChanged = false;
    Int2 _uploadedSize;
    uint64_t _version = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace cascade
