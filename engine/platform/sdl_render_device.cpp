/*
 * Draws textured and solid rectangles and triangles through an SDL renderer, bound either to a
 * window or to a surface in memory. Callers hold small integer ids that index a table of SDL
 * textures, and each draw resolves its id, flips y from bottom-up to SDL's top-down and issues the
 * SDL call. On the software renderer two shortcuts cut the cost: scaled or tinted rectangles are
 * kept as ready-made copies, and opaque flat triangles are written straight into the surface.
 * Present ends a frame by advancing the frame counter, which ages those copies. Positions are
 * flipped against the current target's height, so SetTarget must come before the draws and the
 * clip meant for it.
 */
#include "engine/platform/sdl_render_device.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/log.h"
#include "engine/platform/flat_triangles.h"

namespace cascade {
namespace {
// Textures are kept in the format software targets use, so the software blitter never converts.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

SDL_BlendMode ToSdl(BlendMode blend) {
    switch (blend) {
        case BlendMode::Opaque:
            return SDL_BLENDMODE_NONE;
        case BlendMode::Alpha:
            return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive:
            return SDL_BLENDMODE_ADD;
    }
    // Reached only by a value outside the enum, which then blends like Alpha.
    return SDL_BLENDMODE_BLEND;
}

// SDL's software triangle fill spreads a texture's first w - 1 texels over its width and shows
// the last one only at the very edge. Unnoticeable on large textures, it loses half of a 2-texel
// one, so textures with a short side are stored enlarged, which keeps the loss under 2 %.
constexpr int kShortSide = 16, kEnlargedSide = 64, kMaxSide = 4096;

// Gives the whole-number factor that brings the short side to at least 64 texels, unless the long
// side would pass 4096. A 2x8 image gets (64 + 1) / 2 = 32 and is stored as 64x256; a 2x1000 image
// is held to 4096 / 1000 = 4. An empty image returns 1 before either division.
int SoftwareEnlargement(const PixelImage& image) {
    int shortest = std::min(image.Width(), image.Height()), longest = std::max(image.Width(), image.Height());
    if (shortest >= kShortSide || shortest <= 0) return 1;
    int factor = (kEnlargedSide + shortest - 1) / shortest;
    // Past 4096 the division gives 0, so the outer max keeps the factor at 1.
    return std::max(1, std::min(factor, kMaxSide / longest));
}

// Repeats each texel factor times in both directions, without smoothing. Callers see no
// difference, because DrawRect and DrawGeometry address textures by fractions of their size, not
// by texels.
PixelImage Enlarged(const PixelImage& image, int factor) {
    PixelImage out(image.Width() * factor, image.Height() * factor);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) out.At(x, y) = image.At(x / factor, y / factor);
    return out;
}

// Converts into a temporary buffer and copies that over the whole texture, so the texture must
// already have the image's exact size and kTextureFormat. On false SDL_GetError has the reason.
bool Upload(SDL_Texture* texture, const PixelImage& image) {
    std::vector<Uint32> converted(size_t(image.Width()) * size_t(image.Height()));
    if (SDL_ConvertPixels(image.Width(), image.Height(), SDL_PIXELFORMAT_RGBA32, image.Data(),
                          image.Width() * 4, kTextureFormat, converted.data(), image.Width() * 4) != 0)
        return false;
    return SDL_UpdateTexture(texture, nullptr, converted.data(), image.Width() * 4) == 0;
}
}  // namespace

// ResizeOffscreen does the real work here: on a new device there is nothing to replace, so it just
// makes the first surface and renderer. Sizes of zero or less become 1.
std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateOffscreen(int width, int height, std::string* error) {
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
    device->_software = true;
    device->_name = "software (offscreen)";
    if (!device->ResizeOffscreen(width, height)) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    return device;
}

