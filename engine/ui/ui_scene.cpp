/*
 * Turns a scene's canvases into triangles in screen pixels. Collect takes the canvas layers one by
 * one and walks each hierarchy depth first, recording graphics and pushing a polygon for each
 * active mask into one shared vector. Entries refer to that vector by index, so clips are appended
 * and not moved or removed. AppendGraphic then populates each visible entry, transforms it, cuts
 * it by its clip and batches it by texture and blend. BuildUIDrawList runs the two steps in order;
 * the order of the entries is the drawing order.
 */
#include "engine/ui/ui_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"

namespace cascade {
namespace {

// Shoelace sum, positive for counter-clockwise points with y up: (0,0), (2,0), (2,1), (0,1) gives
// 2, the reverse order -2. An empty polygon gives 0, as the loop never runs.
float SignedArea(const ClipPolygon& p) {
    float a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return a * 0.5f;
}

// Cross product: positive when p lies left of the line from a to b, zero on it. It grows in
// proportion to the distance from the line, which lets the clippers use it as an interpolation
// weight.
float Side(Vec2 a, Vec2 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

struct Walker {
    UIScene& scene;
    Canvas* layer;

    int PushClip(int parent, const Mask& mask) {
        auto quad = mask.ScreenQuad();
        ClipPolygon polygon(quad.begin(), quad.end());
        // A mirrored mask yields its corners clockwise. The clippers take the left of every edge
        // as inside, so without the reversal such a mask would reject its own interior.
        if (SignedArea(polygon) < 0) std::reverse(polygon.begin(), polygon.end());
        if (parent >= 0) polygon = ClipConvex(polygon, scene.clips[size_t(parent)]);
        scene.clips.push_back(std::move(polygon));
        return int(scene.clips.size() - 1);
    }

    // An inactive object drops its whole subtree. The layer's own object must come in with
    // isLayerRoot set, or its Canvas would end the walk at once. A nested canvas that is disabled
    // or no layer does not stop it: its content joins the current layer.
    void Visit(GameObject& object, int clip, bool isLayerRoot) {
        if (!object.ActiveInHierarchy()) return;
        if (!isLayerRoot)
            if (auto* canvas = object.GetComponent<Canvas>();
                canvas && canvas->IsActiveAndEnabled() && canvas->IsLayer())
                return;  // drawn in its own layer
        // Rectangles place their Transforms lazily; parents are visited first, so the matrices
        // the graphics are drawn with follow every resize since the last read.
        if (auto* rect = object.GetComponent<RectTransform>()) rect->Sync();
        Mask* mask = object.GetComponent<Mask>();
        if (mask && !mask->IsActiveAndEnabled()) mask = nullptr;
        // Recorded with the clip from above, before the mask pushes its own: a mask cuts its
        // children, not the graphics beside it. Hidden ones are still recorded, with visible
        // false.
        for (Graphic* g : object.GetComponents<Graphic>())
            if (g->IsActiveAndEnabled())
                scene.graphics.push_back({g, layer, clip, !(mask && !mask->ShowMaskGraphic())});
        int childClip = mask ? PushClip(clip, *mask) : clip;
        for (Transform* child : object.GetTransform().Children())
            Visit(child->GetGameObject(), childClip, false);
    }
};

/// The clip a nested layer inherits from the masks above it.
int InheritedClip(UIScene& scene, Canvas& layer) {
    std::vector<Mask*> masks;
    // Starts above the layer, because Visit pushes the layer's own mask for its children.
    for (Transform* t = layer.GetTransform().Parent(); t; t = t->Parent())
        if (auto* m = t->GetGameObject().GetComponent<Mask>(); m && m->IsActiveAndEnabled())
            masks.push_back(m);
    int clip = -1;
    Walker w{scene, &layer};
    // The masks were gathered innermost first; replaying them backwards pushes the outermost
    // first, so each has its parent's index ready. Without masks the result stays -1.
    for (auto it = masks.rbegin(); it != masks.rend(); ++it) clip = w.PushClip(clip, **it);
    return clip;
}

struct ClipVertex {
    Vec2 p;
    Color c;
    Vec2 uv;
};

ClipVertex Mix(const ClipVertex& a, const ClipVertex& b, float t) {
    return {Vec2::Lerp(a.p, b.p, t), Color::Lerp(a.c, b.c, t), Vec2::Lerp(a.uv, b.uv, t)};
}

// Cuts by one clip edge after another, each pass feeding the next. An edge adds at most one corner
// to a convex shape, so a triangle cut by a quad has up to seven.
std::vector<ClipVertex> ClipTriangle(std::vector<ClipVertex> poly, const ClipPolygon& clip) {
    for (size_t e = 0; e < clip.size() && !poly.empty(); ++e) {
        Vec2 a = clip[e], b = clip[(e + 1) % clip.size()];
        std::vector<ClipVertex> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const ClipVertex& cur = poly[i];
            const ClipVertex& next = poly[(i + 1) % poly.size()];
            float sc = Side(a, b, cur.p), sn = Side(a, b, next.p);
            if (sc >= 0) out.push_back(cur);
            // The signs differ here, so the divisor cannot be zero. With sc = 3 and sn = -1 the
            // crossing lies at 3 / 4 of the way to next.
            if ((sc >= 0) != (sn >= 0)) out.push_back(Mix(cur, next, sc / (sc - sn)));
        }
        poly = std::move(out);
    }
    return poly;
}

}  // namespace

// Same cut as ClipTriangle, on bare points. The result keeps the subject's winding, so a
// counter-clockwise mask stays usable as a clip for the masks below it.
ClipPolygon ClipConvex(const ClipPolygon& subject, const ClipPolygon& clip) {
    ClipPolygon poly = subject;
    for (size_t e = 0; e < clip.size() && !poly.empty(); ++e) {
        Vec2 a = clip[e], b = clip[(e + 1) % clip.size()];
        ClipPolygon out;
        for (size_t i = 0; i < poly.size(); ++i) {
            Vec2 cur = poly[i], next = poly[(i + 1) % poly.size()];
            float sc = Side(a, b, cur), sn = Side(a, b, next);
            if (sc >= 0) out.push_back(cur);
            if ((sc >= 0) != (sn >= 0)) out.push_back(Vec2::Lerp(cur, next, sc / (sc - sn)));
        }
        poly = std::move(out);
    }
    return poly;
}

UIScene UIScene::Collect(const Scene& scene) {
    UIScene ui;
    for (Canvas* layer : Canvas::Layers(scene)) {
        layer->Refresh();
        // Visit begins at the layer and would miss the rectangles above it, yet InheritedClip
        // reads the masks up there, so they are synced first.
        for (Transform* t = layer->GetTransform().Parent(); t; t = t->Parent())
            if (auto* rect = t->GetGameObject().GetComponent<RectTransform>()) rect->Sync();
        Walker w{ui, layer};
        int clip = layer->IsRootCanvas() ? -1 : InheritedClip(ui, *layer);
        w.Visit(layer->GetGameObject(), clip, true);
    }
    return ui;
}

bool UIScene::ClipContains(int clip, Vec2 p) const {
    if (clip < 0) return true;
    const ClipPolygon& poly = clips[size_t(clip)];
    // Masks that do not overlap leave fewer than three points, which contain nothing. Points
    // exactly on an edge count as inside.
    if (poly.size() < 3) return false;
    for (size_t i = 0; i < poly.size(); ++i)
        if (Side(poly[i], poly[(i + 1) % poly.size()], p) < 0) return false;
    return true;
}

float UIDrawList::Area() const {
    double area = 0;
    for (const UIDrawCommand& c : commands)
        for (size_t i = 0; i + 2 < c.indices.size(); i += 3) {
            Vec2 a = c.vertices[c.indices[i]].position, b = c.vertices[c.indices[i + 1]].position,
                 d = c.vertices[c.indices[i + 2]].position;
            // Half the cross product, made positive so that winding does not matter: (0,0), (4,0),
            // (0,3) gives 6.
            area += std::fabs(double(b.x - a.x) * (d.y - a.y) - double(d.x - a.x) * (b.y - a.y)) * 0.5;
        }
    return float(area);
}

void AppendGraphic(const UIScene& scene, const UIGraphicEntry& entry, UIDrawList& out) {
    if (!entry.visible) return;
    std::vector<UIBatch> batches;
    entry.graphic->Populate(batches);
    bool screen = entry.graphic->GeometryInScreenSpace();
    Mat4 m = screen ? Mat4::Identity() : entry.graphic->GetTransform().LocalToWorldMatrix();
    const ClipPolygon* clip = entry.clip >= 0 ? &scene.clips[size_t(entry.clip)] : nullptr;
    if (clip && clip->size() < 3) return;  // masks that do not overlap show nothing
    for (UIBatch& batch : batches) {
        // Wholly transparent geometry (hit areas, faded-out graphics) costs fill and shows nothing.
        if (std::all_of(batch.mesh.vertices.begin(), batch.mesh.vertices.end(),
                        [](const UIVertex& v) { return v.color.a <= 0; }))
            continue;
        // Compared with the last command alone: joining an earlier one would draw this batch
        // beneath what came in between.
        if (out.commands.empty() || out.commands.back().texture != batch.texture ||
            out.commands.back().blend != batch.blend)
            out.commands.push_back({batch.texture, batch.blend, {}, {}});
        UIDrawCommand& cmd = out.commands.back();
        auto toScreen = [&](Vec2 p) {
            Vec3 w = m.MultiplyPoint3x4({p.x, p.y, 0});
            return Vec2{w.x, w.y};
        };
        if (!clip) {
            uint32_t base = uint32_t(cmd.vertices.size());
            for (const UIVertex& v : batch.mesh.vertices)
                cmd.vertices.push_back({toScreen(v.position), v.color, v.uv});
            // Indices are relative to the batch; with 4 vertices already in the command, 0, 1, 2
            // become 4, 5, 6.
            for (uint32_t i : batch.mesh.indices) cmd.indices.push_back(base + i);
            continue;
        }
        const auto& vs = batch.mesh.vertices;
        const auto& is = batch.mesh.indices;
        // Every triangle may be cut differently, so clipped ones get vertices of their own instead
        // of sharing them.
        for (size_t i = 0; i + 2 < is.size(); i += 3) {
            std::vector<ClipVertex> tri;
            for (int k = 0; k < 3; ++k) {
                const UIVertex& v = vs[is[i + size_t(k)]];
                tri.push_back({toScreen(v.position), v.color, v.uv});
            }
            // Clipping wants the triangle counter-clockwise like the clip polygon.
            if (Side(tri[0].p, tri[1].p, tri[2].p) < 0) std::swap(tri[1], tri[2]);
            std::vector<ClipVertex> poly = ClipTriangle(std::move(tri), *clip);
            if (poly.size() < 3) continue;
            uint32_t base = uint32_t(cmd.vertices.size());
            for (const ClipVertex& v : poly) cmd.vertices.push_back({v.p, v.c, v.uv});
            // A fan from the first vertex, valid because the polygon is convex: five points give
            // (0,1,2), (0,2,3), (0,3,4).
            for (uint32_t k = 1; k + 1 < poly.size(); ++k) {
                cmd.indices.push_back(base);
                cmd.indices.push_back(base + k);
                cmd.indices.push_back(base + k + 1);
            }
        }
    }
    // The clip may have cut away all that the last command was opened for.
    if (!out.commands.empty() && out.commands.back().indices.empty()) out.commands.pop_back();
}

UIDrawList BuildUIDrawList(const Scene& scene) {
    UIScene ui = UIScene::Collect(scene);
    UIDrawList list;
    for (const UIGraphicEntry& entry : ui.graphics) AppendGraphic(ui, entry, list);
    return list;
}

}  // namespace cascade
