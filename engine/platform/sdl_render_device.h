#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/render_device.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Vertex;

namespace cascade {

/// RenderDevice on an SDL_Renderer: a window's renderer (GPU or software) or SDL's software
/// renderer drawing into memory, which needs no display at all.
class SdlRenderDevice final : public RenderDevice {
public:
    /// A software renderer into a surface of this size; nullptr (and the reason) if SDL refuses.
    static std::unique_ptr<SdlRenderDevice> CreateOffscreen(int width, int height, std::string* error = nullptr);
    /// The renderer of a window the caller keeps open for as long as the device lives. With
    /// `software` false SDL picks its accelerated renderer (SDL_RENDER_DRIVER chooses which),
    /// falling back to software when there is none.
    static std::unique_ptr<SdlRenderDevice> CreateForWindow(SDL_Window* window, bool software,
                                                            std::string* error = nullptr);
    ~SdlRenderDevice() override;

    /// Whether an OpenGL renderer string names a rasteriser that runs on the CPU (Mesa's
    /// llvmpipe, softpipe, swrast): there SDL's own software renderer is the faster one.
    static bool IsSoftwareGl(std::string_view glRenderer);
    /// The OpenGL renderer string of a GL-based renderer; empty for any other.
    const std::string& GlRenderer() const { return _glRenderer; }
    /// The SDL pixel format of the targets CreateTarget makes: a software window's own.
    uint32_t TargetFormat() const;

    std::string Name() const override;
    bool IsSoftware() const override { return _software; }
    Int2 OutputSize() const override;

    void Clear(Color color) override;
    TextureId CreateTexture(const PixelImage& image, bool smooth = true) override;
    void UpdateTexture(TextureId texture, const PixelImage& image) override;
    void DestroyTexture(TextureId texture) override;
    void DrawGeometry(std::span<const DeviceVertex> vertices, std::span<const int32_t> indices, TextureId texture,
                      BlendMode blend) override;
    void DrawRect(const Rect& destination, TextureId texture, const Rect& source, Rgba8 color,
                  BlendMode blend) override;
    TextureId CreateTarget(Int2 size) override;
    bool SetTarget(TextureId target) override;
    void SetClipRect(const Rect* rect) override;
    PixelImage ReadPixels() override;
    void Present() override;

    /// Offscreen only: a new surface of this size (the frame's content is lost).
    bool ResizeOffscreen(int width, int height);
    bool IsOffscreen() const { return _surface != nullptr; }

    /// Software only: copies of textures kept at the size and tint they are drawn at (see DrawRect).
    size_t SizedCopyCount() const { return _sizedCopies.size(); }
    size_t SizedCopyBytes() const { return _sizedCopyBytes; }
    /// Frames a sized copy is kept without being drawn, and the most all copies may take.
    static constexpr uint64_t kSizedCopyFrames = 30;
    static constexpr size_t kSizedCopyBudget = size_t(2) << 20;

private:
    SdlRenderDevice() = default;
    SDL_Texture* Lookup(TextureId id) const;
    TextureId Store(SDL_Texture* texture);
    Int2 TargetSize() const;
    // Opaque triangles of one colour each, drawn straight into the output's pixels; false when
    // they are not that or the output's pixels are out of reach (SDL then draws them).
    bool FillFlat(std::span<const DeviceVertex> vertices, std::span<const int32_t> indices, int height);
    int TargetHeight() const;

    // A part of a texture at a drawn size and tint. SDL's software renderer scales and tints a
    // copy on every draw (a temporary surface each time); a sprite drawn the same way frame
    // after frame is made once at that size and tint and then copied as it is.
    struct SizedKey {
        TextureId texture;
        int sx, sy, sw, sh;  // source pixels
        int w, h;            // drawn size
        uint32_t tint;       // r, g, b, a
        bool operator==(const SizedKey&) const = default;
    };
    struct SizedKeyHash {
        size_t operator()(const SizedKey& k) const;
    };
    struct SizedCopy {
        SDL_Texture* texture = nullptr;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
    };
    SDL_Texture* SizedCopyFor(SDL_Texture* source, const SizedKey& key);
    SDL_Texture* MakeSizedCopy(SDL_Texture* source, const SizedKey& key);
    void DropSizedCopies(TextureId texture);  // every copy of one texture; kNoTexture: all
    void EvictSizedCopies();

    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;  // offscreen target; nullptr for a window
    SDL_Window* _window = nullptr;    // a window's, whose surface a software renderer draws into
    bool _software = false;
    std::string _name;
    std::string _glRenderer;
    uint32_t _targetFormat = 0;  // 0: the textures' own
    std::vector<SDL_Texture*> _textures;  // id - 1 indexes; freed slots are nullptr
    std::vector<TextureId> _freeIds;
    std::vector<SDL_Vertex> _scratch;
    TextureId _target = kNoTexture;
    std::unordered_map<SizedKey, SizedCopy, SizedKeyHash> _sizedCopies;
    // Draws seen once: a copy is made when the same draw comes again in the next frame, so a
    // sprite that changes size every frame (a block's label in motion) makes none.
    std::unordered_map<SizedKey, uint64_t, SizedKeyHash> _sizedSeen;
    size_t _sizedCopyBytes = 0;
    uint64_t _frame = 1;
};

}  // namespace cascade
