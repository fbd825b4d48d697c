/*
 * Keeps pixels in memory with at most one copy on a device, which Handle creates, updates in place
 * or replaces at draw time, so several SetImage calls between draws cost one upload.
 */
#include "engine/render/texture.h"

namespace cascade {

Texture::Texture(PixelImage image, bool smooth, std::string name)
    : _image(std::move(image)), _smooth(smooth), _name(std::move(name)) {}

Texture::~Texture() {
    Release();
}

void Texture::Release() {
    if (_id == kNoTexture) return;
    // The device is looked up by serial because it may be gone already; then only the id is
    // forgotten.
    if (RenderDevice* device = RenderDevice::FindBySerial(_deviceSerial)) device->DestroyTexture(_id);
    _id = kNoTexture;
    _deviceSerial = 0;
}

void Texture::SetImage(PixelImage image) {
    // Against the size on the device, which several changes between two draws may leave behind.
    if (_id != kNoTexture)
        _sizeChanged = _sizeChanged || image.Width() != _uploadedSize.x || image.Height() != _uploadedSize.y;
    _image = std::move(image);
    _dirty = true;
    ++_version;
}

TextureId Texture::Handle(RenderDevice& device) {
    if (_image.Empty()) return kNoTexture;
    // Another device or another image size needs a new texture, so the old one goes first.
    if (_deviceSerial != device.Serial() || _sizeChanged) Release();
    if (_id == kNoTexture) {
        _id = device.CreateTexture(_image, _smooth);
        _deviceSerial = device.Serial();
        _uploadedSize = {_image.Width(), _image.Height()};
    } else if (_dirty) {
        device.UpdateTexture(_id, _image);
    }
    _dirty = false;
    _sizeChanged = false;
    return _id;
}

}  // namespace cascade
