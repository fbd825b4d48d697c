#pragma once

#include <initializer_list>
#include <vector>

namespace cascade {

/// One key of a designer curve: its time, value and the slopes on either side.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
};

/// A designer-made curve: keys with tangents, evaluated with a cubic Hermite spline between
/// neighbouring keys and held at the first and last key's value outside them. No keys reads 0;
/// one key reads its value everywhere.
class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Keys in any order; they are sorted by time.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// Flat at both ends: an ease-in-out from (t0, v0) to (t1, v1).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;
    /// Maps t in [0, 1] onto the curve's key span, so a curve used as an ease need not run
    /// from time 0 to 1.
    float EvaluateNormalized(float t) const;

    const std::vector<Keyframe>& Keys() const { return _keys; }
    void AddKey(Keyframe key);
    bool Empty() const { return _keys.empty(); }

private:
    std::vector<Keyframe> _keys;
};

}  // namespace cascade
