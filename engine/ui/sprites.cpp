#include "engine/ui/sprites.h"

#include "engine/render/procedural_textures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace cascade {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

Vec2 Rotate(Vec2 p, float degrees) {
    float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// A function-local static is built on first use, so the cache works even when other statics ask
// for it during start-up. Access has no lock, so calls must not overlap across threads.
std::map<std::string, std::shared_ptr<const Sprite>>& Cache() {
    static std::map<std::string, std::shared_ptr<const Sprite>> cache;
    return cache;
}

template <typename Make>
std::shared_ptr<const Sprite> Cached(const std::string& key, Make&& make) {
    auto& cache = Cache();
    // make runs only on a miss, so the key has to tell apart the inputs that change the picture;
    // otherwise a later request would get the first one's sprite.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<const Sprite> sprite = make();
    cache[key] = sprite;
    return sprite;
}

/// A square sprite drawn from a shape in unit space (0..1, y up).
std::shared_ptr<Sprite> UnitSprite(const std::string& name, int size,
                                   const std::function<void(ShapePainter&, float)>& paint) {
    ShapePainter painter(size, size);
    paint(painter, float(size));
    // One texel per unit: icons are drawn into whatever rectangle holds them.
    return Sprite::FromTexture(painter.Finish(name), name, 1.0f);
}

ShapePainter::Shape Scaled(float n, std::function<float(Vec2)> unitShape) {
    // The point is divided by n and the distance multiplied back, so the soft edge stays one texel
    // wide at any size: with n = 128 a unit distance of 0.002 becomes 0.256 texels and a coverage
    // of 0.244.
    return [n, unitShape = std::move(unitShape)](Vec2 p) { return unitShape(p / n) * n; };
}

}  // namespace

// ---- distances -------------------------------------------------------------------------------

namespace sdf {

float Circle(Vec2 p, Vec2 c, float r) {
    return (p - c).Length() - r;
}

float Box(Vec2 p, Vec2 c, Vec2 half, float r) {
    // half includes the rounding: r is taken off the half size here and comes back as distance
    // below, so the box keeps its extent for r up to the smaller half. With half (10, 10) and r =
    // 4, a point (9, 10) from the centre gives q = (3, 4) and a distance of 5 - 4 = 1, outside the
    // rounded corner.
    Vec2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
    Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float Capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    Vec2 pa = p - a, ba = b - a;
    float len2 = Dot(ba, ba);
    // h is the nearest point's place along the segment, clamped so that the ends come out round.
    // From (0, 0) to (0, 10) with r = 1, the point (3, 14) gives h = 1, a length of 5 and the
    // result 4. Equal ends make a circle instead of a division by zero.
    float h = len2 > 0 ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return (pa - ba * h).Length() - r;
}

float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    // Too few corners enclose nothing, so a large positive distance leaves the texels unpainted.
    if (v.size() < 3) return 1e9f;
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec2 e = v[j] - v[i], w = p - v[i];
        // b runs from the nearest point on this edge to p. Adjacent corners must differ, because
        // the edge's squared length is the divisor. Squared distances are compared, so one square
        // root at the end is enough.
        Vec2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Dot(b, b));
        // Each edge that crosses p's height on one particular side of p flips the sign, so an odd
        // number of crossings means inside. The two mirrored tests make both winding directions
        // work, and concave outlines too.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Arc(Vec2 p, Vec2 c, float radius, float thickness, float fromDeg, float sweepDeg) {
    Vec2 d = p - c;
    float ring = std::fabs(d.Length() - radius) - thickness * 0.5f;
    if (sweepDeg >= 360) return ring;
    float angle = std::atan2(d.y, d.x) * 180.0f / kPi;
    // Adding 720 keeps the value positive before fmod, whose result takes the sign of its input.
    // With fromDeg 110, a point at -170 degrees gives 440, which is 80 degrees into the sweep.
    float offset = std::fmod(angle - fromDeg + 720.0f, 360.0f);
    if (offset <= sweepDeg) return ring;
    auto end = [&](float deg) {
        float a = deg * kPi / 180.0f;
        return Vec2{c.x + std::cos(a) * radius, c.y + std::sin(a) * radius};
    };
    // Beyond the sweep the nearest part is one of the two round end caps, so the arc reaches half
    // its thickness past both end angles.
    return std::min(Circle(p, end(fromDeg), thickness * 0.5f),
                    Circle(p, end(fromDeg + sweepDeg), thickness * 0.5f));
}

}  // namespace sdf

