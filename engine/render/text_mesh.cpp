/*
 * Draws a line of text as one textured quad. Setters only record the wanted text and look; Render
 * compares them with what the held texture was made from, and goes to the shared cache when they
 * differ or the size on screen has drifted too far. The quad's world size comes from the character
 * size, so changing the raster size alters sharpness and hardly the layout.
 */
#include "engine/render/text_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/render_context.h"
#include "engine/render/text_cache.h"
#include "engine/scene/transform.h"

namespace cascade {
namespace {
constexpr int kMinPixels = 8;
constexpr int kMaxPixels = 220;

// Font sizes come in steps of about 10 %, so that labels of similar sizes share rasterisations.
int Bucket(float pixels) {
    // For 31 pixels the loop passes 27.6 and stops at 30.4, the first step not below 30.07, giving
    // 30.
    float size = kMinPixels;
    while (size < pixels * 0.97f && size < kMaxPixels) size *= 1.1f;
    return std::clamp(int(std::lround(size)), kMinPixels, kMaxPixels);
}

float ColumnLength(const Mat4& m, int column) {
    return std::sqrt(m.At(0, column) * m.At(0, column) + m.At(1, column) * m.At(1, column) +
                     m.At(2, column) * m.At(2, column));
}
}  // namespace

TextMesh::TextMesh() { SetDepthBias(0.05f); }

void TextMesh::SetText(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    // Has the next Render that gets that far measure the new text.
    _widthPerSize = -1;
}

void TextMesh::SetOutline(Color color, float widthInSizes) {
    _style.outline = color;
    _style.outlineWidth = std::max(0.0f, widthInSizes);
}

void TextMesh::SetShadow(Color color, Vec2 offsetInSizes) {
    _style.shadow = color;
    _style.shadowOffset = offsetInSizes;
}

void TextMesh::Render(RenderContext& context) {
    // Reset before the early returns, so a label that is not drawn reports no size.
    _drawnSize = {};
    if (_text.empty() || _characterSize <= 0 || _alpha <= 0) return;
    Mat4 m = GetTransform().LocalToWorldMatrix();
    float scaleX = ColumnLength(m, 0), scaleY = ColumnLength(m, 1);
    if (scaleX < 1e-6f || scaleY < 1e-6f) return;
    Vec3 centre = m.MultiplyPoint3x4({});
    float depth = context.Depth(centre);
    if (depth <= context.GetCamera().NearClipPlane()) return;

    if (_widthPerSize < 0) {
        Vec2 measured = TextRasterizer::Shared().Measure(_text, 100);
        _widthPerSize = measured.x / 100.0f;
    }
    float fit = 1;
    // With a width ratio of 3, size 0.5 and a limit of 1.2, the line would be 1.5 wide; fit is 0.8
    // and the size 0.4.
    if (_maxWidth > 0 && _widthPerSize * _characterSize > _maxWidth) fit = _maxWidth / (_widthPerSize * _characterSize);
    float size = _characterSize * fit;

    // Rasterise near the size on screen; keep the texture while it stays close, so a label that
    // scales in an animation is not rasterised again every frame.
    float onScreen = size * scaleY * context.PixelsPerUnit(depth);
    bool sameLook = _texture && _rasterText == _text && _rasterStyle == _style;
    // A 50 pixel raster serves from 27.5 to 60 pixels on screen.
    bool sizeOk = sameLook && onScreen <= float(_rasterSize) * 1.2f && onScreen >= float(_rasterSize) * 0.55f;
    if (!sizeOk) {
        // The pixel size goes into a copy only; in _style it would make the look comparison fail
        // after each change of size.
        TextStyle style = _style;
        style.pixelSize = Bucket(onScreen);
        const TextCache::Entry& entry = TextCache::Shared().Get(_text, style);
        // Sharing ownership keeps the texture alive if the cache evicts the entry.
        _texture = entry.texture;
        _padding = entry.padding;
        _rasterSize = style.pixelSize;
        _rasterText = _text;
        _rasterStyle = _style;
    }
    if (!_texture) return;

    // The texture includes its margins, so outline and shadow enlarge the quad instead of
    // shrinking the letters.
    float unitsPerPixel = size / float(_rasterSize);
    Vec2 half{float(_texture->Width()) * unitsPerPixel * 0.5f, float(_texture->Height()) * unitsPerPixel * 0.5f};
    _drawnSize = half * 2.0f;
    Color tint(1, 1, 1, _alpha);
    std::array<WorldVertex, 4> quad{{
        {m.MultiplyPoint3x4({-half.x, -half.y, 0}), tint, {0, 1}},
        {m.MultiplyPoint3x4({half.x, -half.y, 0}), tint, {1, 1}},
        {m.MultiplyPoint3x4({half.x, half.y, 0}), tint, {1, 0}},
        {m.MultiplyPoint3x4({-half.x, half.y, 0}), tint, {0, 0}},
    }};
    static constexpr uint32_t kIndices[6] = {0, 3, 2, 0, 2, 1};
    context.DrawTriangles(quad, kIndices, _texture.get(), BlendMode::Alpha, SortingOrder(), DepthBias(), true);
}

}  // namespace cascade