// Tries the accelerated renderer first unless software is asked for, then falls back to the
// software one. If both fail, error holds the reason of the software attempt and the other is only
// in the log. The device keeps the window pointer, but its destructor leaves the window alone.
std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateForWindow(SDL_Window* window, bool software,
                                                                  std::string* error) {
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
    SDL_Renderer* renderer = nullptr;
    if (!software) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) Log::Warning("No accelerated renderer (", SDL_GetError(), "); drawing in software");
    }
    if (!renderer) {
        // Without this SDL shows a software frame through a GPU texture, loading the GL driver
        // (on machines without a GPU, Mesa with LLVM: 60 MB and a texture upload per frame).
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    device->_renderer = renderer;
    device->_window = window;
    // Looks at the renderer SDL really made rather than at the request, as the fallback above may
    // have changed it. The flag set here turns on texture enlargement, sized copies and FillFlat.
    device->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || SDL_strcmp(info.name, "software") == 0;
    device->_name = info.name ? info.name : "unknown";
    if (device->_software) {
        // A layer copied to the window every frame is kept in the window's own format, so the
        // copy is a plain one rather than a conversion of every pixel.
        SDL_Surface* frame = SDL_GetWindowSurface(window);
        // Other pixel sizes leave _targetFormat as it was, and TargetFormat falls back to
        // kTextureFormat when it is zero.
        if (frame && frame->format && frame->format->BytesPerPixel == 4) device->_targetFormat = frame->format->format;
    }
    if (device->_name.starts_with("opengl")) {
        // The renderer made its context current; ask the driver what it runs on.
        using GetString = const unsigned char* (*)(unsigned int);
        constexpr unsigned int kGlRenderer = 0x1F01;
        // Looked up at run time, so this code needs no link to an OpenGL library. If the function
        // or its answer is missing, _glRenderer is left as it was.
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
        if (text) device->_glRenderer = reinterpret_cast<const char*>(text);
    }
    return device;
}

// Searches for known names of CPU rasterizers anywhere in the string, ignoring case, so "llvmpipe
// (LLVM)" matches. An empty string counts as not software.
bool SdlRenderDevice::IsSoftwareGl(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(cpu) != std::string::npos) return true;
    return false;
}

// Textures go before their renderer, since SDL_DestroyRenderer frees any that remain and
// destroying them afterwards would touch freed memory. The surface goes last because the renderer
// draws into it.
SdlRenderDevice::~SdlRenderDevice() {
    DropSizedCopies(kNoTexture);
    for (SDL_Texture* texture : _textures)
        if (texture) SDL_DestroyTexture(texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

// Builds the new surface and renderer before touching the old ones, so a failure returns false
// with the device still usable as it was. On success every texture id the caller holds is void and
// may be handed out again for a different texture.
bool SdlRenderDevice::ResizeOffscreen(int width, int height) {
    if (_renderer && !_surface) return false;  // a window's size follows the window
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width > 0 ? width : 1, height > 0 ? height : 1,
                                                          32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return false;
    }
    // Textures belong to a renderer: move them over by re-reading their pixels is not possible
    // on every renderer, so a resize starts with no textures and callers recreate them.
    DropSizedCopies(kNoTexture);
    for (SDL_Texture*& texture : _textures)
        if (texture) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    _freeIds.clear();
    // Every slot is now empty, so every id is free. Store takes from the back: with three slots
    // the next texture gets id 3.
    for (size_t i = 0; i < _textures.size(); ++i) _freeIds.push_back(TextureId(i + 1));
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
    _renderer = renderer;
    _surface = surface;
    return true;
}

std::string SdlRenderDevice::Name() const {
    return _name;
}

Int2 SdlRenderDevice::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return {w, h};
}

// SDL clears the whole target, even outside the clip rectangle. The blend mode set here stays on
// the renderer, which is why solid fills set their own each time.
void SdlRenderDevice::Clear(Color color) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, color.R8(), color.G8(), color.B8(), color.A8());
    SDL_RenderClear(_renderer);
}

