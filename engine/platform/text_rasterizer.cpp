/*
 * Renders a line of UTF-8 text with SDL_ttf into an image, with an optional outline and shadow.
 * Measure and Render both get their fonts from Get, which starts the library on first use and
 * keeps fonts open by pixel size. Render turns glyphs into alpha masks, works out the padding and
 * crop, then composites the layers from back to front. The font path and the open fonts are shared
 * state, and outline settings change the fonts themselves.
 */
#include "engine/platform/text_rasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"

namespace cascade {
namespace {
// Tried in this order; the first file that exists is used.
constexpr const char* kFontCandidates[] = {
    "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
constexpr size_t kMaxOpenSizes = 24;

// An alpha mask of the text: white glyphs rendered blended, read as coverage.
struct Mask {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
};

// The text is copied because SDL_ttf needs a terminating zero, which a string_view does not
// promise. Any failure gives a mask of width 0, which Render checks for.
Mask RenderMask(TTF_Font* font, std::string_view text) {
    Mask mask;
    std::string line(text);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return mask;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return mask;
    mask.width = rgba->w;
    mask.height = rgba->h;
    mask.alpha.resize(size_t(mask.width) * size_t(mask.height));
    SDL_LockSurface(rgba);
    for (int y = 0; y < mask.height; ++y) {
        // Rows are stepped by pitch, since a surface may pad them beyond width * 4 bytes. Alpha is
        // the fourth byte of each RGBA32 pixel.
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
        for (int x = 0; x < mask.width; ++x) mask.alpha[size_t(y) * size_t(mask.width) + size_t(x)] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return mask;
}

// Straight-alpha "over" of a coloured mask onto the image at an offset.
void Composite(PixelImage& image, const Mask& mask, int ox, int oy, Color color) {
    if (color.a <= 0) return;
    for (int y = 0; y < mask.height; ++y) {
        int iy = y + oy;
        if (iy < 0 || iy >= image.Height()) continue;
        for (int x = 0; x < mask.width; ++x) {
            int ix = x + ox;
            if (ix < 0 || ix >= image.Width()) continue;
            float sa = mask.alpha[size_t(y) * size_t(mask.width) + size_t(x)] / 255.0f * color.a;
            if (sa <= 0) continue;
            Rgba8& d = image.At(ix, iy);
            float da = d.a / 255.0f;
            // Coverage 0.5 over a pixel of alpha 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Colours are
            // weighted by their alpha and divided by this sum, which is above zero because sa of
            // zero or less was skipped.
            float oa = sa + da * (1 - sa);
            auto mix = [&](float s, uint8_t dc) {
                return uint8_t(std::clamp((s * sa + dc / 255.0f * da * (1 - sa)) / oa, 0.0f, 1.0f) * 255.0f + 0.5f);
            };
            d = {mix(color.r, d.r), mix(color.g, d.g), mix(color.b, d.b), uint8_t(std::clamp(oa, 0.0f, 1.0f) * 255.0f + 0.5f)};
        }
    }
}
}  // namespace

TextRasterizer& TextRasterizer::Shared() {
    static TextRasterizer rasterizer;
    return rasterizer;
}

TextRasterizer::TextRasterizer() = default;

TextRasterizer::~TextRasterizer() {
    // Fonts must be closed while SDL_ttf is still running.
    CloseFonts();
    if (_ok) TTF_Quit();
}

void TextRasterizer::CloseFonts() {
    for (auto& [size, fonts] : _fonts) {
        if (fonts.fill) TTF_CloseFont(static_cast<TTF_Font*>(fonts.fill));
        if (fonts.outline) TTF_CloseFont(static_cast<TTF_Font*>(fonts.outline));
    }
    _fonts.clear();
}

bool TextRasterizer::Init() {
    // The search and start-up run once, and a failure is remembered too, so a missing font is
    // logged a single time.
    if (_initTried) return _ok;
    _initTried = true;
    if (const char* custom = std::getenv("CASCADE_FONT"); custom && *custom) {
        if (std::filesystem::exists(custom)) _fontPath = custom;
        else Log::Warning("CASCADE_FONT names ", custom, ", which does not exist; using the default font");
    }
    if (_fontPath.empty())
        for (const char* candidate : kFontCandidates)
            if (std::filesystem::exists(candidate)) {
                _fontPath = candidate;
                break;
            }
    if (_fontPath.empty()) {
        Log::Error("No font found (install fonts-quicksand, fonts-comfortaa or fonts-dejavu-core); text is not drawn");
        return false;
    }
    if (TTF_Init() != 0) {
        Log::Error("Cannot start SDL_ttf: ", TTF_GetError());
        return false;
    }
    _ok = true;
    return true;
}

// Opens a real size, since a file that exists may still not load as a font.
bool TextRasterizer::Available() { return Init() && Get(32) != nullptr; }

const std::string& TextRasterizer::FontPath() {
    Init();
    return _fontPath;
}

// Sizes are clamped to 4..1024 before the lookup, so 2 and 4 share an entry. The returned pointer
// holds until a later call for a new size closes all fonts, which happens once 24 sizes are open;
// callers must not keep it.
TextRasterizer::Fonts* TextRasterizer::Get(int pixelSize) {
    if (!Init()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 1024);
    auto it = _fonts.find(pixelSize);
    if (it != _fonts.end()) return it->second.fill ? &it->second : nullptr;
    if (_fonts.size() >= kMaxOpenSizes) CloseFonts();
    Fonts fonts;
    fonts.fill = TTF_OpenFont(_fontPath.c_str(), pixelSize);
    if (!fonts.fill) {
        Log::Error("Cannot open the font ", _fontPath, ": ", TTF_GetError());
        _ok = false;
        return nullptr;
    }
    // The outline width is a setting of the font, so the rim has a font of its own and the fill's
    // stays plain. If this one fails to open, text is drawn without a rim.
    fonts.outline = TTF_OpenFont(_fontPath.c_str(), pixelSize);
    TTF_SetFontHinting(static_cast<TTF_Font*>(fonts.fill), TTF_HINTING_LIGHT);
    if (fonts.outline) TTF_SetFontHinting(static_cast<TTF_Font*>(fonts.outline), TTF_HINTING_LIGHT);
    return &(_fonts[pixelSize] = fonts);
}

// Measures the plain fill; outline, shadow and padding are not included.
Vec2 TextRasterizer::Measure(std::string_view text, int pixelSize) {
    Fonts* fonts = Get(pixelSize);
    if (!fonts || text.empty()) return {};
    std::string line(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(static_cast<TTF_Font*>(fonts->fill), line.c_str(), &w, &h) != 0) return {};
    return {float(w), float(h)};
}

RasterizedText TextRasterizer::Render(std::string_view text, const TextStyle& style) {
    RasterizedText out;
    Fonts* fonts = Get(style.pixelSize);
    if (!fonts || text.empty()) return out;
    auto* fill = static_cast<TTF_Font*>(fonts->fill);
    Mask body = RenderMask(fill, text);
    if (body.width == 0) return out;

    // Widths and offsets are fractions of the pixel size: an outline of 0.05 at size 40 is 2
    // pixels.
    int outlinePx = style.outline.a > 0 ? int(std::lround(style.outlineWidth * float(style.pixelSize))) : 0;
    Mask rim;
    if (outlinePx > 0 && fonts->outline) {
        auto* outline = static_cast<TTF_Font*>(fonts->outline);
        // Changing the outline makes SDL_ttf drop its cached glyphs, so it is set only when the
        // width differs.
        if (fonts->outlinePixels != outlinePx) {
            TTF_SetFontOutline(outline, outlinePx);
            fonts->outlinePixels = outlinePx;
        }
        rim = RenderMask(outline, text);
    }
    int shadowX = int(std::lround(style.shadowOffset.x * float(style.pixelSize)));
    int shadowY = -int(std::lround(style.shadowOffset.y * float(style.pixelSize)));  // image rows grow down
    if (style.shadow.a <= 0) shadowX = shadowY = 0;
    // One padding serves all four sides. An outline of 2 with a shadow moved by 3 and 1 gives 2 +
    // 3 + 1 = 6, the last pixel being a spare edge.
    int pad = outlinePx + std::max(std::abs(shadowX), std::abs(shadowY)) + 1;

    // Ink bounds of the fill, so the image can be cropped around what is drawn.
    int minX = 0, minY = 0, maxX = body.width - 1, maxY = body.height - 1;
    if (style.tightBounds) {
        // The bounds start inside out, so the first inked pixel sets all four and maxX stays -1 if
        // there is none. Alpha of 8 or less does not count as ink.
        minX = body.width, minY = body.height, maxX = -1, maxY = -1;
        for (int y = 0; y < body.height; ++y)
            for (int x = 0; x < body.width; ++x)
                if (body.alpha[size_t(y) * size_t(body.width) + size_t(x)] > 8) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        if (maxX < 0) return out;  // only spaces
    }
    int contentW = maxX - minX + 1, contentH = maxY - minY + 1;
    PixelImage image(contentW + 2 * pad, contentH + 2 * pad);
    // Puts the first ink pixel at the padding: with minX 3 and pad 6 the body starts at 3, and its
    // column 3 lands on 6.
    int bodyX = pad - minX, bodyY = pad - minY;
    const Mask& shadowShape = rim.width ? rim : body;
    // The rim mask is larger than the body by the outline on each side, so it starts that much
    // further up and left to stay centred on it.
    int shapeOffset = rim.width ? outlinePx : 0;
    // Back to front: shadow, rim, fill. The shadow takes the rim's shape when there is one, so it
    // matches the outlined silhouette.
    if (shadowX || shadowY) Composite(image, shadowShape, bodyX - shapeOffset + shadowX, bodyY - shapeOffset + shadowY, style.shadow);
    if (rim.width) Composite(image, rim, bodyX - outlinePx, bodyY - outlinePx, style.outline);
    Composite(image, body, bodyX, bodyY, style.fill);
    out.image = std::move(image);
    out.padding = pad;
    return out;
}

}  // namespace cascade
