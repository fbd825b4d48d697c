#pragma once

#include <memory>
#include <vector>

#include "engine/async/cancellation.h"
#include "engine/async/task.h"
#include "game/input/input.h"

namespace cascade {

/// What the touch and the mouse input share: one endless loop on the frame loop that waits for
/// the input to go down, follows the drag frame by frame, decides its direction as soon as the
/// drag is long enough or when it ends, lets the restrictions veto it and raises Swiped. A second
/// loop turns the arrow keys and W, A, S, D into swipes through the same restrictions. Both loops
/// end when the token given at construction is cancelled, or when the input is destroyed.
class SwipeInput : public IInput {
public:
    /// Squared drag lengths in screen pixels.
    struct Thresholds {
        float earlyDecision;     ///< a longer drag is decided while the input is still down
        float minimumAtRelease;  ///< a shorter drag at release is no swipe
    };
    /// The shortest drag at release, squared: about 31.6 pixels.
    static constexpr float kMinimumSqrDrag = 1000;

    ~SwipeInput() override;
    SwipeInput(const SwipeInput&) = delete;  // its loops hold this object
    SwipeInput& operator=(const SwipeInput&) = delete;

    Camera* MainCamera() const override { return _mainCamera; }
    void SetMainCamera(Camera* camera) override { _mainCamera = camera; }
    bool HasInput() const override = 0;
    Vec2 ScreenPosition() const override = 0;
    std::vector<std::shared_ptr<IInputRestriction>>& Restrictions() override { return _restrictions; }
    /// Appends, then sorts by ascending priority; restrictions of equal priority keep the order
    /// in which they were registered.
    void AddRestriction(std::shared_ptr<IInputRestriction> restriction) override;

    const Thresholds& GetThresholds() const { return _thresholds; }

    /// One gesture: its direction, or (0, 0) for a tap, a short drag or a vetoed swipe.
    Task<Int2> GetSwipe();
    /// The direction of a drag: horizontal when |x| > |y|, otherwise vertical (so an exact
    /// diagonal is vertical, and up when y is 0).
    static Int2 GetSwipe(Vec2 swipeDesc);

protected:
    SwipeInput(Camera* mainCamera, CancellationToken ct, Thresholds thresholds);
    /// Starts the loops; the final class calls it last in its constructor, once HasInput and
    /// ScreenPosition answer.
    void StartLoops();
    /// The input has gone down and a gesture begins: from here until HasInput() turns false,
    /// HasInput and ScreenPosition answer for what began it (one finger, not whichever is first).
    virtual void BeginGesture() {}

private:
    Task<> SwipeLoop();
    Task<> KeySwipeLoop();
    void RaiseKeySwipes();
    /// Asks the restrictions in list order, stopping at the first refusal.
    bool Allowed(Int2 swipe);

    Camera* _mainCamera;
    CancellationToken _ct;
    std::vector<std::shared_ptr<IInputRestriction>> _restrictions;
    Thresholds _thresholds;
    // Cancelled by _ct or by the destructor; the loops wait on it.
    CancellationTokenSource _loops;
    CancellationRegistration _link;  // after _loops: it goes first
};

}  // namespace cascade