// Returns kNoTexture for an empty image or when SDL fails. Drawing with that id is still valid and
// gives a plain fill in the draw's colour.
TextureId SdlRenderDevice::CreateTexture(const PixelImage& image, bool smooth) {
    if (image.Empty()) return kNoTexture;
    // Only the stored texture grows; UpdateTexture must compute the same factor to recognise the
    // size again.
    int factor = _software ? SoftwareEnlargement(image) : 1;
    SDL_Texture* texture = SDL_CreateTexture(_renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC,
                                             image.Width() * factor, image.Height() * factor);
    if (!texture) {
        Log::Warning("Cannot create a ", image.Width(), "x", image.Height(), " texture: ", SDL_GetError());
        return kNoTexture;
    }
    if (!Upload(texture, factor > 1 ? Enlarged(image, factor) : image)) {
        Log::Warning("Cannot fill a texture: ", SDL_GetError());
        SDL_DestroyTexture(texture);
        return kNoTexture;
    }
    SDL_SetTextureScaleMode(texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return Store(texture);
}

// An id is its slot's index plus one, so slot 0 has id 1. Freed slots are reused before the table
// grows, which means an id can name a new texture after DestroyTexture.
TextureId SdlRenderDevice::Store(SDL_Texture* texture) {
    if (!_freeIds.empty()) {
        TextureId id = _freeIds.back();
        _freeIds.pop_back();
        _textures[id - 1] = texture;
        return id;
    }
    _textures.push_back(texture);
    return TextureId(_textures.size());
}

uint32_t SdlRenderDevice::TargetFormat() const {
    return _targetFormat ? _targetFormat : kTextureFormat;
}

// Returns kNoTexture when the renderer cannot draw into textures or creation fails. Sides below 1
// are raised to 1.
TextureId SdlRenderDevice::CreateTarget(Int2 size) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(_renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE))
        return kNoTexture;
    SDL_Texture* texture = SDL_CreateTexture(_renderer, TargetFormat(), SDL_TEXTUREACCESS_TARGET,
                                             std::max(1, size.x), std::max(1, size.y));
    if (!texture) return kNoTexture;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return Store(texture);
}

// Makes later draws go to a texture, or back to the window or surface with kNoTexture.
bool SdlRenderDevice::SetTarget(TextureId target) {
    SDL_Texture* texture = Lookup(target);
    // An unknown id has to stop here: its null texture would tell SDL to switch to the default
    // target and report success.
    if (target != kNoTexture && !texture) return false;
    if (SDL_SetRenderTarget(_renderer, texture) != 0) return false;
    // Set only once SDL has accepted the change, so TargetSize and the y flip keep matching where
    // SDL draws.
    _target = target;
    return true;
}

Int2 SdlRenderDevice::TargetSize() const {
    if (SDL_Texture* target = Lookup(_target)) {
        int w = 0, h = 0;
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
        return {w, h};
    }
    return OutputSize();
}

int SdlRenderDevice::TargetHeight() const {
    return TargetSize().y;
}

