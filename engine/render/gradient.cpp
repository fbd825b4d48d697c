/*
 * Evaluates a gradient by sampling its colour keys and its alpha keys separately and joining the
 * results. All constructors and setters go through SetKeys, which brings times into 0..1 and sorts
 * them. The sampling depends on that order and does not check it.
 */
#include "engine/render/gradient.h"

#include <algorithm>
#include <cmath>

namespace cascade {
namespace {

// Shared by both key lists; `get` picks the value out of a key. Times before the first key or
// after the last hold that key's value.
template <typename Key, typename Value, typename Get>
Value Sample(const std::vector<Key>& keys, float t, Gradient::Mode mode, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        if (mode == Gradient::Mode::Fixed) return get(keys[i]);
        float span = keys[i].time - keys[i - 1].time;
        // With keys at 0.2 and 0.6, t = 0.3 gives k = 0.25, a quarter of the way to the later key.
        float k = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
        Value a = get(keys[i - 1]), b = get(keys[i]);
        return a + (b - a) * k;
    }
    return get(keys.back());
}

struct Rgb {
    float r, g, b;
    Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(Rgb o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(float k) const { return {r * k, g * k, b * k}; }
};

}  // namespace

Gradient::Gradient() : Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {1, 1}}) {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

// The alpha is copied into alpha keys because Evaluate never reads the one inside a colour key.
Gradient Gradient::Constant(Color c) {
    return Gradient({{c, 0}, {c, 1}}, {{c.a, 0}, {c.a, 1}});
}

Gradient Gradient::TwoColors(Color from, Color to) {
    return Gradient({{from, 0}, {to, 1}}, {{from.a, 0}, {to.a, 1}});
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // NaN passes through clamp unchanged and would break the ordering the sort needs, so it
    // becomes 0.
    for (auto& k : colorKeys) k.time = std::isnan(k.time) ? 0 : std::clamp(k.time, 0.0f, 1.0f);
    for (auto& k : alphaKeys) k.time = std::isnan(k.time) ? 0 : std::clamp(k.time, 0.0f, 1.0f);
    // Stable, so keys with equal times keep their given order. Two inner keys at 0.5 make a hard
    // step: 0.5 itself gives the first, and anything just above it blends from the second.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    _colorKeys = std::move(colorKeys);
    _alphaKeys = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
    t = std::isnan(t) ? 0 : std::clamp(t, 0.0f, 1.0f);
    Rgb rgb = Sample(_colorKeys, t, _mode, Rgb{1, 1, 1}, [](const GradientColorKey& k) {
        return Rgb{k.color.r, k.color.g, k.color.b};
    });
    float a = Sample(_alphaKeys, t, _mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.r, rgb.g, rgb.b, a};
}

}  // namespace cascade
