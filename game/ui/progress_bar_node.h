#pragma once

#include "engine/core/color.h"
#include "engine/core/int2.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace cascade {

class Image;
class Mask;
class RectTransform;

/// One straight segment of the progress bar's path: an empty track (the mask's own graphic) and
/// the filled segment inside it, which fills along the path's direction.
class ProgressBarNode final : public Component {
public:
    // Set by the template's builder.
    Ref<Image> image;  ///< the filled segment
    Ref<Mask> mask;    ///< clips the fill; its own graphic is the empty segment

    /// The node's rectangle, looked up once.
    RectTransform& GetRectTransform();

    /// Spans the rectangle from grid point `from` to `to`, `ppu` units a step, and fills it the
    /// way the path runs (a vertical segment from the row it leaves).
    void SetPosition(Int2 from, Int2 to, float ppu);
    /// Fills the segment over `time` seconds (at once for 0); the empty track goes when full.
    void Fill(float time);
    void SetColor(Color color);

private:
    RectTransform* _rectTransform = nullptr;
};

}  // namespace cascade