// Draws a rectangle whose y is its bottom edge, in pixels of the current target. The source is in
// fractions of the texture, measured from its first row, and is not flipped. An id without a
// texture gives a solid fill.
void SdlRenderDevice::DrawRect(const Rect& d, TextureId textureId, const Rect& source, Rgba8 color,
                               BlendMode blend) {
    if (d.width <= 0 || d.height <= 0) return;
    float height = float(TargetHeight());
    // On a target 100 high, y = 10 with height 20 becomes SDL's top edge 100 - 30 = 70.
    SDL_FRect destination{d.x, height - (d.y + d.height), d.width, d.height};
    SDL_Texture* texture = Lookup(textureId);
    if (!texture) {
        SDL_SetRenderDrawBlendMode(_renderer, ToSdl(blend));
        SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(_renderer, &destination);
        return;
    }
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    // On a texture 64 wide, x = 0.25 with width 0.5 selects 32 texels from texel 16. A part that
    // rounds to no texels is not drawn.
    SDL_Rect src{int(std::lround(source.x * float(w))), int(std::lround(source.y * float(h))),
                 int(std::lround(source.width * float(w))), int(std::lround(source.height * float(h)))};
    if (src.w <= 0 || src.h <= 0) return;
    if (_software) {
        // The software renderer draws whole pixels: the size it would scale to.
        SDL_Rect whole{int(destination.x), int(destination.y), int(destination.w), int(destination.h)};
        bool tinted = color.r != 255 || color.g != 255 || color.b != 255 || color.a != 255;
        Int2 target = TargetSize();
        // Rectangles wholly outside the target get no copy, so they take nothing from the memory
        // budget.
        bool seen = whole.x < target.x && whole.y < target.y && whole.x + whole.w > 0 && whole.y + whole.h > 0;
        // An untinted draw at the source's own size needs no scaling or tinting, so a copy would
        // save nothing.
        if (seen && whole.w > 0 && whole.h > 0 && (tinted || whole.w != src.w || whole.h != src.h)) {
            // Tint is packed with red in the top byte and alpha in the lowest, so (255, 128, 0,
            // 255) is 0xFF8000FF. MakeSizedCopy unpacks it in the same order.
            SizedKey key{textureId, src.x, src.y, src.w, src.h, whole.w, whole.h,
                         uint32_t(color.r) << 24 | uint32_t(color.g) << 16 | uint32_t(color.b) << 8 | color.a};
            if (SDL_Texture* copy = SizedCopyFor(texture, key)) {
                SDL_SetTextureBlendMode(copy, ToSdl(blend));
                // No colour or alpha modulation is set, because the tint is already in the copy's
                // pixels; applying it here would tint twice.
                SDL_RenderCopy(_renderer, copy, nullptr, &whole);
                return;
            }
        }
    }
    SDL_SetTextureBlendMode(texture, ToSdl(blend));
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_RenderCopyF(_renderer, texture, &src, &destination);
    // Modulation belongs to the texture and lasts until changed, so it is put back to neutral to
    // keep this tint from outliving the draw.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

// Packs the fields in pairs into 64-bit words and folds them together. Going through uint32_t
// first stops a negative coordinate from spreading its sign bits over its neighbour's half.
size_t SdlRenderDevice::SizedKeyHash::operator()(const SizedKey& k) const {
    uint64_t v = 1469598103934665603ull;
    for (uint64_t part : {uint64_t(k.texture), uint64_t(uint32_t(k.sx)) << 32 | uint32_t(k.sy),
                          uint64_t(uint32_t(k.sw)) << 32 | uint32_t(k.sh), uint64_t(uint32_t(k.w)) << 32 | uint32_t(k.h),
                          uint64_t(k.tint)})
        v = (v ^ part) * 1099511628211ull, v ^= v >> 29;
    return size_t(v);
}

// Returns the ready-made copy for this key, or null to have the caller draw directly. The first
// sighting is only noted; a second one, in the same frame or the next, makes the copy. A rectangle
// that changes size on every frame therefore never pays for copies it would use once.
SDL_Texture* SdlRenderDevice::SizedCopyFor(SDL_Texture* source, const SizedKey& key) {
    if (auto found = _sizedCopies.find(key); found != _sizedCopies.end()) {
        found->second.lastFrame = _frame;
        return found->second.texture;
    }
    auto [seen, first] = _sizedSeen.try_emplace(key, _frame);
    if (first) return nullptr;
    seen->second = _frame;
    size_t bytes = size_t(key.w) * size_t(key.h) * 4;
    // Without this check the loop below would throw out other copies for one that can never fit.
    if (bytes > kSizedCopyBudget) return nullptr;
    while (_sizedCopyBytes + bytes > kSizedCopyBudget) {
        // Make room by the copy drawn longest ago; none drawn in this frame is given up.
        auto oldest = _sizedCopies.end();
        for (auto it = _sizedCopies.begin(); it != _sizedCopies.end(); ++it)
            if (oldest == _sizedCopies.end() || it->second.lastFrame < oldest->second.lastFrame) oldest = it;
        // Giving up a copy used in this frame would likely mean remaking it in the next, so the
        // new key goes without.
        if (oldest == _sizedCopies.end() || oldest->second.lastFrame == _frame) return nullptr;
        SDL_DestroyTexture(oldest->second.texture);
        _sizedCopyBytes -= oldest->second.bytes;
        _sizedCopies.erase(oldest);
    }
    SDL_Texture* copy = MakeSizedCopy(source, key);
    if (!copy) return nullptr;
    // The iterator is still valid, since nothing since the lookup touches _sizedSeen. After a
    // failed copy the entry stays, so the next draw tries again.
    _sizedSeen.erase(seen);
    _sizedCopies.emplace(key, SizedCopy{copy, _frame, bytes});
    _sizedCopyBytes += bytes;
    return copy;
}

// Renders the source part into a new texture of the final size, then restores the target and clip
// that were in use. The caller owns the result; null means it could not be made, and the source is
// back to neutral modulation either way.
SDL_Texture* SdlRenderDevice::MakeSizedCopy(SDL_Texture* source, const SizedKey& key) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(_renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) return nullptr;
    // Uses kTextureFormat rather than TargetFormat, as the copy needs an alpha channel to blend
    // later and a window's format may have none.
    SDL_Texture* copy = SDL_CreateTexture(_renderer, kTextureFormat, SDL_TEXTUREACCESS_TARGET, key.w, key.h);
    if (!copy) return nullptr;
    // Scaled and tinted as SDL would on the draw, but written over the copy (no blending), so
    // drawing the copy blends just as drawing the texture would have.
    SDL_Rect src{key.sx, key.sy, key.sw, key.sh};
    // Read before the target changes, because afterwards SDL would no longer report the clip of
    // the target being drawn.
    bool clipped = SDL_RenderIsClipEnabled(_renderer);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(_renderer, &clip);
    bool made = SDL_SetRenderTarget(_renderer, copy) == 0;
    if (made) {
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(source, Uint8(key.tint >> 24), Uint8(key.tint >> 16), Uint8(key.tint >> 8));
        SDL_SetTextureAlphaMod(source, Uint8(key.tint));
        made = SDL_RenderCopy(_renderer, source, &src, nullptr) == 0;
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
    }
    // Back to the target being drawn, with its clipping (a change of target drops it).
    SDL_SetRenderTarget(_renderer, Lookup(_target));
    SDL_RenderSetClipRect(_renderer, clipped ? &clip : nullptr);
    if (!made) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    return copy;
}

