#include "engine/render/trail_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_demand.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"

namespace cascade {

void TrailRenderer::SetWidth(float start, float end) {
    _widthMultiplier = 1;
    _widthCurve = LinearCurve({{0, start}, {1, end}});
}

float TrailRenderer::WidthAt(float t) const {
    return std::max(0.0f, (_widthCurve ? _widthCurve(std::clamp(t, 0.0f, 1.0f)) : 1.0f) * _widthMultiplier);
}

void TrailRenderer::Clear() {
    _points.clear();
}

void TrailRenderer::OnRendererEnabled() {
    _points.clear();
}

void TrailRenderer::Render(RenderContext& context) {
    _scratch.Clear();
    BuildStrip(context.CameraPosition(), _scratch);
    if (_scratch.Empty()) return;
    context.DrawTriangles(_scratch.vertices, _scratch.indices, _texture.get(), _blend, SortingOrder(),
                          DepthBias());
}

void TrailRenderer::LateUpdate() {
    Step(Time::DeltaTime());
    // Still fading: a newer point than the one expired point kept at the tail.
    if (!_points.empty() && (_points.size() > 1 || _clock - _points.back().birth <= _time))
        FrameDemand::NextFrame();
}

void TrailRenderer::Step(float dt) {
    _clock += std::max(0.0f, dt);
    // Keep at most one expired point at the tail: the ribbon is cut between it and the next one.
    while (!_points.empty() && _clock - _points.front().birth > _time &&
           (_points.size() < 2 || _clock - _points[1].birth > _time))
        _points.pop_front();
    if (!_emitting) return;
    Vec3 here = GetTransform().Position();
    if (_points.empty() ||
        Vec3::Distance(_points.back().position, here) >= std::max(_minVertexDistance, 1e-6f))
        _points.push_back({here, _clock});
}

std::vector<Vec3> TrailRenderer::Ribbon() const {
    std::vector<Vec3> ribbon;
    if (_points.empty() || _time <= 0) return ribbon;
    if (_emitting) ribbon.push_back(GetTransform().Position());
    for (auto it = _points.rbegin(); it != _points.rend(); ++it) {
        if (!ribbon.empty() && Vec3::Distance(ribbon.back(), it->position) < 1e-6f) continue;
        float age = _clock - it->birth;
        if (age > _time) {
            // The dying end: stop where the point before it would have reached its time.
            if (ribbon.empty()) break;
            auto newer = it.base();  // the next newer point, or the object itself at the end
            float newerAge = newer != _points.end() ? _clock - newer->birth : 0.0f;
            float span = age - newerAge;
            float keep = span > 0 ? std::clamp((_time - newerAge) / span, 0.0f, 1.0f) : 0.0f;
            if (keep > 0) ribbon.push_back(Vec3::Lerp(ribbon.back(), it->position, keep));
            break;
        }
        ribbon.push_back(it->position);
    }
    if (ribbon.size() < 2) ribbon.clear();
    return ribbon;
}

float TrailRenderer::Length() const {
    std::vector<Vec3> r = Ribbon();
    float length = 0;
    for (size_t i = 1; i < r.size(); ++i) length += Vec3::Distance(r[i - 1], r[i]);
    return length;
}

void TrailRenderer::BuildStrip(Vec3 camera, EffectMesh& out) const {
    out.texture = _texture;
    out.blend = _blend;
    std::vector<Vec3> points = Ribbon();
    if (points.size() < 2) return;
    float total = 0;
    for (size_t i = 1; i < points.size(); ++i) total += Vec3::Distance(points[i - 1], points[i]);
    if (total <= 0) return;
    // A fast object leaves few, far apart points; cutting long segments keeps the colour and width
    // changing in small steps, also where a renderer fills each quad with one colour.
    constexpr float kSegmentsAlong = 24;
    std::vector<Vec3> r{points[0]};
    for (size_t i = 1; i < points.size(); ++i) {
        int pieces = std::clamp(
            int(std::ceil(Vec3::Distance(points[i - 1], points[i]) * kSegmentsAlong / total)), 1, 64);
        for (int k = 1; k <= pieces; ++k)
            r.push_back(Vec3::Lerp(points[i - 1], points[i], float(k) / float(pieces)));
    }
    std::vector<float> along(r.size(), 0);
    for (size_t i = 1; i < r.size(); ++i) along[i] = along[i - 1] + Vec3::Distance(r[i - 1], r[i]);
    total = along.back();
    uint32_t base = uint32_t(out.vertices.size());
    for (size_t i = 0; i < r.size(); ++i) {
        Vec3 tangent = r[std::min(i + 1, r.size() - 1)] - r[i > 0 ? i - 1 : 0];
        Vec3 side = Vec3::Cross(tangent, camera - r[i]).Normalized();
        if (side == Vec3{}) side = Vec3::Cross(tangent, Vec3::Up()).Normalized();
        float t = along[i] / total;
        Vec3 half = side * (WidthAt(t) * 0.5f);
        Color c = _gradient.Evaluate(t);
        out.vertices.push_back({r[i] + half, c, {t, 0}});
        out.vertices.push_back({r[i] - half, c, {t, 1}});
    }
    for (uint32_t i = 0; i + 1 < r.size(); ++i) {
        uint32_t a = base + 2 * i;
        for (uint32_t k : {a, a + 1, a + 3, a + 3, a + 2, a}) out.indices.push_back(k);
    }
}

}  // namespace cascade
