/*
 * Builds the geometry of an image: a plain quad, a nine-part sliced frame, or a part of either
 * revealed by a fill amount. PopulateMesh takes the rectangle from DrawingRect and picks the
 * builder by type; texture coordinates come from UvAt or, for sliced parts, straight from the
 * sprite. HitTest uses the same rectangle and mapping to read the texel under the pointer. The
 * shadow is a sliced mesh of its own, made from a soft sprite and sharing only the border sizes
 * with the image.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ui/rect_transform.h"
#include "engine/ui/sprites.h"

namespace cascade {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

/// Where a ray from a point inside (or on the edge of) a rectangle leaves it.
Vec2 RayExit(Rect r, Vec2 p, float degrees) {
    // The ray is p + d * t. Each axis gives the t at which it meets the side it heads for, and the
    // smaller one is the exit.
    Vec2 d{std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)};
    // In floats the cosine of 90 degrees is a tiny negative number, not 0. From a point on the
    // left edge, a ray straight up would then meet that edge at t = 0 and never leave its start.
    if (std::fabs(d.x) < 1e-6f) d.x = 0;
    if (std::fabs(d.y) < 1e-6f) d.y = 0;
    float inf = std::numeric_limits<float>::infinity();
    float tx = d.x > 0 ? (r.x + r.width - p.x) / d.x : d.x < 0 ? (r.x - p.x) / d.x : inf;
    float ty = d.y > 0 ? (r.y + r.height - p.y) / d.y : d.y < 0 ? (r.y - p.y) / d.y : inf;
    float t = std::max(0.0f, std::min(tx, ty));
    Vec2 q = p + d * t;
    // Land exactly on the edge the ray left through, so shares add up without gaps.
    q.x = std::clamp(q.x, r.x, r.x + r.width);
    q.y = std::clamp(q.y, r.y, r.y + r.height);
    return q;
}

float Wrap360(float a) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

}  // namespace

// Returns the filled region as a fan: the centre, the point where the starting ray leaves the
// rectangle, the corners swept over in order, then the exit of the final ray. It is empty for a
// zero amount or an empty rectangle.
std::vector<Vec2> RadialFillPolygon(Rect r, Image::FillMethod method, int origin, bool clockwise,
                                    float amount) {
    std::vector<Vec2> polygon;
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0 || r.width <= 0 || r.height <= 0) return polygon;
    origin = std::clamp(origin, 0, 3);
    Vec2 lo = r.Min(), hi = r.Max(), mid = r.Center();
    Vec2 centre;
    float range, start;
    switch (method) {
        case Image::FillMethod::Radial90: {
            const Vec2 corners[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
            centre = corners[origin];
            range = 90;
            // Angles run counterclockwise from the right. From the lower-left corner (origin 0) a
            // clockwise fill starts at 90, pointing up, and a counterclockwise one at 0, pointing
            // right; both stay inside the rectangle. Each next origin turns the start by -90.
            start = 90.0f - 90.0f * float(origin) - (clockwise ? 0.0f : 90.0f);
            break;
        }
        case Image::FillMethod::Radial180: {
            const Vec2 edges[4] = {{mid.x, lo.y}, {lo.x, mid.y}, {mid.x, hi.y}, {hi.x, mid.y}};
            centre = edges[origin];
            range = 180;
            start = 180.0f - 90.0f * float(origin) - (clockwise ? 0.0f : 180.0f);
            break;
        }
        default:
            centre = mid;
            range = 360;
            // Origin 0 starts downwards, 1 to the right, 2 up and 3 to the left, whatever the
            // direction of the sweep.
            start = -90.0f + 90.0f * float(origin);
            break;
    }
    float sweep = range * amount;
    float sign = clockwise ? -1.0f : 1.0f;

    struct Corner {
        float offset;
        Vec2 point;
    };
    std::vector<Corner> inside;
    const Vec2 corners[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
    float eps = 1e-3f;
    for (Vec2 c : corners) {
        Vec2 d = c - centre;
        if (d.Length() < 1e-4f * (r.width + r.height)) continue;  // the fill's own centre corner
        float angle = std::atan2(d.y, d.x) / kDegToRad;
        // Degrees from the start, measured along the sweep. For a clockwise half fill of a square
        // from the bottom, start is -90 and sweep 180: the lower-left corner at -135 gives 45 and
        // the upper-left at 135 gives 135, both inside, while the upper-right at 45 gives 225 and
        // is left out.
        float offset = Wrap360((angle - start) * sign);
        // Corners lying on the first or last ray are left out, as RayExit already supplies those
        // points.
        if (offset > eps && offset < sweep - eps) inside.push_back({offset, c});
    }
    std::sort(inside.begin(), inside.end(),
              [](const Corner& a, const Corner& b) { return a.offset < b.offset; });

    polygon.push_back(centre);
    polygon.push_back(RayExit(r, centre, start));
    for (const Corner& c : inside) polygon.push_back(c.point);
    polygon.push_back(RayExit(r, centre, start + sign * sweep));
    return polygon;
}

void Image::SetFillAmount(float amount) {
    // clamp would let NaN through, since its comparisons with NaN are false, so NaN becomes 0
    // first.
    _fillAmount = std::clamp(std::isnan(amount) ? 0.0f : amount, 0.0f, 1.0f);
}

TexturePtr Image::MainTexture() const {
    return _sprite ? _sprite->texture : nullptr;
}

void Image::SetNativeSize() {
    if (!_sprite) return;
    RectTransform& rt = GetRectTransform();
    Vec2 size = _sprite->NativeSize();
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
}

Rect Image::DrawingRect() const {
    Rect r = GetRectTransform().GetRect();
    // Sliced images fill the whole rectangle, whatever preserveAspect says.
    if (!_preserveAspect || !_sprite || _type == Type::Sliced) return r;
    Vec2 native = _sprite->NativeSize();
    if (native.x <= 0 || native.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    float spriteRatio = native.x / native.y, rectRatio = r.width / r.height;
    Vec2 pivot = GetRectTransform().Pivot();
    if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        // The spare width is shared out by the pivot. A square sprite in a 200 by 100 rectangle
        // gets w = 100, and a pivot of 0.5 moves it 50 to the right; a pivot of 0 keeps it at the
        // left edge.
        float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

Vec2 Image::UvAt(Rect r, Vec2 p) const {
    Vec2 f{r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0};
    // The fraction counts upwards from the bottom while v runs down, hence the flip when there is
    // no sprite.
    return _sprite ? _sprite->Uv(f) : Vec2{f.x, 1 - f.y};
}

void Image::PopulateMesh(UIMesh& mesh) const {
    Color c = DrawColor();
    Rect r = DrawingRect();
    if (r.width <= 0 || r.height <= 0) return;
    switch (_type) {
        case Type::Sliced:
            if (_sprite && _sprite->HasBorder()) {
                PopulateSliced(mesh, r, c);
                return;
            }
            // A sprite without borders has nothing to slice and is drawn as a plain quad below.
            break;
        case Type::Filled:
            PopulateFilled(mesh, r, c);
            return;
        case Type::Simple:
            break;
    }
    mesh.AddQuad(r.Min(), r.Max(), c, UvAt(r, r.Min()), UvAt(r, r.Max()));
}

void Image::SlicedBorders(Rect r, float b[4]) const {
    // Needs a sprite. The result is in canvas units, ordered left, bottom, right, top.
    float ppu = _sprite->pixelsPerUnit * _ppuMultiplier;
    b[0] = _sprite->borderLeft / ppu;
    b[1] = _sprite->borderBottom / ppu;
    b[2] = _sprite->borderRight / ppu;
    b[3] = _sprite->borderTop / ppu;
    // A rectangle smaller than its borders shrinks them in proportion instead of overlapping.
    if (b[0] + b[2] > r.width && b[0] + b[2] > 0) {
        // Borders of 30 and 10 in a width of 20 give k = 0.5 and become 15 and 5, which leaves no
        // middle column.
        float k = r.width / (b[0] + b[2]);
        b[0] *= k;
        b[2] *= k;
    }
    if (b[1] + b[3] > r.height && b[1] + b[3] > 0) {
        float k = r.height / (b[1] + b[3]);
        b[1] *= k;
        b[3] *= k;
    }
}

void Image::PopulateSliced(UIMesh& mesh, Rect r, Color c) const {
    float b[4];
    SlicedBorders(r, b);
    const Sprite& s = *_sprite;
    const Rect& tr = s.textureRect;
    float xs[4] = {r.x, r.x + b[0], r.x + r.width - b[2], r.x + r.width};
    float ys[4] = {r.y, r.y + b[1], r.y + r.height - b[3], r.y + r.height};
    // Texture fractions use the full borders even when the drawn ones were shrunk, so a squeezed
    // corner still shows its whole artwork.
    float fx[4] = {0, s.borderLeft / tr.width, 1 - s.borderRight / tr.width, 1};
    float fy[4] = {0, s.borderBottom / tr.height, 1 - s.borderTop / tr.height, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !_fillCenter) continue;
            // A missing border, or a middle used up by shrinking, leaves a strip of no size.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            mesh.AddQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, c, s.Uv({fx[i], fy[j]}),
                         s.Uv({fx[i + 1], fy[j + 1]}));
        }
}

void Image::PopulateFilled(UIMesh& mesh, Rect r, Color c) const {
    float amount = _fillAmount;
    if (amount <= 0) return;
    if (amount >= 1) {
        if (_sprite && _sprite->HasBorder() &&
            (_fillMethod == FillMethod::Horizontal || _fillMethod == FillMethod::Vertical))
            PopulateSliced(mesh, r, c);
        else
            mesh.AddQuad(r.Min(), r.Max(), c, UvAt(r, r.Min()), UvAt(r, r.Max()));
        return;
    }
    if (_fillMethod == FillMethod::Horizontal || _fillMethod == FillMethod::Vertical) {
        Rect f = r;
        bool sliced = _sprite && _sprite->HasBorder();
        if (_fillMethod == FillMethod::Horizontal) {
            f.width = r.width * amount;
            // With a quarter of a 200 wide rectangle filled from the right, f is 50 wide and
            // starts 150 in.
            if (_fillOrigin == int(OriginHorizontal::Right)) f.x = r.x + r.width - f.width;
        } else {
            f.height = r.height * amount;
            if (_fillOrigin == int(OriginVertical::Top)) f.y = r.y + r.height - f.height;
        }
        if (!sliced) {
            // Texture coordinates are taken relative to the full rectangle, so the fill uncovers
            // the image instead of squashing it.
            mesh.AddQuad(f.Min(), f.Max(), c, UvAt(r, f.Min()), UvAt(r, f.Max()));
            return;
        }
        // A sliced sprite keeps its corners: the nine parts are cut at the fill's edge.
        UIMesh parts;
        PopulateSliced(parts, r, c);
        // Every four vertices are one quad from AddQuad, with the lower-left corner first and the
        // upper-right third. Each quad is intersected with the fill rectangle and dropped if
        // nothing remains.
        for (size_t q = 0; q + 3 < parts.vertices.size(); q += 4) {
            const UIVertex& lo = parts.vertices[q];
            const UIVertex& hi = parts.vertices[q + 2];
            Vec2 a{std::max(lo.position.x, f.x), std::max(lo.position.y, f.y)};
            Vec2 b{std::min(hi.position.x, f.x + f.width), std::min(hi.position.y, f.y + f.height)};
            if (b.x <= a.x || b.y <= a.y) continue;
            auto uv = [&](Vec2 p) {
                // The cut corner's place within its part picks the matching texture point: a part
                // from 0 to 40 cut at 30 gives 0.75 of the way between its two u values.
                float tx = hi.position.x > lo.position.x
                               ? (p.x - lo.position.x) / (hi.position.x - lo.position.x)
                               : 0;
                float ty = hi.position.y > lo.position.y
                               ? (p.y - lo.position.y) / (hi.position.y - lo.position.y)
                               : 0;
                return Vec2{lo.uv.x + (hi.uv.x - lo.uv.x) * tx, lo.uv.y + (hi.uv.y - lo.uv.y) * ty};
            };
            mesh.AddQuad(a, b, c, uv(a), uv(b));
        }
        return;
    }
    std::vector<Vec2> polygon = RadialFillPolygon(r, _fillMethod, _fillOrigin, _fillClockwise, amount);
    if (polygon.size() < 3) return;
    uint32_t base = uint32_t(mesh.vertices.size());
    for (Vec2 p : polygon) mesh.AddVertex(p, c, UvAt(r, p));
    // Triangles fan out from the centre, which is the first vertex: five points give three
    // triangles. Indices are offset by base because the mesh may already hold vertices.
    for (uint32_t i = 1; i + 1 < polygon.size(); ++i) mesh.AddTriangle(base, base + i, base + i + 1);
}

bool Image::HitTest(Vec2 p) const {
    if (!Graphic::HitTest(p)) return false;
    // The alpha test needs a positive threshold and a textured sprite that isn't sliced; otherwise
    // the whole rectangle counts. The fill amount plays no part, so the unfilled area of an image
    // can be hit too.
    if (_alphaHit <= 0 || !_sprite || !_sprite->texture || _type == Type::Sliced) return true;
    Rect r = DrawingRect();
    // With the alpha test on, the bands left free by preserveAspect don't count as a hit.
    if (p.x < r.x || p.y < r.y || p.x > r.x + r.width || p.y > r.y + r.height) return false;
    Vec2 uv = UvAt(r, p);
    const PixelImage& pixels = _sprite->texture->GetImage();
    if (pixels.Empty()) return true;
    // A point on the far edge has u = 1, which in a texture 256 wide would be column 256; the
    // clamp brings it back to 255.
    int x = std::clamp(int(uv.x * float(pixels.Width())), 0, pixels.Width() - 1);
    int y = std::clamp(int(uv.y * float(pixels.Height())), 0, pixels.Height() - 1);
    return float(pixels.At(x, y).a) / 255.0f >= _alphaHit;
}

void Image::PopulateShadow(const Shadow& shadow, std::vector<UIBatch>& out) const {
    Rect r = DrawingRect();
    if (r.width <= 0 || r.height <= 0) return;
    float radius = shadow.CornerRadius();
    if (radius < 0) {
        if (_type == Type::Sliced && _sprite && _sprite->HasBorder()) {
            float b[4];
            SlicedBorders(r, b);
            // One radius serves all four corners, so the widest border decides.
            radius = std::max({b[0], b[1], b[2], b[3]});
        } else {
            radius = std::min(r.width, r.height) * 0.5f;
        }
    }
    // A radius above half the shorter side would make opposite corners overlap.
    radius = std::min(radius, std::min(r.width, r.height) * 0.5f);
    float blur = std::max(0.0f, shadow.Softness());
    auto sprite = Sprites::SoftShadow(radius, blur);
    // Fade the shadow with the image, so a panel fading out takes its shadow along.
    Color c = shadow.EffectColor();
    c.a *= DrawColor().a;
    // Grows by the blur on every side before the offset: 100 by 50 with a blur of 18 becomes 136
    // by 86.
    Rect outer{r.x - blur + shadow.EffectDistance().x, r.y - blur + shadow.EffectDistance().y,
               r.width + 2 * blur, r.height + 2 * blur};
    UIBatch batch{sprite->texture, BlendMode::Alpha, {}};
    const Sprite& s = *sprite;
    float border = s.borderLeft / s.pixelsPerUnit;
    // Capped at half the size so that opposite strips never cross; when the cap applies, the
    // middle is empty and the loop skips it.
    float bx = std::min(border, outer.width * 0.5f), by = std::min(border, outer.height * 0.5f);
    float xs[4] = {outer.x, outer.x + bx, outer.x + outer.width - bx, outer.x + outer.width};
    float ys[4] = {outer.y, outer.y + by, outer.y + outer.height - by, outer.y + outer.height};
    float f = s.borderLeft / s.textureRect.width;
    float fs[4] = {0, f, 1 - f, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            batch.mesh.AddQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, c, s.Uv({fs[i], fs[j]}),
                               s.Uv({fs[i + 1], fs[j + 1]}));
        }
    out.push_back(std::move(batch));
}

}  // namespace cascade