// Forgets the copies and sightings of one texture, or of all with kNoTexture. Keys hold the id,
// not the SDL texture, so this must run before an id's pixels change or the id is reused;
// otherwise the old picture would be drawn.
void SdlRenderDevice::DropSizedCopies(TextureId texture) {
    std::erase_if(_sizedCopies, [&](auto& entry) {
        if (texture != kNoTexture && entry.first.texture != texture) return false;
        SDL_DestroyTexture(entry.second.texture);
        _sizedCopyBytes -= entry.second.bytes;
        return true;
    });
    std::erase_if(_sizedSeen,
                  [&](const auto& entry) { return texture == kNoTexture || entry.first.texture == texture; });
}

// Runs once a frame from Present. A copy last drawn in frame 10 stays through frame 10 +
// kSizedCopyFrames and is destroyed in the one after.
void SdlRenderDevice::EvictSizedCopies() {
    std::erase_if(_sizedCopies, [&](auto& entry) {
        if (entry.second.lastFrame + kSizedCopyFrames >= _frame) return false;
        SDL_DestroyTexture(entry.second.texture);
        _sizedCopyBytes -= entry.second.bytes;
        return true;
    });
    // A sighting in frame 10 still counts in frame 11 and is dropped when frame 12 begins, so only
    // draws in the same or neighbouring frames earn a copy.
    std::erase_if(_sizedSeen, [&](const auto& entry) { return entry.second + 1 < _frame; });
}