// ---- painter ---------------------------------------------------------------------------------

ShapePainter::ShapePainter(int width, int height) : _pixels(std::max(1, width), std::max(1, height)) {}

void ShapePainter::Over(int x, int y, Color src) {
    if (src.a <= 0) return;
    // Rows are stored top first; shapes are drawn y up.
    Rgba8& pixel = _pixels.At(x, _pixels.Height() - 1 - y);
    Color dst = pixel.ToColor();
    // Source-over blending with unpremultiplied colours: alpha 0.5 over 0.5 gives 0.75, and the
    // colour sum is divided by it so that soft edges do not darken.
    float a = src.a + dst.a * (1 - src.a);
    if (a <= 0) return;
    Color out{(src.r * src.a + dst.r * dst.a * (1 - src.a)) / a,
              (src.g * src.a + dst.g * dst.a * (1 - src.a)) / a,
              (src.b * src.a + dst.b * dst.a * (1 - src.a)) / a, a};
    pixel = Rgba8::From(out);
}

void ShapePainter::Fill(const Shape& shape, Color color) {
    Fill(shape, [color](Vec2) { return color; });
}

void ShapePainter::Fill(const Shape& shape, const std::function<Color(Vec2)>& color) {
    for (int y = 0; y < _pixels.Height(); ++y)
        for (int x = 0; x < _pixels.Width(); ++x) {
            Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
            // The edge is smoothed over one texel: full coverage at distance -0.5, half at 0, none
            // at 0.5. This holds only if shape returns distances in texels.
            float coverage = std::clamp(0.5f - shape(p), 0.0f, 1.0f);
            if (coverage <= 0) continue;
            Color c = color(p);
            c.a *= coverage;
            Over(x, y, c);
        }
}

void ShapePainter::FillFalloff(const Shape& shape, Color color, const std::function<float(float)>& alphaOf) {
    for (int y = 0; y < _pixels.Height(); ++y)
        for (int x = 0; x < _pixels.Width(); ++x) {
            // alphaOf decides the whole ramp, so shape may return any measure that alphaOf
            // understands, not just a distance in texels; Sparkle relies on this.
            float a = std::clamp(alphaOf(shape({float(x) + 0.5f, float(y) + 0.5f})), 0.0f, 1.0f);
            if (a > 0) Over(x, y, color.WithAlpha(color.a * a));
        }
}

TexturePtr ShapePainter::Finish(std::string name) {
    // The pixels are moved out, so this has to be the last call on a painter.
    return std::make_shared<Texture>(std::move(_pixels), true, std::move(name));
}

// ---- sprites ---------------------------------------------------------------------------------

std::shared_ptr<const Sprite> Sprites::RoundedRect(float radius) {
    int r = std::max(2, int(std::lround(std::max(0.0f, radius) * kTexelsPerUnit)));
    return Cached("rounded:" + std::to_string(r), [r] {
        // The border holds the rounded corner plus a spare texel, leaving a 2 by 2 middle to
        // stretch: r = 6 gives border 7 and size 16.
        int border = r + 1;
        int size = 2 * border + 2;
        ShapePainter painter(size, size);
        float half = float(size) * 0.5f;
        painter.Fill(
            [=](Vec2 p) {
                return sdf::Box(p, {half, half}, {half - 0.5f, half - 0.5f}, float(r));
            },
            Color::White());
        auto sprite = Sprite::FromTexture(painter.Finish("RoundedRect"), "RoundedRect", kTexelsPerUnit);
        sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = float(border);
        return sprite;
    });
}

