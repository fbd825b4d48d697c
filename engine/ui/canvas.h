#pragma once

#include <vector>

#include "engine/core/vector.h"
#include "engine/scene/component.h"

namespace cascade {

class RectTransform;
class Scene;

/// The root of a screen-space interface. A root canvas makes its rectangle the whole screen
/// divided by the scale factor and scales its Transform by that factor, so its children are laid
/// out in canvas units and end up in screen pixels. Canvases are drawn, and hit by the pointer,
/// in ascending sorting order; a nested canvas that overrides sorting becomes a layer of its own.
class Canvas final : public Component {
public:
    /// Canvas units to pixels. A CanvasScaler on the same object sets it every frame.
    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor);
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    /// For a nested canvas: sort by its own order instead of drawing inside its parent.
    bool OverrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool on) { _overrideSorting = on; }

    bool IsRootCanvas() const;
    /// The outermost canvas this one is nested in (itself for a root).
    Canvas* RootCanvas();
    /// Whether it starts a draw layer of its own (a root, or nested with OverrideSorting).
    bool IsLayer() const { return IsRootCanvas() || _overrideSorting; }
    RectTransform& GetRectTransform();

    /// Applies the screen size and the scaler now. The canvas does it every frame by itself.
    void Refresh();

    /// Canvases of a scene that start a layer, active and enabled, in drawing order (ascending
    /// sorting order; equal orders keep their order in the scene).
    static std::vector<Canvas*> Layers(const Scene& scene);

protected:
    void Awake() override { Refresh(); }
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    float _scaleFactor = 1;
    int _sortingOrder = 0;
    bool _overrideSorting = false;
};

/// Derives the canvas scale factor from the screen.
class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode UiScaleMode() const { return _mode; }
    void SetUiScaleMode(ScaleMode mode) { _mode = mode; }
    /// The factor used in ConstantPixelSize mode.
    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor);
    Vec2 ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(Vec2 size) { _reference = size; }
    /// 0 fits the reference width, 1 the reference height, in between blends (logarithmically).
    float MatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match) { _match = match; }

    /// The scale factor for a screen of this size.
    float ComputeScaleFactor(Vec2 screenSize) const;

private:
    ScaleMode _mode = ScaleMode::ConstantPixelSize;
    float _scaleFactor = 1;
    Vec2 _reference{1080, 1920};
    float _match = 0;
};

}  // namespace cascade