// Null for kNoTexture, for ids never handed out and for destroyed ones whose slot is still empty.
SDL_Texture* SdlRenderDevice::Lookup(TextureId id) const {
    if (id == kNoTexture || id > _textures.size()) return nullptr;
    return _textures[id - 1];
}

// Replaces the whole picture and keeps the id. The image must have the size the texture was
// created with; other sizes are logged and ignored, and an unknown id does nothing.
void SdlRenderDevice::UpdateTexture(TextureId id, const PixelImage& image) {
    SDL_Texture* texture = Lookup(id);
    if (!texture) return;
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    int factor = _software ? SoftwareEnlargement(image) : 1;
    // Compares stored sizes: in software a 2x8 image is held as 64x256, which its factor of 32
    // gives again here.
    if (w != image.Width() * factor || h != image.Height() * factor) {
        Log::Warning("Texture update of ", image.Width(), "x", image.Height(), " into a ", w / factor, "x",
                     h / factor, " texture ignored");
        return;
    }
    DropSizedCopies(id);
    Upload(texture, factor > 1 ? Enlarged(image, factor) : image);
}

void SdlRenderDevice::DestroyTexture(TextureId id) {
    SDL_Texture* texture = Lookup(id);
    if (!texture) return;
    DropSizedCopies(id);
    SDL_DestroyTexture(texture);
    // Emptying the slot makes a repeated destroy a no-op while the id is free, so the id cannot
    // enter _freeIds twice.
    _textures[id - 1] = nullptr;
    _freeIds.push_back(id);
}

// Draws indexed triangles with y pointing up, and leftover indices that form no full triangle are
// dropped: 8 indices draw two triangles. Opaque untextured ones are offered to FillFlat first, and
// SDL draws whatever it declines.
void SdlRenderDevice::DrawGeometry(std::span<const DeviceVertex> vertices, std::span<const int32_t> indices,
                                   TextureId textureId, BlendMode blend) {
    if (vertices.empty() || indices.size() < 3) return;
    int height = TargetHeight();
    if (textureId == kNoTexture && blend == BlendMode::Opaque && FillFlat(vertices, indices, height)) return;
    // A member rather than a local, so its memory is reused from call to call.
    _scratch.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const DeviceVertex& v = vertices[i];
        _scratch[i] = {{v.position.x, float(height) - v.position.y},
                       {v.color.r, v.color.g, v.color.b, v.color.a},
                       {v.uv.x, v.uv.y}};
    }
    SDL_Texture* texture = Lookup(textureId);
    if (texture)
        SDL_SetTextureBlendMode(texture, ToSdl(blend));
    else
        SDL_SetRenderDrawBlendMode(_renderer, ToSdl(blend));
    SDL_RenderGeometry(_renderer, texture, _scratch.data(), int(_scratch.size()), indices.data(),
                       int(indices.size() - indices.size() % 3));
}

