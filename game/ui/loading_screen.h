#pragma once

#include <memory>
#include <vector>

#include "engine/core/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/animation_curve.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

class SceneLoadOperation;
class SceneManager;

/// The first scene of the game. It loads the game scene in the background with its activation
/// held back, and moves a marker along a path of waypoints while the publisher SDK starts: three
/// quarters of the progress follow a designer curve over a minimum time, one quarter the SDK's
/// own initialisation. Segments fill behind the marker; a blob waiting at a waypoint shrinks
/// away when the marker reaches it and gives the marker and the path its colour. At full
/// progress the game scene may activate.
class LoadingScreen final : public Component {
public:
    /// The scene loaded behind this one.
    static constexpr int GameSceneBuildIndex = 1;

    struct Waypoint {
        Ref<RectTransform> point;
        Ref<Image> blob;  ///< empty once the marker took its colour
    };

    // Set by the scene's builder.
    float minLoadingTime = 2.5f;      ///< seconds the curve runs over
    Ref<Image> player;                ///< the marker
    std::vector<Waypoint> waypoints;  ///< in path order; at least one
    std::vector<Ref<Image>> fillers;  ///< fillers[k] is the segment from waypoint k to k + 1
    AnimationCurve loadingCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);

    /// Where the marker goes for a progress, filling the segments behind it and taking blob
    /// colours on the way. At 1 or more, or below the first waypoint, it stays where it is.
    Vec3 GetPosition(float totalProgress);
    /// 0.75 × the curve at the share of the minimum time passed + 0.25 × the SDK's progress.
    float Progress() const;

    /// The path length up to each waypoint as a share of the whole, and a trailing 1.
    const std::vector<float>& Percents() const { return _percents; }
    float WayLength() const { return _wayLength; }
    const std::shared_ptr<SceneLoadOperation>& SceneLoading() const { return _sceneLoading; }

protected:
    void Inject(const Services& services) override;
    void Start() override;
    void FixedUpdate() override;

private:
    /// Gives the marker and every segment the blob's colour, and shrinks the blob away.
    void TakeColour(Image& blob);

    std::vector<float> _percents;
    std::shared_ptr<SceneLoadOperation> _sceneLoading;
    float _wayLength = 0;
    SceneManager* _scenes = nullptr;
};

}  // namespace cascade