std::shared_ptr<const Sprite> Sprites::RoundedFrame(float radius, float thickness) {
    int r = std::max(2, int(std::lround(std::max(0.0f, radius) * kTexelsPerUnit)));
    float t = std::max(1.0f, thickness * kTexelsPerUnit);
    // The key stores the thickness in quarter texels, so values within the same quarter share the
    // sprite drawn first: t = 2.3 gives 9.
    return Cached("frame:" + std::to_string(r) + ":" + std::to_string(int(t * 4)), [r, t] {
        int border = std::max(r, int(std::ceil(t))) + 1;
        int size = 2 * border + 2;
        ShapePainter painter(size, size);
        float half = float(size) * 0.5f;
        painter.Fill(
            [=](Vec2 p) {
                float outer = sdf::Box(p, {half, half}, {half - 0.5f, half - 0.5f}, float(r));
                // outer + t is the distance to the same box shrunk by t, so subtracting it leaves
                // a band t texels wide inside the edge.
                return sdf::Subtract(outer, outer + t);
            },
            Color::White());
        auto sprite = Sprite::FromTexture(painter.Finish("RoundedFrame"), "RoundedFrame", kTexelsPerUnit);
        sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = float(border);
        return sprite;
    });
}

std::shared_ptr<const Sprite> Sprites::SoftShadow(float radius, float blur) {
    int r = std::max(0, int(std::lround(std::max(0.0f, radius) * kTexelsPerUnit)));
    int b = std::max(1, int(std::lround(std::max(0.0f, blur) * kTexelsPerUnit)));
    return Cached("shadow:" + std::to_string(r) + ":" + std::to_string(b), [r, b] {
        // The box is inset by b on each side to leave room for the blur outside it, and the border
        // takes in both corner and blur: r = 4 and b = 6 give border 11, size 24 and a box 12
        // wide.
        int border = r + b + 1;
        int size = 2 * border + 2;
        ShapePainter painter(size, size);
        float half = float(size) * 0.5f;
        float sigma = float(b) * 0.5f;
        painter.FillFalloff(
            [=](Vec2 p) {
                return sdf::Box(p, {half, half}, {half - float(b), half - float(b)}, float(r));
            },
            Color::White(),
            [=](float d) { return 0.5f * std::erfc(d / (sigma * std::numbers::sqrt2_v<float>)); });
        auto sprite = Sprite::FromTexture(painter.Finish("SoftShadow"), "SoftShadow", kTexelsPerUnit);
        sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = float(border);
        return sprite;
    });
}

std::shared_ptr<const Sprite> Sprites::Circle() {
    return Cached("circle", [] {
        return UnitSprite("Circle", 128, [](ShapePainter& p, float n) {
            p.Fill(Scaled(n, [](Vec2 q) { return sdf::Circle(q, {0.5f, 0.5f}, 0.496f); }), Color::White());
        });
    });
}

std::shared_ptr<const Sprite> Sprites::Ring(float thickness) {
    int key = int(std::lround(thickness * 100));
    return Cached("ring:" + std::to_string(key), [thickness] {
        return UnitSprite("Ring", 128, [thickness](ShapePainter& p, float n) {
            float t = std::clamp(thickness, 0.02f, 1.0f) * 0.496f;
            p.Fill(Scaled(n,
                          [t](Vec2 q) {
                              // The centre line moves in by half the thickness, so the outer edge
                              // stays at 0.496. Thickness 1 puts it at 0.248 and closes the hole.
                              return sdf::Arc(q, {0.5f, 0.5f}, 0.496f - t * 0.5f, t);
                          }),
                   Color::White());
        });
    });
}

std::shared_ptr<const Sprite> Sprites::SoftDot() {
    // The same dot as the world's particles.
    return Cached("softdot", [] { return Sprite::FromTexture(SoftDotTexture(), "SoftDot", 1.0f); });
}

std::shared_ptr<const Sprite> Sprites::Sparkle() {
    return Cached("sparkle", [] {
        return UnitSprite("Sparkle", 64, [](ShapePainter& p, float n) {
            // A soft core and two thin crossed rays that fade towards their tips.
            p.FillFalloff(
                [n](Vec2 q) {
                    return (q / n - Vec2{0.5f, 0.5f}).Length();
                },
                Color::White(), [](float r) { return std::exp(-r * r / 0.006f); });
            p.FillFalloff(
                [n](Vec2 q) {
                    Vec2 d = q / n - Vec2{0.5f, 0.5f};
                    float ax = std::fabs(d.x), ay = std::fabs(d.y);
                    // Each term is the offset across one ray, divided by the length left to its
                    // tip, plus twice the way along it; min picks the ray that gives the brighter
                    // result.
                    return std::min(ax / std::max(0.0f, 0.5f - ay) + ay * 2.0f,
                                    ay / std::max(0.0f, 0.5f - ax) + ax * 2.0f);
                },
                Color::White(), [](float v) { return std::clamp(1.0f - v * 6.0f, 0.0f, 1.0f); });
        });
    });
}

