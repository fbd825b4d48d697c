#pragma once

#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace cascade {

/// A sprite (or, without one, a plain shape of its colour) filling the object's rectangle.
class Image final : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Fill origins, by method. Use their numbers with SetFillOrigin.
    enum class OriginHorizontal { Left, Right };
    enum class OriginVertical { Bottom, Top };
    enum class Origin90 { BottomLeft, TopLeft, TopRight, BottomRight };
    enum class Origin180 { Bottom, Left, Top, Right };
    enum class Origin360 { Bottom, Right, Top, Left };

    const std::shared_ptr<const Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { _sprite = std::move(sprite); }
    Type GetType() const { return _type; }
    void SetType(Type t) { _type = t; }

    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod m) { _fillMethod = m; }
    int FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    template <typename E>
    void SetFillOrigin(E origin) {
        _fillOrigin = int(origin);
    }
    /// Share of the image shown when filled, clamped to [0, 1]. A sliced sprite filled
    /// horizontally or vertically keeps its corners and is cut at the fill's edge (a rounded bar
    /// that fills up); other fills stretch the sprite like a simple image.
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);
    /// Radial fills turn clockwise (true) or counter-clockwise.
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool on) { _fillClockwise = on; }
    /// Sliced images: draw the middle part (off leaves a frame).
    bool FillCenter() const { return _fillCenter; }
    void SetFillCenter(bool on) { _fillCenter = on; }
    /// Simple and filled images keep the sprite's proportions inside the rectangle.
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool on) { _preserveAspect = on; }
    /// Sliced images: scales how many texels make a canvas unit, so borders grow as it shrinks.
    float PixelsPerUnitMultiplier() const { return _ppuMultiplier; }
    void SetPixelsPerUnitMultiplier(float m) { _ppuMultiplier = m > 0 ? m : 1; }
    /// Simple images: points where the sprite's alpha is below this miss (0: the whole rectangle hits).
    float AlphaHitTestMinimumThreshold() const { return _alphaHit; }
    void SetAlphaHitTestMinimumThreshold(float t) { _alphaHit = t; }

    /// Sizes the rectangle to the sprite's native size.
    void SetNativeSize();
    /// The part of the rectangle the picture occupies (smaller than it when the aspect is kept).
    Rect DrawingRect() const;

    bool HitTest(Vec2 localPoint) const override;

protected:
    void PopulateMesh(UIMesh& mesh) const override;
    TexturePtr MainTexture() const override;
    void PopulateShadow(const Shadow& shadow, std::vector<UIBatch>& out) const override;

private:
    void PopulateSliced(UIMesh& mesh, Rect r, Color c) const;
    void PopulateFilled(UIMesh& mesh, Rect r, Color c) const;
    Vec2 UvAt(Rect r, Vec2 p) const;
    /// Sliced borders in canvas units (left, bottom, right, top), shrunk to fit the rectangle.
    void SlicedBorders(Rect r, float out[4]) const;

    std::shared_ptr<const Sprite> _sprite;
    Type _type = Type::Simple;
    FillMethod _fillMethod = FillMethod::Radial360;
    int _fillOrigin = 0;
    float _fillAmount = 1;
    bool _fillClockwise = true;
    bool _fillCenter = true;
    bool _preserveAspect = false;
    float _ppuMultiplier = 1;
    float _alphaHit = 0;
};

/// Polygon of the part of `rect` a radial fill shows: the centre first, then the boundary in
/// sweep order (a fan around the centre). Empty for an amount of 0.
std::vector<Vec2> RadialFillPolygon(Rect rect, Image::FillMethod method, int origin, bool clockwise,
                                    float amount);

}  // namespace cascade
