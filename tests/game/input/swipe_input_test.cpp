/*
 * Feeds touches, mouse buttons and keys into a headless backend, runs frames, and checks which
 * swipes the input raises and when. The fixture owns the backend, the scene, the loop and the
 * input; a test calls Create for the touch or the mouse variant before it plays gestures through
 * the helpers, which run the frames they need. Raised swipes collect in one list, errors from the
 * input's loops in another. Later tests cover what can hold a swipe back: restrictions,
 * cancellation, an exception and the end of the input.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "game/input/mobile_input.h"
#include "game/input/pc_input.h"

namespace cascade {

// googletest looks for PrintTo in the namespace of the printed type, so this stands outside the
// unnamed namespace below, where that lookup would not find it.
inline void PrintTo(Int2 v, std::ostream* os) {
    *os << '(' << v.x << ", " << v.y << ')';
}

namespace {

// Gives "(0,-1)" without a space, the spelling the expected log entries below rely on; PrintTo
// above puts a space after the comma.
std::string Text(Int2 v) {
    std::string text = std::to_string(v.x);
    text += ',';
    text += std::to_string(v.y);
    return '(' + text + ')';
}

// A restriction whose answer the test sets, recording every question.
class Recorder final : public IInputRestriction {
public:
    // The log is held by reference, so it has to outlive every question asked. Several recorders
    // share one log, which is how the order of questions between them becomes visible.
    Recorder(int32_t priority, std::vector<std::string>& log, std::string name)
        : _priority(priority), _log(log), _name(std::move(name)) {}
    bool Validate(Int2 swipe) override {
        // Written before the throw and the answer, so a failing or refusing restriction still
        // leaves its entry.
        _log.push_back(_name + Text(swipe));
        if (throws) throw std::runtime_error("restriction failed");
        return allow;
    }
    int32_t Priority() const override { return _priority; }
    // Both switches are public so that a test can flip them while the input already holds the
    // restriction.
    bool allow = true;
    bool throws = false;

private:
    int32_t _priority;
    std::vector<std::string>& _log;
    std::string _name;
};

// The input on the headless frame loop; every raised swipe is recorded with the frame it came in,
// counted from the frame in which the gesture began.
class SwipeInputTest : public testing::Test {
protected:
    void SetUp() override {
        // Receives what escapes a loop that nobody awaits. A cancellation is dropped as a normal
        // end; other standard exceptions are kept by their text for the test to compare. The
        // lambda holds the fixture, so TearDown has to put the previous handler back.
        _previousHandler = UnobservedErrors::SetHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const OperationCanceled&) {
            } catch (const std::exception& e) {
                errors.push_back(e.what());
            }
        });
    }
    void TearDown() override {
        // The input goes first: its loops must have ended before the forgotten tasks are counted.
        // The handler is restored last, so an error raised while the loops end still lands in this
        // fixture.
        input.reset();
        EXPECT_EQ(TaskScheduler::Main().ForgottenTasks(), 0u) << "the loops end with the input";
        ManualFrames::ResetAll();
        InputState::Current().Reset();
        UnobservedErrors::SetHandler(_previousHandler);
    }

    template <typename T>
    void Create() {
        input = std::make_unique<T>(nullptr, source.Token());
        // The subscription is never removed; it may hold the fixture because TearDown destroys the
        // input while the fixture is still alive.
        input->Swiped.SubscribeForever([this](Int2 swipe) {
            swipes.push_back({swipe, Time::FrameCount() - _gestureStart});
        });
        loop.RunFrames(1);
    }

    struct Swipe {
        Int2 direction;
        int64_t frame;
    };
    std::vector<Int2> Directions() const {
        std::vector<Int2> out;
        for (const Swipe& s : swipes) out.push_back(s.direction);
        return out;
    }

    // Finger down at `from`, in the next frame at `from + drag`, held for a few frames.
    void TouchDrag(Vec2 from, Vec2 drag) {
        // The touch is seen in the next frame to run, one past the current count, so that frame
        // becomes frame 0 of the gesture.
        _gestureStart = Time::FrameCount() + 1;
        backend.TouchDown(from);
        loop.RunFrames(1);
        backend.TouchMove(from + drag);
        // The finger stays down through these frames, so any swipe recorded when this returns was
        // decided without a release.
        loop.RunFrames(5);
    }
    void TouchRelease(Vec2 at) {
        backend.TouchUp(at);
        loop.RunFrames(3);
    }
    void MouseDrag(Vec2 from, Vec2 drag) {
        _gestureStart = Time::FrameCount() + 1;
        backend.MouseButton(0, true, from);
        loop.RunFrames(1);
        backend.MouseMove(from + drag);
        loop.RunFrames(5);
    }
    void MouseRelease(Vec2 at) {
        backend.MouseButton(0, false, at);
        loop.RunFrames(3);
    }
    // A whole gesture that ends where the drag went.
    void TouchSwipe(Vec2 drag) {
        TouchDrag({200, 400}, drag);
        TouchRelease(Vec2{200, 400} + drag);
    }

    // The order of these members matters: the loop is built from the backend and the scene, so
    // both must be declared before it.
    HeadlessBackend backend;
    Scene scene;
    FrameLoop loop{backend, scene};
    CancellationTokenSource source;
    std::unique_ptr<SwipeInput> input;
    std::vector<Swipe> swipes;
    std::vector<std::string> errors;

private:
    int64_t _gestureStart = 0;
    UnobservedErrors::Handler _previousHandler;
};

struct DragCase {
    const char* name;
    Vec2 drag;
    bool whileDown;  // decided before the finger lifts
    Int2 expected;   // (0, 0): no swipe at all
};

TEST_F(SwipeInputTest, TouchDragsAreDecidedByLengthAndDirection) {
    // The table pins both limits: 30 px gives nothing, 40 px counts at release, 50 px still waits
    // and 51 px does not. Length is taken over both axes: (40, 39) is about 55.9 px and is decided
    // early though neither axis passes 50, while (35, 34) is about 48.8 px and waits. On an exact
    // diagonal the vertical direction wins, as (30, -30) and (-30, 30) show.
    const DragCase cases[] = {
        {"tap", {0, 0}, false, Int2::Zero()},
        {"30 px is too short", {30, 0}, false, Int2::Zero()},
        {"40 px at release", {40, 0}, false, Int2::Right()},
        {"50 px is not yet past the early threshold", {0, -50}, false, Int2::Down()},
        {"51 px while down", {0, 51}, true, Int2::Up()},
        {"(-80, 30) is left", {-80, 30}, true, Int2::Left()},
        {"(30, -30) is down", {30, -30}, false, Int2::Down()},
        {"(-30, 30) is up", {-30, 30}, false, Int2::Up()},
        {"(35, 34) is right", {35, 34}, false, Int2::Right()},
        {"(40, 39) is right while down", {40, 39}, true, Int2::Right()},
    };
    Create<MobileInput>();
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        swipes.clear();
        TouchDrag({300, 600}, c.drag);
        // Copied before the release, to tell a swipe decided while the finger was down from one
        // decided by lifting it.
        std::vector<Int2> down = Directions();
        TouchRelease(Vec2{300, 600} + c.drag);
        std::vector<Int2> expected;
        if (c.expected != Int2::Zero()) expected.push_back(c.expected);
        EXPECT_EQ(down.size(), c.whileDown ? expected.size() : 0u);
        // The total after the release has to match too: a drag already decided early must not
        // swipe a second time when the finger lifts.
        ASSERT_EQ(swipes.size(), expected.size());
        if (!expected.empty()) {
            EXPECT_EQ(swipes[0].direction, c.expected);
        }
    }
}

TEST_F(SwipeInputTest, AGestureFollowsTheFingerThatBeganItFromDownToUp) {
    enum class Act { Down, Move, Up };
    struct Step {
        Act act;
        int finger;
        Vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Int2> expected;
    };
    // Positions are chosen so that mixing up the fingers would show. In the first case the fingers
    // stand 400 px apart, far past the threshold, yet neither moves. In the last, finger 2 goes
    // from x = 600 to 500 after finger 1 has lifted, 100 px to the left; measured from finger 1's
    // start at 200 it would be a swipe to the right.
    const Case cases[] = {
        {"a second finger far away does not turn the first one's tap into a swipe",
         {{Act::Down, 1, {200, 400}},
          {Act::Down, 2, {600, 400}},
          {Act::Up, 1, {200, 400}},
          {Act::Up, 2, {600, 400}}},
         {}},
        {"the first finger swipes while a second rests",
         {{Act::Down, 1, {200, 400}},
          {Act::Down, 2, {600, 400}},
          {Act::Move, 1, {200, 480}},
          {Act::Up, 1, {200, 480}},
          {Act::Up, 2, {600, 400}}},
         {Int2::Up()}},
        {"a second finger moving while the first holds still is no swipe",
         {{Act::Down, 1, {200, 400}},
          {Act::Down, 2, {300, 400}},
          {Act::Move, 2, {500, 400}},
          {Act::Up, 2, {500, 400}},
          {Act::Up, 1, {200, 400}}},
         {}},
        {"after the first finger lifts, the one still down is measured from where it is then",
         {{Act::Down, 1, {200, 400}},
          {Act::Down, 2, {600, 400}},
          {Act::Up, 1, {200, 400}},
          {Act::Move, 2, {500, 400}},
          {Act::Up, 2, {500, 400}}},
         {Int2::Left()}},
    };
    Create<MobileInput>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        swipes.clear();
        for (const Step& step : c.steps) {
            if (step.act == Act::Down) backend.TouchDown(step.at, step.finger);
            if (step.act == Act::Move) backend.TouchMove(step.at, step.finger);
            if (step.act == Act::Up) backend.TouchUp(step.at, step.finger);
            // Frames run after each step, so the input meets the steps one at a time and not all
            // in one frame.
            loop.RunFrames(3);
        }
        EXPECT_EQ(Directions(), c.expected);
        // One input serves all the cases, so a gesture left open here would leak into the next
        // one.
        EXPECT_FALSE(input->HasInput());
    }
}

TEST_F(SwipeInputTest, MouseDragsUseTheLongerEarlyThreshold) {
    // The mouse waits longer than the finger: 60 px, which a touch would already have turned into
    // a swipe, is held back until the release. The early limit lies between 63 and 64 px.
    const DragCase cases[] = {
        {"60 px waits for the release", {60, 0}, false, Int2::Right()},
        {"63 px still waits", {-63, 0}, false, Int2::Left()},
        {"64 px while held", {0, -64}, true, Int2::Down()},
        {"25 px is too short", {0, 25}, false, Int2::Zero()},
    };
    Create<PCInput>();
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        swipes.clear();
        MouseDrag({300, 600}, c.drag);
        size_t whileDown = swipes.size();
        MouseRelease(Vec2{300, 600} + c.drag);
        size_t expected = c.expected == Int2::Zero() ? 0 : 1;
        EXPECT_EQ(whileDown, c.whileDown ? expected : 0u);
        ASSERT_EQ(swipes.size(), expected);
        if (expected) {
            EXPECT_EQ(swipes[0].direction, c.expected);
        }
    }
}

TEST_F(SwipeInputTest, ALongSlowDragSwipesEachTimeItPassesTheThresholdAgain) {
    Create<MobileInput>();
    swipes.clear();
    // Down at x = 0, then 10 px further right every frame up to x = 300.
    TouchDrag({0, 500}, {0, 0});
    for (int x = 10; x <= 300; x += 10) {
        backend.TouchMove({float(x), 500});
        loop.RunFrames(1);
    }
    // Decided at 60 px past each start; the frame after a decision gives the new start.
    std::vector<int64_t> frames;
    for (const Swipe& s : swipes) frames.push_back(s.frame);
    // With frame 0 as the touch and five frames at rest, x = 10 arrives in frame 6 and x = 60 in
    // frame 11, the first swipe. Frame 12 starts anew at x = 70, so x = 130 in frame 18 is the
    // second; each further swipe takes seven frames: six of movement and one for the new start.
    EXPECT_EQ(frames, (std::vector<int64_t>{11, 18, 25, 32}));
    // The rest since the last start is 20 px; lifting 20 px further makes it 40, one more swipe.
    backend.TouchUp({320, 500});
    loop.RunFrames(3);
    ASSERT_EQ(swipes.size(), 5u);
    for (const Swipe& s : swipes) EXPECT_EQ(s.direction, Int2::Right());
}

TEST_F(SwipeInputTest, AnInputLockBlocksSwipesUntilItIsRemoved) {
    Create<MobileInput>();
    auto lock = std::make_shared<InputLock>();
    input->AddRestriction(lock);
    TouchSwipe({80, 0});
    // The lock has to hold for keys as well as for touches.
    backend.KeyPress(KeyCode::Left);
    loop.RunFrames(3);
    EXPECT_TRUE(swipes.empty());

    EXPECT_TRUE(input->RemoveRestriction(lock.get()));
    TouchSwipe({80, 0});
    // Exactly one swipe: those refused under the lock are dropped, not kept for later.
    EXPECT_EQ(Directions(), std::vector<Int2>{Int2::Right()});
}

TEST_F(SwipeInputTest, RestrictionsAreAskedByPriorityUntilTheFirstRefusal) {
    Create<MobileInput>();
    std::vector<std::string> log;
    auto late = std::make_shared<Recorder>(5, log, "late");
    auto early = std::make_shared<Recorder>(0, log, "early");
    auto middle = std::make_shared<Recorder>(3, log, "middle");
    auto secondMiddle = std::make_shared<Recorder>(3, log, "middle2");
    // Added out of order on purpose. The list sorts by rising priority, and the two of priority 3
    // keep the order in which they were added.
    input->AddRestriction(late);
    input->AddRestriction(middle);
    input->AddRestriction(early);
    input->AddRestriction(secondMiddle);
    std::vector<IInputRestriction*> order;
    for (const auto& r : input->Restrictions()) order.push_back(r.get());
    EXPECT_EQ(order,
              (std::vector<IInputRestriction*>{early.get(), middle.get(), secondMiddle.get(), late.get()}));

    TouchSwipe({0, -80});
    // A restriction is asked about the unit direction (0, -1), not about the 80 px drag.
    EXPECT_EQ(log, (std::vector<std::string>{"early(0,-1)", "middle(0,-1)", "middle2(0,-1)", "late(0,-1)"}));
    EXPECT_EQ(Directions(), std::vector<Int2>{Int2::Down()});

    log.clear();
    middle->allow = false;
    TouchSwipe({0, -80});
    // The first refusal ends the questions, so the second restriction of priority 3 and the last
    // one are never asked.
    EXPECT_EQ(log, (std::vector<std::string>{"early(0,-1)", "middle(0,-1)"}));
    EXPECT_EQ(swipes.size(), 1u) << "the refused swipe is not raised";
}

TEST_F(SwipeInputTest, ARestrictionAddedDuringAGestureVetoesIt) {
    Create<MobileInput>();
    TouchDrag({100, 100}, {40, 0});  // long enough only at release
    // The restriction arrives after the finger went down and still counts, because restrictions
    // are consulted when a swipe is about to be raised, not when its gesture begins.
    input->AddRestriction(std::make_shared<InputLock>());
    TouchRelease({140, 100});
    EXPECT_TRUE(swipes.empty());
}

TEST_F(SwipeInputTest, ArrowKeysAndLettersSwipeThroughTheRestrictions) {
    Create<MobileInput>();
    const KeyCode keys[] = {KeyCode::Up, KeyCode::Right, KeyCode::Down, KeyCode::Left,
                            KeyCode::W,  KeyCode::D,     KeyCode::S,    KeyCode::A};
    for (KeyCode key : keys) {
        backend.KeyPress(key);
        loop.RunFrames(2);
    }
    EXPECT_EQ(Directions(), (std::vector<Int2>{Int2::Up(), Int2::Right(), Int2::Down(), Int2::Left(),
                                               Int2::Up(), Int2::Right(), Int2::Down(), Int2::Left()}));
    backend.KeyDown(KeyCode::Right);
    loop.RunFrames(10);
    backend.KeyUp(KeyCode::Right);
    loop.RunFrames(1);
    // Eight swipes from the presses above and one for the key held through ten frames.
    EXPECT_EQ(swipes.size(), 9u) << "a held key swipes once";

    std::vector<std::string> log;
    auto recorder = std::make_shared<Recorder>(1, log, "r");
    recorder->allow = false;
    input->AddRestriction(recorder);
    backend.KeyPress(KeyCode::A);
    loop.RunFrames(2);
    EXPECT_EQ(log, std::vector<std::string>{"r(-1,0)"});
    EXPECT_EQ(swipes.size(), 9u);
}

TEST_F(SwipeInputTest, CancellingTheTokenEndsTheLoops) {
    Create<MobileInput>();
    TouchDrag({100, 100}, {20, 0});
    source.Cancel();
    // Checked before another frame runs: the loops must end within the cancel itself, not at their
    // next frame.
    EXPECT_EQ(TaskScheduler::Main().ForgottenTasks(), 0u);
    // The finger lifts 100 px from its start, which a loop still running would raise as a swipe.
    TouchRelease({200, 100});
    TouchSwipe({0, 90});
    backend.KeyPress(KeyCode::Up);
    loop.RunFrames(2);
    EXPECT_TRUE(swipes.empty());
    EXPECT_TRUE(errors.empty()) << "a cancellation is no error";
}

TEST_F(SwipeInputTest, AnErrorInsideTheLoopEndsItAndIsReported) {
    Create<MobileInput>();
    std::vector<std::string> log;
    auto failing = std::make_shared<Recorder>(0, log, "f");
    failing->throws = true;
    input->AddRestriction(failing);
    TouchSwipe({-90, 0});
    EXPECT_EQ(errors, std::vector<std::string>{"restriction failed"});
    // Removed so that the next gesture would pass if the touch loop were still alive; its silence
    // then proves that the loop ended.
    input->RemoveRestriction(failing.get());
    TouchSwipe({-90, 0});
    EXPECT_TRUE(swipes.empty()) << "the touch loop has ended";
    backend.KeyPress(KeyCode::Left);
    loop.RunFrames(2);
    EXPECT_EQ(Directions(), std::vector<Int2>{Int2::Left()}) << "the key loop is a loop of its own";
}

TEST_F(SwipeInputTest, DestroyingTheInputMidGestureEndsItsLoops) {
    Create<PCInput>();
    // Only 20 px, so the gesture is still undecided when the input is destroyed with the button
    // down.
    MouseDrag({10, 10}, {20, 0});
    input.reset();
    EXPECT_EQ(TaskScheduler::Main().ForgottenTasks(), 0u);
    MouseRelease({200, 10});
    loop.RunFrames(2);
    EXPECT_TRUE(swipes.empty());
}

}  // namespace
}  // namespace cascade