namespace {

float StarShape(Vec2 q) {
    std::vector<Vec2> points;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between tips and notches, starting with a tip
        // straight up at (0.5, 0.9). Subtracting 0.035 at the end grows the star and rounds its
        // tips.
        float a = (90.0f + 36.0f * float(i)) * kPi / 180.0f;
        float r = i % 2 == 0 ? 0.42f : 0.19f;
        points.push_back({0.5f + std::cos(a) * r, 0.48f + std::sin(a) * r});
    }
    return sdf::Polygon(q, points) - 0.035f;
}

float GearShape(Vec2 q) {
    Vec2 c{0.5f, 0.5f};
    float d = sdf::Circle(q, c, 0.27f);
    for (int i = 0; i < 8; ++i) {
        // Turning the point back by 45 degrees per step places tooth i at that angle. A tooth
        // spans radius 0.21 to 0.41 and so overlaps the disc of radius 0.27 without a gap.
        Vec2 local = Rotate(q - c, -45.0f * float(i));
        d = sdf::Union(d, sdf::Box(local, {0.0f, 0.31f}, {0.075f, 0.1f}, 0.03f));
    }
    return sdf::Subtract(d, sdf::Circle(q, c, 0.11f));
}

float RestartShape(Vec2 q) {
    Vec2 c{0.5f, 0.5f};
    // The arc starts at 110 degrees and sweeps 290, ending at 400, that is 40 degrees, which is
    // where the arrowhead is placed.
    float d = sdf::Arc(q, c, 0.27f, 0.11f, 110.0f, 290.0f);
    // The arrowhead at the arc's end, pointing along the turn (counter-clockwise).
    float a = 40.0f * kPi / 180.0f;
    Vec2 tip{c.x + std::cos(a) * 0.27f, c.y + std::sin(a) * 0.27f};
    Vec2 along = Rotate({0, 1}, 40.0f), out = Rotate({1, 0}, 40.0f);
    std::vector<Vec2> head = {tip + out * 0.16f, tip - out * 0.16f, tip + along * 0.17f};
    return sdf::Union(d, sdf::Polygon(q, head) - 0.015f);
}

// grow is added to each radius: the index finger has radius 0.075 in the light layer and 0.103 in
// the dark outline drawn beneath it.
float HandShape(Vec2 q, float grow) {
    float d = sdf::Capsule(q, {0.40f, 0.50f}, {0.40f, 0.86f}, 0.075f + grow);           // index finger
    d = sdf::Union(d, sdf::Box(q, {0.52f, 0.38f}, {0.17f, 0.16f}, 0.09f + grow));       // palm
    d = sdf::Union(d, sdf::Capsule(q, {0.54f, 0.50f}, {0.54f, 0.57f}, 0.068f + grow));  // folded fingers
    d = sdf::Union(d, sdf::Capsule(q, {0.655f, 0.47f}, {0.655f, 0.53f}, 0.062f + grow));
    d = sdf::Union(d, sdf::Capsule(q, {0.755f, 0.42f}, {0.755f, 0.47f}, 0.055f + grow));
    d = sdf::Union(d, sdf::Capsule(q, {0.37f, 0.31f}, {0.25f, 0.46f}, 0.065f + grow));  // thumb
    return d;
}

float LockShape(Vec2 q) {
    float body = sdf::Box(q, {0.5f, 0.36f}, {0.25f, 0.2f}, 0.06f);
    float shackle = sdf::Arc(q, {0.5f, 0.58f}, 0.15f, 0.08f, 0.0f, 180.0f);
    // Straight legs join the half ring to the body: they reach down to 0.50, below the body's top
    // at 0.56.
    shackle = sdf::Union(shackle, sdf::Box(q, {0.35f, 0.55f}, {0.04f, 0.05f}));
    shackle = sdf::Union(shackle, sdf::Box(q, {0.65f, 0.55f}, {0.04f, 0.05f}));
    float keyhole =
        sdf::Union(sdf::Circle(q, {0.5f, 0.4f}, 0.045f), sdf::Box(q, {0.5f, 0.32f}, {0.02f, 0.06f}));
    return sdf::Subtract(sdf::Union(body, shackle), keyhole);
}

