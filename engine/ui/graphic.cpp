/*
 * Builds the triangles of interface elements and fades their tint. Populate gathers batches in
 * drawing order, the shadow's before the main one, and leaves the shapes to the virtual
 * PopulateMesh and PopulateShadow. Update advances the tint set by CrossFadeColor, and DrawColor
 * carries it into the vertices the next time a mesh is built.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_demand.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

uint32_t UIMesh::AddVertex(Vec2 position, Color color, Vec2 uv) {
    vertices.push_back({position, color, uv});
    return uint32_t(vertices.size() - 1);
}

void UIMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// Corners go in as lower left, upper left, upper right, lower right. Image relies on this order
// when it cuts quads: the first and third vertex span the rectangle.
void UIMesh::AddQuad(Vec2 min, Vec2 max, Color color, Vec2 uvMin, Vec2 uvMax) {
    uint32_t a = AddVertex(min, color, uvMin);
    uint32_t b = AddVertex({min.x, max.y}, color, {uvMin.x, uvMax.y});
    uint32_t c = AddVertex(max, color, uvMax);
    uint32_t d = AddVertex({max.x, min.y}, color, {uvMax.x, uvMin.y});
    AddTriangle(a, b, c);
    AddTriangle(c, d, a);
}

// The other mesh counts its vertices from 0, so its indices shift by the number already here:
// index 2 becomes 6 after one quad.
void UIMesh::Append(const UIMesh& other) {
    uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (uint32_t i : other.indices) indices.push_back(base + i);
}

float UIMesh::Area() const {
    double area = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vec2 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
             c = vertices[indices[i + 2]].position;
        // Half the absolute cross product, so winding doesn't matter and overlapping triangles
        // count twice.
        area += std::fabs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    return float(area);
}

RectTransform& Graphic::GetRectTransform() const {
    if (auto* r = GetGameObject().GetComponent<RectTransform>()) return *r;
    return GetGameObject().AddComponent<RectTransform>();
}

void Graphic::CrossFadeColor(Color target, float duration) {
    if (duration <= 0) {
        _tint = _tintFrom = _tintTo = target;
        _tintDuration = 0;
        return;
    }
    // Starts from the tint shown now, so a fade interrupted halfway turns to its new target
    // without a jump.
    _tintFrom = _tint;
    _tintTo = target;
    _tintTime = 0;
    _tintDuration = duration;
    FrameDemand::NextFrame();
}

void Graphic::Update() {
    if (_tintDuration <= 0) return;
    _tintTime += Time::UnscaledDeltaTime();
    float t = std::min(1.0f, _tintTime / _tintDuration);
    _tint = Color::Lerp(_tintFrom, _tintTo, t);
    if (t >= 1)
        _tintDuration = 0;
    else
        FrameDemand::NextFrame();
}

bool Graphic::HitTest(Vec2 p) const {
    Rect r = GetRectTransform().GetRect();
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
}

void Graphic::PopulateMesh(UIMesh& mesh) const {
    Rect r = GetRectTransform().GetRect();
    // Texture v runs down, so the lower-left corner takes v = 1.
    mesh.AddQuad(r.Min(), r.Max(), DrawColor(), {0, 1}, {1, 0});
}

void Graphic::PopulateShadow(const Shadow& shadow, std::vector<UIBatch>& out) const {
    UIBatch batch{MainTexture(), Blend(), {}};
    PopulateMesh(batch.mesh);
    Color c = shadow.EffectColor();
    for (UIVertex& v : batch.mesh.vertices) {
        v.position += shadow.EffectDistance();
        // Only the alpha of the original vertex survives, so the shadow fades with its graphic.
        v.color = {c.r, c.g, c.b, c.a * v.color.a};
    }
    if (!batch.mesh.Empty()) out.push_back(std::move(batch));
}

void Graphic::Populate(std::vector<UIBatch>& out) const {
    if (auto* shadow = GetGameObject().GetComponent<Shadow>(); shadow && shadow->IsActiveAndEnabled())
        PopulateShadow(*shadow, out);
    UIBatch batch{MainTexture(), Blend(), {}};
    PopulateMesh(batch.mesh);
    if (!batch.mesh.Empty()) out.push_back(std::move(batch));
}

}  // namespace cascade
