#include "game/input/swipe_input.h"

#include <algorithm>
#include <cmath>

#include "engine/async/waits.h"
#include "engine/platform/input.h"

namespace cascade {
namespace {

struct KeySwipe {
    KeyCode arrow, letter;
    Int2 direction;
};
constexpr KeySwipe kKeySwipes[] = {{KeyCode::Up, KeyCode::W, Int2::Up()},
                                   {KeyCode::Right, KeyCode::D, Int2::Right()},
                                   {KeyCode::Down, KeyCode::S, Int2::Down()},
                                   {KeyCode::Left, KeyCode::A, Int2::Left()}};

}  // namespace

SwipeInput::SwipeInput(Camera* mainCamera, CancellationToken ct, Thresholds thresholds)
    : _mainCamera(mainCamera), _ct(std::move(ct)), _thresholds(thresholds) {}

SwipeInput::~SwipeInput() {
    // Ends both loops now, inside Cancel, while everything they touch still exists.
    _link.Unregister();
    _loops.Cancel();
}

void SwipeInput::StartLoops() {
    _link = _ct.Register([this] { _loops.Cancel(); });
    SwipeLoop().Forget();
    KeySwipeLoop().Forget();
}

void SwipeInput::AddRestriction(std::shared_ptr<IInputRestriction> restriction) {
    _restrictions.push_back(std::move(restriction));
    // A stable sort: a comparison that never calls two priorities equal is no valid ordering.
    std::stable_sort(_restrictions.begin(), _restrictions.end(),
                     [](const auto& a, const auto& b) { return a->Priority() < b->Priority(); });
}

Int2 SwipeInput::GetSwipe(Vec2 swipeDesc) {
    if (std::fabs(swipeDesc.x) > std::fabs(swipeDesc.y))
        return swipeDesc.x > 0 ? Int2::Right() : Int2::Left();
    return swipeDesc.y >= 0 ? Int2::Up() : Int2::Down();
}

bool SwipeInput::Allowed(Int2 swipe) {
    // A snapshot: a restriction may remove itself (or others) while it is asked.
    std::vector<std::shared_ptr<IInputRestriction>> restrictions = _restrictions;
    for (const auto& restriction : restrictions)
        if (!restriction->Validate(swipe)) return false;
    return true;
}

// The waits below are named locals: at -O2, g++ 12 mishandles a wait temporary that copies a
// local token inside a loop (the token's state is released too early), so no wait here is a
// temporary inside co_await.
Task<Int2> SwipeInput::GetSwipe() {
    CancellationToken ct = _loops.Token();
    auto hasInput = [this] { return HasInput(); };
    {
        auto inputDown = WaitUntil(hasInput, ct);
        co_await inputDown;
    }

    BeginGesture();
    Vec2 start = ScreenPosition();
    Vec2 drag;
    while (HasInput()) {
        drag = ScreenPosition() - start;
        if (drag.SqrLength() > _thresholds.earlyDecision) break;
        NextFrameWait nextFrame(ct);
        co_await nextFrame;
    }
    // Released: `drag` is what the last frame with the input down measured.
    if (drag.SqrLength() < _thresholds.minimumAtRelease) co_return Int2::Zero();

    Int2 swipe = GetSwipe(drag);
    if (!Allowed(swipe)) co_return Int2::Zero();
    co_return swipe;
}

Task<> SwipeInput::SwipeLoop() {
    for (;;) {
        Task<Int2> gesture = GetSwipe();
        Int2 swipe = co_await gesture;
        if (swipe != Int2::Zero()) Swiped(swipe);
    }
}

void SwipeInput::RaiseKeySwipes() {
    for (const KeySwipe& key : kKeySwipes)
        if ((Input::GetKeyDown(key.arrow) || Input::GetKeyDown(key.letter)) && Allowed(key.direction))
            Swiped(key.direction);
}

Task<> SwipeInput::KeySwipeLoop() {
    CancellationToken ct = _loops.Token();
    for (;;) {
        // A key press wakes a resting loop by itself: this look needs no frames of its own.
        AwakeFrameWait nextFrame(ct);
        co_await nextFrame;
        RaiseKeySwipes();
    }
}

}  // namespace cascade
