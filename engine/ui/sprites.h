#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/sprite.h"

namespace cascade {

/// Signed distances (negative inside) of simple shapes, for drawing anti-aliased sprites.
namespace sdf {
float Circle(Vec2 p, Vec2 centre, float radius);
float Box(Vec2 p, Vec2 centre, Vec2 halfSize, float cornerRadius = 0);
/// A segment with round ends ("capsule").
float Capsule(Vec2 p, Vec2 a, Vec2 b, float radius);
/// A convex or concave polygon, points in order.
float Polygon(Vec2 p, const std::vector<Vec2>& points);
/// A ring of the given radius and thickness, optionally only the arc from `fromDeg` sweeping
/// `sweepDeg` counter-clockwise, with round ends.
float Arc(Vec2 p, Vec2 centre, float radius, float thickness, float fromDeg = 0, float sweepDeg = 360);
inline float Union(float a, float b) {
    return a < b ? a : b;
}
inline float Subtract(float a, float b) {
    return a > -b ? a : -b;
}
inline float Intersect(float a, float b) {
    return a > b ? a : b;
}
}  // namespace sdf

/// Paints shapes given as signed-distance functions into pixels with smooth edges. Shape
/// coordinates are texels with the origin at the lower left and y up.
class ShapePainter {
public:
    using Shape = std::function<float(Vec2)>;
    ShapePainter(int width, int height);

    /// Composites a shape over what is painted: full colour inside, a one-texel soft edge.
    void Fill(const Shape& shape, Color color);
    /// Like Fill, but each texel's colour comes from a function of its position.
    void Fill(const Shape& shape, const std::function<Color(Vec2)>& color);
    /// Alpha from a function of the signed distance (blurs, glows); colour stays `color`.
    void FillFalloff(const Shape& shape, Color color, const std::function<float(float)>& alphaOfDistance);
    /// The painting as a texture (linear filtering).
    TexturePtr Finish(std::string name = {});
    const PixelImage& Pixels() const { return _pixels; }

private:
    void Over(int x, int y, Color c);
    PixelImage _pixels;
};

/// The interface's pictures, drawn procedurally once and cached. White where the picture should
/// take the image's colour; sizes are in canvas units.
class Sprites {
public:
    enum class Icon {
        Gear,
        Restart,
        Play,
        Close,
        Check,
        Star,
        Hand,
        Spinner,
        Lock,
        SoundOn,
        SoundOff,
        Vibration,
        Pause,
        Arrow,
        Motion  ///< a sparkle with speed lines: the game's motion and effects
    };

    /// Texels per canvas unit of the generated sliced shapes.
    static constexpr float kTexelsPerUnit = 0.5f;

    /// A rounded rectangle for sliced drawing with corners of this radius.
    static std::shared_ptr<const Sprite> RoundedRect(float radius);
    /// Only the outline of a rounded rectangle, for sliced drawing.
    static std::shared_ptr<const Sprite> RoundedFrame(float radius, float thickness);
    /// A blurred rounded rectangle for shadows: the shape's edge lies `blur` inside the sprite's
    /// edge, so it is drawn over the caster's rectangle grown by `blur` on every side.
    static std::shared_ptr<const Sprite> SoftShadow(float radius, float blur);
    /// A filled disc.
    static std::shared_ptr<const Sprite> Circle();
    /// A ring whose thickness is a share of its radius.
    static std::shared_ptr<const Sprite> Ring(float thickness = 0.18f);
    /// A soft round dot fading out towards its edge, for particles and glows.
    static std::shared_ptr<const Sprite> SoftDot();
    /// A four-pointed glint, for sparkles.
    static std::shared_ptr<const Sprite> Sparkle();
    static std::shared_ptr<const Sprite> GetIcon(Icon icon);

    /// Forgets every cached sprite (tests).
    static void ClearCache();
};

}  // namespace cascade
