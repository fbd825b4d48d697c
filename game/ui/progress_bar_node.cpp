/*
 * Lays one path segment into grid units and fills it. SetPosition sets the rectangle and, for
 * vertical segments, the end the fill grows from; Fill then brings the fill amount to 1 and hides
 * the mask's own graphic.
 */
#include "game/ui/progress_bar_node.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

RectTransform& ProgressBarNode::GetRectTransform() {
    if (!_rectTransform) {
        _rectTransform = GetGameObject().GetComponent<RectTransform>();
        if (!_rectTransform) _rectTransform = &GetGameObject().AddComponent<RectTransform>();
    }
    return *_rectTransform;
}

void ProgressBarNode::SetPosition(Int2 from, Int2 to, float ppu) {
    // Only the rows are sorted, so from.x must not exceed to.x. Sorting loses the direction, which
    // the fill origin keeps: a step from row 2 to row 0 fills from the top.
    int32_t ymin = std::min(from.y, to.y), ymax = std::max(from.y, to.y);
    RectTransform& rect = GetRectTransform();
    rect.SetOffsetMin({float(from.x) * ppu, float(ymin) * ppu});
    rect.SetOffsetMax({float(to.x) * ppu, float(ymax) * ppu});
    Image* fill = image.Get();
    if (!fill || from.y == to.y) return;
    fill->SetFillMethod(Image::FillMethod::Vertical);
    fill->SetFillOrigin(from.y < to.y ? Image::OriginVertical::Bottom : Image::OriginVertical::Top);
}

void ProgressBarNode::Fill(float time) {
    Image* fill = image.Get();
    if (!fill) return;
    fill->SetEnabled(true);
    if (time == 0) {
        if (Mask* m = mask.Get()) m->SetShowMaskGraphic(false);
        fill->SetFillAmount(1);
        return;
    }
    // The callback checks a Ref of its own, since the mask may be gone when the tween ends.
    Ref<Mask> track = mask;
    TweenFillAmount(*fill, 1, time).OnComplete([track] {
        if (Mask* m = track.Get()) m->SetShowMaskGraphic(false);
    });
}

void ProgressBarNode::SetColor(Color color) {
    if (Image* fill = image.Get()) TweenColor(*fill, color, 0.1f);
}

}  // namespace cascade
