#pragma once

#include <vector>

#include "engine/core/color.h"

namespace cascade {

/// A colour at a point of a gradient (its alpha is ignored: alpha has keys of its own).
struct GradientColorKey {
    Color color;
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

/// Colour over a 0..1 span, from colour keys and alpha keys kept apart, so that a trail's colour
/// can change while its fade stays.
class Gradient {
public:
    enum class Mode { Blend, Fixed };

    /// Opaque white.
    Gradient();
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    static Gradient Constant(Color c);
    /// From one colour to another, alpha included.
    static Gradient TwoColors(Color from, Color to);

    /// Keys are sorted by time; an empty list stands for white or opaque.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& ColorKeys() const { return _colorKeys; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return _alphaKeys; }
    void SetColorKeys(std::vector<GradientColorKey> keys) { SetKeys(std::move(keys), _alphaKeys); }
    void SetAlphaKeys(std::vector<GradientAlphaKey> keys) { SetKeys(_colorKeys, std::move(keys)); }
    Mode GetMode() const { return _mode; }
    void SetMode(Mode m) { _mode = m; }

    /// The colour at t (clamped to 0..1): blended between neighbouring keys, or in Fixed mode the
    /// key at or after t.
    Color Evaluate(float t) const;
    bool operator==(const Gradient&) const = default;

private:
    std::vector<GradientColorKey> _colorKeys;
    std::vector<GradientAlphaKey> _alphaKeys;
    Mode _mode = Mode::Blend;
};

constexpr bool operator==(const GradientColorKey& a, const GradientColorKey& b) {
    return a.color == b.color && a.time == b.time;
}
constexpr bool operator==(const GradientAlphaKey& a, const GradientAlphaKey& b) {
    return a.alpha == b.alpha && a.time == b.time;
}

}  // namespace cascade