// Writes single-coloured triangles directly into the surface's pixels. It returns false before
// writing any of them if something does not qualify, so the caller can hand the whole batch to SDL
// without drawing parts twice.
bool SdlRenderDevice::FillFlat(std::span<const DeviceVertex> vertices, std::span<const int32_t> indices,
                               int height) {
    // The pixels written below are those of the window or offscreen surface, so a texture target
    // cannot be served.
    if (!_software || _target != kNoTexture) return false;
    size_t count = indices.size() - indices.size() % 3;
    constexpr float kFar = 1 << 20;  // beyond this SDL's own arithmetic would overflow: leave it to SDL
    for (size_t i = 0; i < count; i += 3) {
        for (size_t k = 0; k < 3; ++k) {
            int32_t index = indices[i + k];
            // Checked at k = 0 for the first corner too, which is what lets the colour comparison
            // below use indices[i] directly.
            if (index < 0 || size_t(index) >= vertices.size()) return false;
            const DeviceVertex& v = vertices[size_t(index)];
            // Written as a negated "less than" so that NaN, which fails every comparison, is
            // turned away as well.
            if (!(std::fabs(v.position.x) < kFar && std::fabs(v.position.y) < kFar)) return false;
            // Colours may differ between triangles but not within one, as a corner gradient cannot
            // be drawn with one pixel value.
            if (v.color != vertices[size_t(indices[i])].color) return false;
        }
    }
    // What SDL has queued is drawn first, so the fills land in drawing order.
    if (SDL_RenderFlush(_renderer) != 0) return false;
    SDL_Surface* surface = _surface ? _surface : (_window ? SDL_GetWindowSurface(_window) : nullptr);
    // FlatTarget takes pixels as uint32_t, so only 4-byte formats fit.
    if (!surface || !surface->format || surface->format->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    FlatTarget target;
    target.pixels = static_cast<uint32_t*>(surface->pixels);
    target.pitch = surface->pitch;
    target.width = surface->w, target.height = surface->h;
    // The clip starts as the full surface and is narrowed only if the renderer has one, since
    // writing past SDL also skips its clipping.
    target.clipW = surface->w, target.clipH = surface->h;
    if (SDL_RenderIsClipEnabled(_renderer)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(_renderer, &clip);
        target.clipX = clip.x, target.clipY = clip.y, target.clipW = clip.w, target.clipH = clip.h;
    }
    Rgba8 mapped{};
    uint32_t pixel = 0;
    // Without this flag, a first triangle whose colour equals Rgba8{} would use the initial 0
    // instead of a mapped pixel.
    bool haveMapped = false;
    for (size_t i = 0; i < count; i += 3) {
        int x[3], y[3];
        for (size_t k = 0; k < 3; ++k) {
            const DeviceVertex& v = vertices[size_t(indices[i + k])];
            // As SDL takes a corner: the flipped position cut down to a whole pixel.
            x[k] = int(v.position.x);
            // With a height of 100, y = 30.25 becomes 69.75 and is cut to 69.
            y[k] = int(float(height) - v.position.y);
        }
        const Rgba8& color = vertices[size_t(indices[i])].color;
        // Neighbouring triangles often share a colour, so it is mapped again only when it changes.
        if (!haveMapped || color != mapped) {
            pixel = SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a);
            mapped = color;
            haveMapped = true;
        }
        FillFlatTriangle(target, x, y, pixel);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

// Limits drawing to a rectangle given with y pointing up; null removes the limit. It applies to
// the current target and is flipped by that target's height, so set it after SetTarget.
void SdlRenderDevice::SetClipRect(const Rect* rect) {
    if (!rect) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    int height = TargetHeight();
    // On a target 100 high, y = 10 with height 20 gives a top edge of 70. Fractions are cut off,
    // not rounded.
    SDL_Rect clip{int(rect->x), height - int(rect->y + rect->height), int(rect->width), int(rect->height)};
    SDL_RenderSetClipRect(_renderer, &clip);
}

// Copies the drawn pixels out as RGBA bytes, or returns an empty image on failure. With a window,
// call it before Present, since SDL does not promise what the back buffer holds afterwards.
PixelImage SdlRenderDevice::ReadPixels() {
    Int2 size = OutputSize();
    PixelImage image(size.x, size.y);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.Data(), size.x * 4) != 0) {
        Log::Warning("Cannot read the frame back: ", SDL_GetError());
        return {};
    }
    return image;
}

// Ends the frame. The counter moves first, so eviction already measures ages from the new frame.
void SdlRenderDevice::Present() {
    ++_frame;
    EvictSizedCopies();
    // Offscreen there is nothing to show, but queued draws must still be carried out for their
    // pixels to reach the surface.
    if (_surface)
        SDL_RenderFlush(_renderer);
    else
        SDL_RenderPresent(_renderer);
}

}  // namespace cascade
