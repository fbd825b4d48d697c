#pragma once

#include <memory>
#include <vector>

#include "engine/ui/graphic.h"

namespace cascade {

class Canvas;
class Scene;

/// A convex polygon in screen pixels, counter-clockwise; empty means "no clipping".
using ClipPolygon = std::vector<Vec2>;

/// One graphic of the interface as the drawing pass and the pointer see it.
struct UIGraphicEntry {
    Graphic* graphic = nullptr;
    Canvas* layer = nullptr;  ///< the canvas layer it is drawn in
    int clip = -1;            ///< index into UIScene::clips, -1 when no mask applies
    bool visible = true;      ///< false for a mask's hidden own graphic, which still takes touches
};

/// Every active graphic of a scene's interface, bottom first: layers in sorting order, and in a
/// layer the hierarchy depth first, parents before children, siblings in order.
struct UIScene {
    std::vector<ClipPolygon> clips;
    std::vector<UIGraphicEntry> graphics;

    static UIScene Collect(const Scene& scene);
    /// Whether a screen point survives the clip (true for -1).
    bool ClipContains(int clip, Vec2 point) const;
};

/// Triangles ready to draw: screen pixels (origin lower left, y up), one texture and blend each.
struct UIDrawCommand {
    TexturePtr texture;  ///< none: plain colour
    BlendMode blend = BlendMode::Alpha;
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
};

struct UIDrawList {
    std::vector<UIDrawCommand> commands;
    /// Area covered by all triangles, in square pixels (overlaps counted twice).
    float Area() const;
};

/// Moves a graphic's geometry to the screen and clips it; appends to `out`, merging with the last
/// command when texture and blend agree.
void AppendGraphic(const UIScene& scene, const UIGraphicEntry& entry, UIDrawList& out);
/// The whole interface of a scene, ready for the drawing backend.
UIDrawList BuildUIDrawList(const Scene& scene);

/// Clips a polygon against a convex counter-clockwise one (Sutherland-Hodgman).
ClipPolygon ClipConvex(const ClipPolygon& subject, const ClipPolygon& clip);

}  // namespace cascade
