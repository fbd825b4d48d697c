#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

namespace cascade {
namespace {

ITextRasterizer* gRasterizer = nullptr;

std::string FirstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths) {
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return {};
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    if (lines.empty() || (!text.empty() && text.back() == '\n')) lines.push_back({});
    return lines;
}

size_t CodePoints(const std::string& s) {
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

int Column(TextAnchor a) { return int(a) % 3; }
int Row(TextAnchor a) { return int(a) / 3; }

}  // namespace

const std::string& Fonts::Fallback() {
    static const std::string path = FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    return path;
}

const std::string& Fonts::Rounded() {
    static const std::string path = [] {
        std::string p = FirstExisting({"/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
                                       "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"});
        return p.empty() ? Fallback() : p;
    }();
    return path;
}

const std::string& Fonts::RoundedAlternative() {
    static const std::string path = [] {
        std::string p = FirstExisting({"/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"});
        return p.empty() ? Rounded() : p;
    }();
    return path;
}

void Text::SetRasterizer(ITextRasterizer* rasterizer) { gRasterizer = rasterizer; }
ITextRasterizer* Text::Rasterizer() { return gRasterizer; }

float Text::PixelsPerUnit() const {
    // The on-screen scale of the rectangle's vertical axis (canvas scale included).
    Vec3 s = GetTransform().LossyScale();
    float k = std::fabs(s.y);
    return k > 1e-6f ? k : 1.0f;
}

Text::Layout Text::Build(float fontSize, float ppu) const {
    Layout layout;
    layout.fontSize = fontSize;
    layout.pixelsPerUnit = ppu;
    int px = std::max(1, int(std::lround(fontSize * ppu)));
    std::vector<std::string> lines = SplitLines(_text);
    if (!gRasterizer || _font.empty()) {
        size_t widest = 0;
        for (auto& l : lines) widest = std::max(widest, CodePoints(l));
        layout.pixels = {0.56f * float(px) * float(widest), 1.25f * float(px) * float(lines.size())};
        return layout;
    }
    int lineHeight = std::max(1, gRasterizer->LineHeight(_font, px));
    std::vector<std::shared_ptr<const Bitmap>> rendered;
    int width = 0;
    for (auto& l : lines) {
        auto bmp = l.empty() ? nullptr : gRasterizer->RasterizeLine(_font, px, l);
        if (bmp) width = std::max(width, bmp->Width());
        rendered.push_back(std::move(bmp));
    }
    int height = lineHeight * int(lines.size());
    layout.pixels = {float(width), float(height)};
    if (width <= 0) return layout;
    auto block = std::make_shared<Bitmap>(width, height);
    int column = Column(_alignment);
    for (size_t i = 0; i < rendered.size(); ++i) {
        const Bitmap* line = rendered[i].get();
        if (!line) continue;
        int x0 = column == 0 ? 0 : column == 1 ? (width - line->Width()) / 2 : width - line->Width();
        int y0 = int(i) * lineHeight;
        for (int y = 0; y < line->Height() && y0 + y < height; ++y)
            std::copy_n(line->Pixels() + size_t(y) * size_t(line->Width()) * 4, size_t(line->Width()) * 4,
                        block->Pixels() + (size_t(y0 + y) * size_t(width) + size_t(x0)) * 4);
    }
    layout.bitmap = std::move(block);
    return layout;
}

const Text::Layout& Text::GetLayout() const {
    float ppu = PixelsPerUnit();
    Vec2 rectSize = GetRectTransform().GetRect().Size();
    std::ostringstream key;
    key << _font << '|' << _fontSize << '|' << ppu << '|' << int(_alignment) << '|' << _bestFit << '|' << _minFontSize
        << '|' << (_bestFit ? rectSize.x : 0) << 'x' << (_bestFit ? rectSize.y : 0) << '|' << (gRasterizer != nullptr)
        << '|' << _text;
    if (key.str() == _layoutKey) return _layout;
    _layoutKey = key.str();
    _layout = Build(_fontSize, ppu);
    if (_bestFit && _layout.pixels.x > 0) {
        // Shrink in proportion, then step down while the rounding of glyph sizes still overflows.
        Vec2 units = _layout.pixels / ppu;
        float k = std::min({1.0f, rectSize.x / std::max(units.x, 1e-3f), rectSize.y / std::max(units.y, 1e-3f)});
        float size = std::max(_minFontSize, _fontSize * k);
        for (int guard = 0; guard < 8 && size < _fontSize; ++guard) {
            _layout = Build(size, ppu);
            Vec2 u = _layout.pixels / ppu;
            if ((u.x <= rectSize.x + 0.5f && u.y <= rectSize.y + 0.5f) || size <= _minFontSize) break;
            size = std::max(_minFontSize, size * 0.94f);
        }
    }
    return _layout;
}

Vec2 Text::PreferredSize() const {
    float ppu = PixelsPerUnit();
    return Build(_fontSize, ppu).pixels / ppu;
}

float Text::EffectiveFontSize() const { return GetLayout().fontSize; }

Rect Text::TextRect() const {
    const Layout& layout = GetLayout();
    Rect r = GetRectTransform().GetRect();
    Vec2 size = layout.pixels / layout.pixelsPerUnit;
    int column = Column(_alignment), row = Row(_alignment);
    float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - size.x) * 0.5f : r.x + r.width - size.x;
    float y = row == 0 ? r.y + r.height - size.y : row == 1 ? r.y + (r.height - size.y) * 0.5f : r.y;
    return {x, y, size.x, size.y};
}

std::shared_ptr<const Bitmap> Text::MainTexture() const { return GetLayout().bitmap; }

void Text::PopulateMesh(UIMesh& mesh) const {
    const Layout& layout = GetLayout();
    if (!layout.bitmap) return;
    Rect r = TextRect();
    // Put the texels on whole screen pixels, so the glyphs are not smeared by filtering.
    Mat4 m = GetTransform().LocalToWorldMatrix();
    Vec3 corner = m.MultiplyPoint3x4({r.x, r.y, 0});
    Vec2 snap{std::round(corner.x) - corner.x, std::round(corner.y) - corner.y};
    Vec3 sx = m.MultiplyVector({1, 0, 0}), sy = m.MultiplyVector({0, 1, 0});
    if (std::fabs(sx.y) < 1e-6f && std::fabs(sy.x) < 1e-6f && sx.x != 0 && sy.y != 0) {
        r.x += snap.x / sx.x;
        r.y += snap.y / sy.y;
    }
    mesh.AddQuad(r.Min(), r.Max(), DrawColor(), {0, 1}, {1, 0});
}

}  // namespace cascade
