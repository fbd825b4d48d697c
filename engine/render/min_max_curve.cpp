/*
 * Builds and evaluates values that are fixed, vary over time, or lie between two bounds. The
 * factories set a mode and just the fields that mode reads, and Evaluate switches on it. Here `t`
 * is the position along a curve or gradient, while `blend` picks a point between the lower and
 * upper bound, so a caller that keeps one blend stays on the same path between them.
 */
#include "engine/render/min_max_curve.h"

#include <algorithm>

namespace cascade {

// The returned function owns its sorted copy of the keys. It gives 0 without keys and holds the
// end values outside their range.
Curve LinearCurve(std::vector<Vec2> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; });
    return [keys = std::move(keys)](float t) {
        if (keys.empty()) return 0.0f;
        if (t <= keys.front().x) return keys.front().y;
        if (t >= keys.back().x) return keys.back().y;
        for (size_t i = 1; i < keys.size(); ++i)
            if (t <= keys[i].x) {
                float span = keys[i].x - keys[i - 1].x;
                // Keys (0, 2) and (4, 10) at t = 1 give k = 0.25 and a result of 4.
                float k = span > 0 ? (t - keys[i - 1].x) / span : 1.0f;
                return keys[i - 1].y + (keys[i].y - keys[i - 1].y) * k;
            }
        return keys.back().y;
    };
}

MinMaxCurve MinMaxCurve::TwoConstants(float min, float max) {
    MinMaxCurve c;
    c.mode = Mode::TwoConstants;
    c.constantMin = min;
    c.constantMax = max;
    return c;
}

// A single curve goes into curveMax, the field Evaluate reads in this mode.
MinMaxCurve MinMaxCurve::FromCurve(cascade::Curve curve, float multiplier) {
    MinMaxCurve c;
    c.mode = Mode::Curve;
    c.curveMax = std::move(curve);
    c.multiplier = multiplier;
    return c;
}

MinMaxCurve MinMaxCurve::TwoCurves(cascade::Curve min, cascade::Curve max, float multiplier) {
    MinMaxCurve c;
    c.mode = Mode::TwoCurves;
    c.curveMin = std::move(min);
    c.curveMax = std::move(max);
    c.multiplier = multiplier;
    return c;
}

float MinMaxCurve::Evaluate(float t, float blend) const {
    switch (mode) {
        case Mode::Constant:
            return constantMax;
        case Mode::TwoConstants:
            return constantMin + (constantMax - constantMin) * blend;
        case Mode::Curve:
            return curveMax ? curveMax(t) * multiplier : 0.0f;
        case Mode::TwoCurves: {
            // A curve that is not set counts as 0, so the result still blends towards the other
            // one.
            float a = curveMin ? curveMin(t) : 0.0f, b = curveMax ? curveMax(t) : 0.0f;
            return (a + (b - a) * blend) * multiplier;
        }
    }
    return 0;
}

MinMaxGradient MinMaxGradient::TwoColors(cascade::Color a, cascade::Color b) {
    MinMaxGradient g;
    g.mode = Mode::TwoColors;
    g.colorMin = a;
    g.colorMax = b;
    return g;
}

MinMaxGradient MinMaxGradient::TwoGradients(cascade::Gradient a, cascade::Gradient b) {
    MinMaxGradient g;
    g.mode = Mode::TwoGradients;
    g.gradientMin = std::move(a);
    g.gradientMax = std::move(b);
    return g;
}

// The single modes read the max fields and ignore blend. With two gradients, both are sampled at t
// first and the two colours are then mixed.
cascade::Color MinMaxGradient::Evaluate(float t, float blend) const {
    switch (mode) {
        case Mode::Color:
            return colorMax;
        case Mode::Gradient:
            return gradientMax.Evaluate(t);
        case Mode::TwoColors:
            return cascade::Color::Lerp(colorMin, colorMax, blend);
        case Mode::TwoGradients:
            return cascade::Color::Lerp(gradientMin.Evaluate(t), gradientMax.Evaluate(t), blend);
    }
    // Reached only if mode holds a value outside the enum.
    return cascade::Color::White();
}

}  // namespace cascade
