/*
 * Turns a label's string into one texture and places it as a single quad inside the label's
 * rectangle. Build splits the string, rasterises each line and, when pixels are wanted, packs the
 * lines into one aligned block. GetLayout caches that result under a key made from its inputs, and
 * the mesh, texture, text rectangle and effective size are all read from it, so they agree with
 * each other. Sizes are pixels inside Build and are divided by the pixels-per-unit scale to return
 * to canvas units.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "engine/ui/rect_transform.h"

namespace cascade {
namespace {

/// The platform's rasteriser behind the interface.
class PlatformRasterizer final : public ITextRasterizer {
public:
    RasterizedText RasterizeLine(const std::string& utf8, const TextStyle& style) override {
        return TextRasterizer::Shared().Render(utf8, style);
    }
    // The height comes from a fixed sample, so it depends on the pixel size and not on which
    // letters a line holds.
    int LineHeight(int pixelSize) override {
        return int(std::lround(TextRasterizer::Shared().Measure("Ag", pixelSize).y));
    }
};

// Shared by every label and never deleted here, so whoever sets it must keep it alive while labels
// use it.
ITextRasterizer* gRasterizer = nullptr;

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    // getline yields nothing for an empty string or after a final '\n', so the missing empty line
    // is added: "a\n" gives two lines, and "" gives one.
    if (lines.empty() || (!text.empty() && text.back() == '\n')) lines.push_back({});
    return lines;
}

// Column and Row rely on TextAnchor being declared row by row, three to a row: MiddleRight is 5,
// so column 2, row 1.
int Column(TextAnchor a) {
    return int(a) % 3;
}
int Row(TextAnchor a) {
    return int(a) / 3;
}

// White, so the vertex colour tints it; shadows come from a Shadow component unless asked for.
TextStyle DefaultStyle() {
    TextStyle style;
    style.fill = Color::White();
    style.outlineWidth = 0;
    style.outline = Color::Clear();
    style.shadow = Color::Clear();
    style.shadowOffset = {};
    style.tightBounds = false;  // line boxes keep baselines steady when the text changes
    return style;
}

}  // namespace

Text::Text() : _style(DefaultStyle()) {
    SetRaycastTarget(false);
}

void Text::SetRasterizer(ITextRasterizer* rasterizer) {
    gRasterizer = rasterizer;
}

ITextRasterizer& Text::Rasterizer() {
    static PlatformRasterizer platform;
    return gRasterizer ? *gRasterizer : platform;
}

void Text::SetOutline(Color color, float width) {
    _style.outline = color;
    _style.outlineWidth = std::max(0.0f, width);
}

void Text::SetDropShadow(Color color, Vec2 offset) {
    _style.shadow = color;
    _style.shadowOffset = offset;
}

// A scale near zero yields 1, because callers divide by the result.
float Text::PixelsPerUnit() const {
    // The on-screen scale of the rectangle's vertical axis (canvas scale included).
    float k = std::fabs(GetTransform().LossyScale().y);
    return k > 1e-6f ? k : 1.0f;
}

// Lines are rasterised even when withPixels is false, since the width is taken from their images;
// only the packing into a texture is skipped.
Text::Layout Text::Build(float fontSize, float ppu, bool withPixels) const {
    Layout layout;
    layout.fontSize = fontSize;
    layout.pixelsPerUnit = ppu;
    ITextRasterizer& raster = Rasterizer();
    TextStyle style = _style;
    style.pixelSize = std::max(1, int(std::lround(fontSize * ppu)));
    std::vector<std::string> lines = SplitLines(_text);
    int lineHeight = std::max(1, raster.LineHeight(style.pixelSize));
    std::vector<RasterizedText> rendered;
    int width = 0, padding = 0;
    for (const std::string& line : lines) {
        RasterizedText r = line.empty() ? RasterizedText{} : raster.RasterizeLine(line, style);
        if (!r.image.Empty()) {
            width = std::max(width, r.image.Width() - 2 * r.padding);
            padding = std::max(padding, r.padding);
        }
        // Empty lines are stored too, so the index still gives each line's vertical position.
        rendered.push_back(std::move(r));
    }
    int height = lineHeight * int(lines.size());
    layout.pixels = {float(width), float(height)};
    layout.padding = padding;
    if (width <= 0 || !withPixels) return layout;
    PixelImage block(width + 2 * padding, height + 2 * padding);
    int column = Column(_alignment);
    for (size_t i = 0; i < rendered.size(); ++i) {
        const RasterizedText& line = rendered[i];
        if (line.image.Empty()) continue;
        int lineWidth = line.image.Width() - 2 * line.padding;
        int x0 = padding - line.padding +
                 (column == 0   ? 0
                  : column == 1 ? (width - lineWidth) / 2
                                : width - lineWidth);
        int y0 = padding - line.padding + int(i) * lineHeight;
        for (int y = 0; y < line.image.Height(); ++y)
            for (int x = 0; x < line.image.Width(); ++x) {
                int bx = x0 + x, by = y0 + y;
                if (bx < 0 || by < 0 || bx >= block.Width() || by >= block.Height()) continue;
                // Lines do not overlap, except for shadows reaching into the next line's box.
                Rgba8 src = line.image.At(x, y);
                Rgba8& dst = block.At(bx, by);
                // The more opaque texel wins, so a line's transparent padding cannot erase its
                // neighbour's glyphs.
                if (src.a > dst.a) dst = src;
            }
    }
    layout.texture = std::make_shared<Texture>(std::move(block), true, "Text");
    return layout;
}

const Text::Layout& Text::GetLayout() const {
    float ppu = PixelsPerUnit();
    Vec2 rectSize = GetRectTransform().GetRect().Size();
    std::ostringstream key;
    // The rectangle's size counts only with best fit, so resizing other labels keeps their
    // texture. The key is never empty, so the first call always builds.
    key << _fontSize << '|' << ppu << '|' << int(_alignment) << '|' << _bestFit << '|' << _minFontSize << '|'
        << (_bestFit ? rectSize.x : 0) << 'x' << (_bestFit ? rectSize.y : 0) << '|' << gRasterizer << '|'
        << _style.outlineWidth << ',' << _style.outline.a << ',' << _style.shadow.a << ','
        << _style.shadowOffset.x << ',' << _style.shadowOffset.y << '|' << _text;
    if (key.str() == _layoutKey) return _layout;
    _layoutKey = key.str();
    _layout = Build(_fontSize, ppu, !_bestFit);
    if (_bestFit) {
        // Shrink in proportion, then step down while the rounding of glyph sizes still overflows.
        Vec2 units = _layout.pixels / ppu;
        float k =
            std::min({1.0f, rectSize.x / std::max(units.x, 1e-3f), rectSize.y / std::max(units.y, 1e-3f)});
        float size = std::max(_minFontSize, _fontSize * k);
        // Text 200 units wide in a 100 unit rectangle goes from size 48 to 24; if that still
        // measures over 100.5, the next try is 22.56. The loop ends at the minimum size or after
        // eight tries.
        for (int guard = 0; guard < 8 && size < _fontSize; ++guard) {
            Layout trial = Build(size, ppu, false);
            Vec2 u = trial.pixels / ppu;
            if ((u.x <= rectSize.x + 0.5f && u.y <= rectSize.y + 0.5f) || size <= _minFontSize) break;
            size = std::max(_minFontSize, size * 0.94f);
        }
        _layout = Build(size, ppu, true);
    }
    return _layout;
}

// Bypasses the cache and best fit, so each call rasterises the lines again.
Vec2 Text::PreferredSize() const {
    float ppu = PixelsPerUnit();
    return Build(_fontSize, ppu, false).pixels / ppu;
}

float Text::EffectiveFontSize() const {
    return GetLayout().fontSize;
}

Rect Text::TextRect() const {
    const Layout& layout = GetLayout();
    Rect r = GetRectTransform().GetRect();
    Vec2 size = layout.pixels / layout.pixelsPerUnit;
    int column = Column(_alignment), row = Row(_alignment);
    float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - size.x) * 0.5f : r.x + r.width - size.x;
    // y points up, so the top row gets the largest offset: text 40 high in a rectangle 100 high
    // starts at 60, 30 or 0 above its bottom.
    float y = row == 0 ? r.y + r.height - size.y : row == 1 ? r.y + (r.height - size.y) * 0.5f : r.y;
    return {x, y, size.x, size.y};
}

TexturePtr Text::MainTexture() const {
    return GetLayout().texture;
}

void Text::PopulateMesh(UIMesh& mesh) const {
    const Layout& layout = GetLayout();
    if (!layout.texture) return;
    Rect r = TextRect();
    float pad = float(layout.padding) / layout.pixelsPerUnit;
    // The texture includes the padding, so the quad must grow by the same amount to keep the
    // glyphs at their size.
    r = {r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad};
    // Put the texels on whole screen pixels, so the glyphs are not smeared by filtering.
    Mat4 m = GetTransform().LocalToWorldMatrix();
    Vec3 corner = m.MultiplyPoint3x4({r.x, r.y, 0});
    Vec3 sx = m.MultiplyVector({1, 0, 0}), sy = m.MultiplyVector({0, 1, 0});
    // Snapping applies only to unrotated text, and the non-zero checks protect the divisions that
    // turn a pixel shift into local units: a corner at 10.3 with scale 2 moves by -0.15.
    if (std::fabs(sx.y) < 1e-6f && std::fabs(sy.x) < 1e-6f && sx.x != 0 && sy.y != 0) {
        r.x += (std::round(corner.x) - corner.x) / sx.x;
        r.y += (std::round(corner.y) - corner.y) / sy.y;
    }
    // The v coordinates are flipped because the block stores the first line in its lowest rows,
    // while the quad's y points up.
    mesh.AddQuad(r.Min(), r.Max(), DrawColor(), {0, 1}, {1, 0});
}

}  // namespace cascade