float SpeakerShape(Vec2 q) {
    std::vector<Vec2> cone = {{0.18f, 0.40f}, {0.32f, 0.40f}, {0.50f, 0.24f},
                              {0.50f, 0.76f}, {0.32f, 0.60f}, {0.18f, 0.60f}};
    return sdf::Polygon(q, cone) - 0.02f;
}

}  // namespace

std::shared_ptr<const Sprite> Sprites::GetIcon(Icon icon) {
    return Cached("icon:" + std::to_string(int(icon)), [icon] {
        return UnitSprite("Icon", 128, [icon](ShapePainter& p, float n) {
            Color white = Color::White();
            switch (icon) {
                case Icon::Gear:
                    p.Fill(Scaled(n, GearShape), white);
                    break;
                case Icon::Restart:
                    p.Fill(Scaled(n, RestartShape), white);
                    break;
                case Icon::Play:
                    p.Fill(Scaled(n,
                                  [](Vec2 q) {
                                      return sdf::Polygon(q,
                                                          {{0.36f, 0.26f}, {0.76f, 0.5f}, {0.36f, 0.74f}}) -
                                             0.05f;
                                  }),
                           white);
                    break;
                case Icon::Close:
                    p.Fill(Scaled(n,
                                  [](Vec2 q) {
                                      return sdf::Union(sdf::Capsule(q, {0.3f, 0.3f}, {0.7f, 0.7f}, 0.075f),
                                                        sdf::Capsule(q, {0.3f, 0.7f}, {0.7f, 0.3f}, 0.075f));
                                  }),
                           white);
                    break;
                case Icon::Check:
                    p.Fill(Scaled(n,
                                  [](Vec2 q) {
                                      return sdf::Union(
                                          sdf::Capsule(q, {0.25f, 0.52f}, {0.43f, 0.33f}, 0.075f),
                                          sdf::Capsule(q, {0.43f, 0.33f}, {0.76f, 0.70f}, 0.075f));
                                  }),
                           white);
                    break;
                case Icon::Star:
                    p.Fill(Scaled(n, StarShape), white);
                    break;
                case Icon::Hand: {
                    // A white hand with a soft dark outline, so it reads over any board.
                    p.FillFalloff(Scaled(n,
                                         [](Vec2 q) {
                                             return HandShape(q + Vec2{0.015f, 0.03f}, 0.0f);
                                         }),
                                  Color(0.05f, 0.07f, 0.15f, 0.35f),
                                  [n](float d) { return 1.0f - d / (0.05f * n); });
                    p.Fill(Scaled(n, [](Vec2 q) { return HandShape(q, 0.028f); }), Color::FromRgb(0x2C3A5E));
                    p.Fill(Scaled(n, [](Vec2 q) { return HandShape(q, 0.0f); }), [n](Vec2 q) {
                        return Color::Lerp(Color::FromRgb(0xE8ECF6), Color::White(), q.y / n);
                    });
                    p.Fill(Scaled(n,
                                  [](Vec2 q) {
                                      return sdf::Box(q, {0.56f, 0.17f}, {0.15f, 0.075f}, 0.04f);
                                  }),
                           Color::FromRgb(0x2C3A5E));
                    p.Fill(Scaled(n,
                                  [](Vec2 q) {
                                      return sdf::Box(q, {0.56f, 0.17f}, {0.125f, 0.05f}, 0.03f);
                                  }),
                           Color::FromRgb(0x7FB2FF));
                    break;
                }
                case Icon::Spinner:
                    p.Fill(
                        Scaled(n,
                               [](Vec2 q) {
                                   return sdf::Arc(q, {0.5f, 0.5f}, 0.34f, 0.11f, 90.0f, 280.0f);
                               }),
                        [n](Vec2 q) {
                            Vec2 d = q / n - Vec2{0.5f, 0.5f};
                            float angle = std::atan2(d.y, d.x) * 180.0f / kPi;
                            float offset = std::fmod(angle - 90.0f + 720.0f, 360.0f) / 280.0f;
                            return Color::White().WithAlpha(0.25f + 0.75f * std::clamp(offset, 0.0f, 1.0f));
                        });
                    break;
                case Icon::Lock:
                    p.Fill(Scaled(n, LockShape), white);
                    break;
                case Icon::SoundOn:
                    p.Fill(
                        Scaled(
                            n,
                            [](Vec2 q) {
                                float d = SpeakerShape(q);
                                d = sdf::Union(d, sdf::Arc(q, {0.5f, 0.5f}, 0.13f, 0.06f, -45.0f, 90.0f));
                                return sdf::Union(d, sdf::Arc(q, {0.5f, 0.5f}, 0.25f, 0.06f, -45.0f, 90.0f));
                            }),
                        white);
                    break;
                case Icon::SoundOff:
                    p.Fill(
                        Scaled(n,
                               [](Vec2 q) {
                                   float d = SpeakerShape(q);
                                   d = sdf::Union(d, sdf::Capsule(q, {0.6f, 0.38f}, {0.8f, 0.62f}, 0.04f));
                                   return sdf::Union(d, sdf::Capsule(q, {0.6f, 0.62f}, {0.8f, 0.38f}, 0.04f));
                               }),
                        white);
                    break;
                case Icon::Vibration:
                    p.Fill(Scaled(n,
                                  [](Vec2 q) {
                                      float phone = sdf::Box(q, {0.5f, 0.5f}, {0.14f, 0.24f}, 0.05f);
                                      phone = sdf::Subtract(
                                          phone, sdf::Box(q, {0.5f, 0.52f}, {0.085f, 0.16f}, 0.02f));
                                      float waves = 1e9f;
                                      for (float side : {-1.0f, 1.0f}) {
                                          waves = sdf::Union(
                                              waves, sdf::Capsule(q, {0.5f + side * 0.23f, 0.38f},
                                                                  {0.5f + side * 0.23f, 0.62f}, 0.025f));
                                          waves = sdf::Union(
                                              waves, sdf::Capsule(q, {0.5f + side * 0.31f, 0.43f},
                                                                  {0.5f + side * 0.31f, 0.57f}, 0.025f));
                                      }
                                      return sdf::Union(phone, waves);
                                  }),
                           white);
                    break;
                case Icon::Pause:
                    p.Fill(Scaled(n,
                                  [](Vec2 q) {
                                      return sdf::Union(sdf::Box(q, {0.38f, 0.5f}, {0.07f, 0.22f}, 0.04f),
                                                        sdf::Box(q, {0.62f, 0.5f}, {0.07f, 0.22f}, 0.04f));
                                  }),
                           white);
                    break;
                case Icon::Arrow:
                    p.Fill(Scaled(n,
                                  [](Vec2 q) {
                                      float shaft = sdf::Capsule(q, {0.5f, 0.2f}, {0.5f, 0.7f}, 0.06f);
                                      float head =
                                          sdf::Polygon(q, {{0.26f, 0.56f}, {0.74f, 0.56f}, {0.5f, 0.84f}}) -
                                          0.03f;
                                      return sdf::Union(shaft, head);
                                  }),
                           white);
                    break;
                case Icon::Motion:
                    p.Fill(
                        Scaled(
                            n,
                            [](Vec2 q) {
                                std::vector<Vec2> sparkle;
                                for (int i = 0; i < 8; ++i) {
                                    float a = float(i) * kPi / 4;
                                    float r = i % 2 == 0 ? 0.25f : 0.075f;
                                    sparkle.push_back({0.62f + std::cos(a) * r, 0.5f + std::sin(a) * r});
                                }
                                float d = sdf::Polygon(q, sparkle) - 0.012f;
                                d = sdf::Union(d, sdf::Capsule(q, {0.12f, 0.66f}, {0.30f, 0.66f}, 0.032f));
                                d = sdf::Union(d, sdf::Capsule(q, {0.07f, 0.5f}, {0.28f, 0.5f}, 0.032f));
                                return sdf::Union(d, sdf::Capsule(q, {0.12f, 0.34f}, {0.30f, 0.34f}, 0.032f));
                            }),
                        white);
                    break;
            }
        });
    });
}

void Sprites::ClearCache() {
    // Sprites still held elsewhere stay alive through their shared pointers; the next request for
    // the same key builds a new sprite, so the pointers then differ.
    Cache().clear();
}

}  // namespace cascade
