#pragma once

#include <functional>
#include <vector>

#include "engine/core/vector.h"
#include "engine/render/gradient.h"

namespace cascade {

/// A function of normalised time 0..1, for values that change over a particle's life or along a
/// trail. Any callable works (a designer curve from the tween module, a lambda); Linear builds
/// one from keys.
using Curve = std::function<float(float)>;

/// A curve through (time, value) keys, straight between them and flat beyond the ends.
Curve LinearCurve(std::vector<Vec2> keys);

/// A number that is a constant, random between two constants, a curve, or random between two
/// curves. Each particle draws its random blend once, so its value stays consistent over its life.
struct MinMaxCurve {
    enum class Mode { Constant, TwoConstants, Curve, TwoCurves };

    Mode mode = Mode::Constant;
    float constantMin = 0;
    float constantMax = 0;  ///< the constant in Constant mode
    cascade::Curve curveMin;
    cascade::Curve curveMax;  ///< the curve in Curve mode
    float multiplier = 1;     ///< scales the curves

    MinMaxCurve() = default;
    MinMaxCurve(float constant) : constantMin(constant), constantMax(constant) {}
    static MinMaxCurve TwoConstants(float min, float max);
    static MinMaxCurve FromCurve(cascade::Curve curve, float multiplier = 1);
    static MinMaxCurve TwoCurves(cascade::Curve min, cascade::Curve max, float multiplier = 1);

    /// The value at normalised time t for a random blend in [0, 1].
    float Evaluate(float t, float blend) const;
    float Evaluate(float t) const { return Evaluate(t, 1.0f); }
};

/// A colour that is constant, from a gradient, random between two colours, or random between
/// two gradients.
struct MinMaxGradient {
    enum class Mode { Color, Gradient, TwoColors, TwoGradients };

    Mode mode = Mode::Color;
    cascade::Color colorMin = cascade::Color::White();
    cascade::Color colorMax = cascade::Color::White();  ///< the colour in Color mode
    cascade::Gradient gradientMin;
    cascade::Gradient gradientMax;  ///< the gradient in Gradient mode

    MinMaxGradient() = default;
    MinMaxGradient(cascade::Color c) : colorMin(c), colorMax(c) {}
    MinMaxGradient(cascade::Gradient g) : mode(Mode::Gradient), gradientMax(std::move(g)) {}
    static MinMaxGradient TwoColors(cascade::Color a, cascade::Color b);
    static MinMaxGradient TwoGradients(cascade::Gradient a, cascade::Gradient b);

    cascade::Color Evaluate(float t, float blend) const;
    cascade::Color Evaluate(float t) const { return Evaluate(t, 1.0f); }
};

}  // namespace cascade
