/*
 * Turns a camera into a view-projection matrix, a near distance and a focal length in pixels, then
 * uses them to project points, cull boxes and clip faces. The polygon cutters walk the edges with
 * a signed distance per corner and get new corners from Crossing. Faces reaching behind the near
 * plane must go through ClipToNear before ToScreen, which divides by w.
 */
#include "engine/render/projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/camera.h"
#include "engine/scene/transform.h"

namespace cascade {
namespace {
// Where the edge between two corners on opposite sides of a cut crosses it. Always worked out
// from the corner below the cut, whichever way the edge is walked, so that faces sharing the edge
// get the very same point and meet without a crack.
ClipVertex Crossing(const ClipVertex& p, float dp, const ClipVertex& q, float dq) {
    const ClipVertex& from = dp < 0 ? p : q;
    const ClipVertex& to = dp < 0 ? q : p;
    float df = dp < 0 ? dp : dq, dt = dp < 0 ? dq : dp;
    // Exactly one of the two distances must be negative, so the divisor cannot be zero. Distances
    // -1 and 3 give t = -1 / (-1 - 3) = 0.25 from the corner below.
    float t = df / (df - dt);
    ClipVertex v = from;
    v.x += (to.x - from.x) * t;
    v.y += (to.y - from.y) * t;
    v.z += (to.z - from.z) * t;
    v.w += (to.w - from.w) * t;
    v.color = Color::Lerp(from.color, to.color, t);
    v.uv = Vec2::Lerp(from.uv, to.uv, t);
    return v;
}

// The part of a convex polygon where distance >= 0.
template <typename Distance>
int ClipWhere(const detail::ClipPolygon& in, int count, detail::ClipPolygon& out, Distance distance) {
    constexpr int kMax = int(std::tuple_size_v<detail::ClipPolygon>);
    int n = 0;
    // One step can add two corners, so the loop stops while there is still room for both. `out`
    // must not be `in`, which is read again after the first write.
    for (int i = 0; i < count && n + 2 <= kMax; ++i) {
        const ClipVertex& current = in[size_t(i)];
        const ClipVertex& next = in[size_t((i + 1) % count)];
        float dc = distance(current), dn = distance(next);
        if (dc >= 0) out[size_t(n++)] = current;
        if ((dc >= 0) != (dn >= 0)) out[size_t(n++)] = Crossing(current, dc, next, dn);
    }
    return n;
}

template <typename Distance>
void SplitWhere(const detail::ClipPolygon& in, int count, Distance distance, detail::ClipPolygon& below,
                int& belowCount, detail::ClipPolygon& above, int& aboveCount) {
    constexpr int kMax = int(std::tuple_size_v<detail::ClipPolygon>);
    belowCount = aboveCount = 0;
    for (int i = 0; i < count && belowCount + 2 <= kMax && aboveCount + 2 <= kMax; ++i) {
        const ClipVertex& current = in[size_t(i)];
        const ClipVertex& next = in[size_t((i + 1) % count)];
        float dc = distance(current), dn = distance(next);
        if (dc <= 0) below[size_t(belowCount++)] = current;
        if (dc >= 0) above[size_t(aboveCount++)] = current;
        // Both signs must be strict: a corner on the cut is already in both parts, and a crossing
        // there would repeat it. Distances -1, 0 and 2 leave three corners on each side, with one
        // new corner on the last edge.
        if ((dc < 0 && dn > 0) || (dc > 0 && dn < 0)) {
            ClipVertex v = Crossing(current, dc, next, dn);
            below[size_t(belowCount++)] = v;
            above[size_t(aboveCount++)] = v;
        }
    }
}
}  // namespace

namespace detail {
void SplitAtU(const ClipPolygon& in, int count, float u, ClipPolygon& below, int& belowCount,
              ClipPolygon& above, int& aboveCount) {
    SplitWhere(
        in, count, [u](const ClipVertex& v) { return v.uv.x - u; }, below, belowCount, above, aboveCount);
}

void SplitAtV(const ClipPolygon& in, int count, float v, ClipPolygon& below, int& belowCount,
              ClipPolygon& above, int& aboveCount) {
    SplitWhere(
        in, count, [v](const ClipVertex& c) { return c.uv.y - v; }, below, belowCount, above, aboveCount);
}
}  // namespace detail

Projection::Projection(const Camera& camera, Int2 deviceSize) {
    _output = {float(std::max(1, deviceSize.x)), float(std::max(1, deviceSize.y))};
    _viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    _cameraPosition = camera.GetTransform().Position();
    _cameraForward = camera.GetTransform().Forward();
    _near = camera.NearClipPlane();
    // The field of view is the full vertical angle in degrees, so pi / 360 gives half of it in
    // radians. At 60 degrees and 1080 pixels the result is 540 / tan(30°), about 935.
    _focal = _output.y * 0.5f / std::tan(camera.FieldOfView() * std::numbers::pi_v<float> / 360.0f);
}

float Projection::PixelsPerUnit(float depth) const {
    // Depths nearer than the near plane count as lying on it, which keeps points at or behind the
    // camera from giving huge or negative sizes.
    return _focal / std::max(depth, _near);
}

bool Projection::IsVisible(const Bounds& b) const {
    Vec3 lo = b.Min(), hi = b.Max();
    // A box is rejected only when all eight corners are outside the same plane. One that is
    // outside through different planes is kept, so the test can let through a box that is not in
    // view but does not drop a visible one.
    int outside[6] = {};
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        float c[4];
        _viewProjection.MultiplyPoint4(p, c);
        outside[0] += c[0] > c[3];
        outside[1] += c[0] < -c[3];
        outside[2] += c[1] > c[3];
        outside[3] += c[1] < -c[3];
        outside[4] += c[3] < _near;
        outside[5] += c[2] > c[3];
    }
    for (int plane : outside)
        if (plane == 8) return false;
    return true;
}

bool Projection::ProjectToScreen(Vec3 world, Vec2& pixel) const {
    ClipVertex v = ToClip(world, {}, {});
    // Tested before the division by w; `pixel` is left as it was on failure.
    if (v.w < _near) return false;
    pixel = ToScreen(v);
    return true;
}

int Projection::ClipToNear(const detail::ClipPolygon& in, int count, detail::ClipPolygon& out) const {
    return ClipWhere(in, count, out, [this](const ClipVertex& v) { return v.w - _near; });
}

}  // namespace cascade
