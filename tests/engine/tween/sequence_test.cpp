/*
 * Checks how sequences lay out and play tweens, intervals and callbacks. Tests drive the fixture's
 * floats with linear tweens, advance time by hand in quarter-second frames, and compare the floats
 * and a log stamped with frame numbers to values worked out from the timeline. They cover
 * building, looping, easing, nesting, killing, destroyed targets and awaiting. A last test plays a
 * long timeline at sixty frames per second to show that no time is lost between parts.
 */
#include "engine/tween/sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"

namespace cascade {
namespace {

// Quarters and their sums are exact in binary, which lets many checks compare floats with plain
// equality.
constexpr double kFrame = 0.25;

class SequenceTest : public ::testing::Test {
protected:
    /// A linear tween of one of the fixture's floats.
    static Tween Float(float& target, float to, float duration) {
        // The lambdas copy this pointer, so the float has to live as long as the tween does.
        float* p = &target;
        return UnboundTweenTo([p] { return *p; }, [p](float v) { *p = v; }, to, duration)
            .SetEase(Ease::Linear);
    }
    // The frame number in front lets one comparison check both the order of events and the frame
    // each fell in.
    void Note(const char* what) { log.push_back(std::to_string(Time::FrameCount()) + " " + what); }

    /// 0–1: a 0→1; 0–0.5: b 0→2; 0.25–0.5: d 0→1; callbacks at 0.5 and 1; 1–1.5: a 1→0.
    Sequence Layered() {
        // The inserts name their own times and leave the end alone, so the second tween of a still
        // starts at 1 s. It has no explicit start value and picks up the 1 the first tween left.
        // At 0.5 s the parts that end there report before the callback placed there.
        return Sequence::CreateUnbound()
            .Append(Float(a, 1, 1).OnComplete([this] { Note("A done"); }))
            .Join(Float(b, 2, 0.5f).OnComplete([this] { Note("B done"); }))
            .AppendCallback([this] { Note("cb end"); })
            .Append(Float(a, 0, 0.5f))
            .Insert(0.25f, Float(d, 1, 0.25f).OnComplete([this] { Note("D done"); }))
            .InsertCallback(0.5f, [this] { Note("cb half"); })
            .OnComplete([this] { Note("seq done"); })
            .OnKill([this] { Note("seq kill"); });
    }

    float a = 0, b = 0, d = 0;
    std::vector<std::string> log;
};

struct Sample {
    float a, b, d;
    // Compares the floats exactly, so expected samples must be values the frames hit without
    // rounding.
    bool operator==(const Sample&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Sample& s) {
    return out << "(" << s.a << ", " << s.b << ", " << s.d << ")";
}

TEST_F(SequenceTest, AppendJoinInsertAndCallbacksFrameByFrame) {
    Sequence seq = Layered();
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
    std::vector<Sample> seen;
    // Seven frames are 1.75 s for a timeline of 1.5 s; the last one shows that nothing moves after
    // the end. In the first, b is already at 1, because it covers 0 to 2 in half a second.
    for (int frame = 0; frame < 7; ++frame) {
        ManualFrames::Step(kFrame);
        seen.push_back({a, b, d});
    }
    EXPECT_EQ(
        seen,
        (std::vector<Sample>{
            {0.25f, 1, 0}, {0.5f, 2, 1}, {0.75f, 2, 1}, {1, 2, 1}, {0.5f, 2, 1}, {0, 2, 1}, {0, 2, 1}}));
    EXPECT_EQ(log, (std::vector<std::string>{"2 B done", "2 D done", "2 cb half", "4 A done", "4 cb end",
                                             "6 seq done", "6 seq kill"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, OneLongFramePlaysEverythingInTimelineOrder) {
    // The returned handle is dropped; the sequence plays on without it.
    Layered();
    Time::SetTimeScale(6);
    ManualFrames::Step(kFrame);  // 1.5 s of game time at once
    EXPECT_EQ((Sample{a, b, d}), (Sample{0, 2, 1}));
    // The same events in the same order as frame by frame, now all stamped with frame 1.
    EXPECT_EQ(log, (std::vector<std::string>{"1 B done", "1 D done", "1 cb half", "1 A done", "1 cb end",
                                             "1 seq done", "1 seq kill"}));
}

TEST_F(SequenceTest, PrependAndIntervalsMoveTheTimeline) {
    int calls = 0;
    int64_t calledAt = 0;
    // The prepends shift what is already there: first b pushes a to 0.5 s, then the interval
    // pushes both by 0.25. That leaves b at 0.25–0.75, a at 0.75–1.75 and the callback at 0.5 s
    // after a, at 2.25.
    Sequence seq = Sequence::CreateUnbound()
                       .Append(Float(a, 1, 1))
                       .AppendInterval(0.5f)
                       .AppendCallback([&] { ++calls, calledAt = Time::FrameCount(); })
                       .Prepend(Float(b, 1, 0.5f))
                       .PrependInterval(0.25f);
    EXPECT_FLOAT_EQ(seq.Duration(), 2.25f);
    ManualFrames::Steps(3, kFrame);  // b runs 0.25–0.75, a has not begun
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 0);
    ManualFrames::Step(kFrame);
    EXPECT_EQ(a, 0.25f);
    ManualFrames::Steps(4, kFrame);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(calls, 0);
    ManualFrames::Step(kFrame);
    EXPECT_EQ(calls, 1);
    // 2.25 s divided by 0.25 s per frame is frame 9.
    EXPECT_EQ(calledAt, 9);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, JoinAfterACallbackStartsAtTheCallback) {
    // Move and bend together, a mark at the end of the move, then the recoil joined at the mark.
    Sequence seq =
        Sequence::CreateUnbound().Append(Float(a, 1, 0.5f)).Join(Float(b, 1, 0.5f)).AppendCallback([] {});
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    // The join lines up with the callback at 0.5 s, not with the two tweens at 0, so d runs from
    // 0.5 to 0.75 and the sequence grows by 0.25 s.
    seq.Join(Float(d, 1, 0.25f));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.75f);
    ManualFrames::Steps(2, kFrame);
    EXPECT_EQ((Sample{a, b, d}), (Sample{1, 1, 0}));
    ManualFrames::Step(kFrame);
    EXPECT_EQ(d, 1);
    EXPECT_FALSE(seq.IsActive());
}

struct SequenceLoopCase {
    const char* name;
    LoopType type;
    std::vector<float> values;
    // How often the callbacks at the start and at the end of the timeline must run over both
    // loops.
    int starts, ends;
};
void PrintTo(const SequenceLoopCase& c, std::ostream* out) {
    *out << c.name;
}

// Adds parameters to the existing fixture, so the loop cases can use its floats and Float.
class SequenceLoopTest : public SequenceTest, public ::testing::WithParamInterface<SequenceLoopCase> {};

TEST_P(SequenceLoopTest, TwoLoops) {
    const SequenceLoopCase& c = GetParam();
    int starts = 0, ends = 0, completed = 0;
    Sequence::CreateUnbound()
        .InsertCallback(0, [&] { ++starts; })
        .Append(Float(a, 1, 1))
        .AppendCallback([&] { ++ends; })
        .SetLoops(2, c.type)
        .OnComplete([&] { ++completed; });
    std::vector<float> seen;
    // One frame per expected value: eight frames are two loops of one second.
    for (size_t i = 0; i < c.values.size(); ++i) {
        ManualFrames::Step(kFrame);
        seen.push_back(a);
    }
    EXPECT_EQ(seen, c.values);
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(ends, c.ends);
    EXPECT_EQ(completed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SequenceLoopTest,
    ::testing::Values(
        SequenceLoopCase{"Restart", LoopType::Restart, {0.25f, 0.5f, 0.75f, 1, 0.25f, 0.5f, 0.75f, 1}, 2, 2},
        // Backwards, the callback at the end is not passed again; the one at the start is.
        SequenceLoopCase{"Yoyo", LoopType::Yoyo, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}, 2, 1},
        SequenceLoopCase{
            "Incremental", LoopType::Incremental, {0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2}, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceTest, RestartingLoopPutsEveryPartBackToItsStart) {
    // The second part has not begun when the loop restarts; the first is rewound.
    Sequence::CreateUnbound().Append(Float(a, 1, 0.5f)).Append(Float(b, 1, 0.5f)).SetLoops(-1);
    // Four frames are exactly one loop, which leaves both parts at their ends.
    ManualFrames::Steps(4, kFrame);
    EXPECT_EQ((Sample{a, b, 0}), (Sample{1, 1, 0}));
    ManualFrames::Step(kFrame);
    // A quarter second into the second loop, a is halfway through its 0.5 s. The part of b is not
    // due until 0.5 s, so only the restart itself can have put b back to 0.
    EXPECT_EQ((Sample{a, b, 0}), (Sample{0.5f, 0, 0}));
}

TEST_F(SequenceTest, EndlessLoopsUntilKilled) {
    int kills = 0;
    Sequence seq = Sequence::CreateUnbound().Append(Float(a, 1, 1)).SetLoops(-1, LoopType::Yoyo).OnKill([&] {
        ++kills;
    });
    // 41 frames are 10.25 s: ten loops are complete and the eleventh runs forwards again, which
    // puts a at 0.25.
    ManualFrames::Steps(41, kFrame);
    EXPECT_TRUE(seq.IsActive());
    EXPECT_EQ(seq.CompletedLoops(), 10);
    EXPECT_FLOAT_EQ(a, 0.25f);
    seq.Kill();
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, EaseOverTheWholeSequence) {
    // The ease acts on the time of the whole sequence, while the parts stay linear within it. At
    // 0.5 s the eased time is 0.25, halfway through a.
    Sequence::CreateUnbound().Append(Float(a, 1, 0.5f)).Append(Float(b, 1, 0.5f)).SetEase(Ease::InQuad);
    ManualFrames::Steps(2, kFrame);  // half the time is a quarter of the timeline
    EXPECT_EQ((Sample{a, b, 0}), (Sample{0.5f, 0, 0}));
    ManualFrames::Step(kFrame);  // 0.5625 of the timeline
    EXPECT_FLOAT_EQ(a, 1);
    // 0.5625 lies 0.0625 into the second part, and 0.0625 / 0.5 = 0.125.
    EXPECT_FLOAT_EQ(b, 0.125f);
}

TEST_F(SequenceTest, NestedSequencePlaysItsPartsAndCallbacksEveryLoop) {
    int inner = 0;
    Sequence nested = Sequence::CreateUnbound().Append(Float(b, 1, 0.5f)).AppendCallback([&] { ++inner; });
    Sequence outer = Sequence::CreateUnbound().Append(nested).Append(Float(a, 1, 0.5f)).SetLoops(3);
    EXPECT_FLOAT_EQ(outer.Duration(), 1);
    // 1.25 s is a quarter second into the second loop: the nested callback has run once, b is
    // halfway again, and a is back at 0.
    ManualFrames::Steps(5, kFrame);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ((Sample{a, b, 0}), (Sample{0, 0.5f, 0}));
    // Twelve frames in all make 3 s, the end of the third loop. The nested handle goes inactive
    // together with the outer one.
    ManualFrames::Steps(7, kFrame);
    EXPECT_EQ(inner, 3);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(nested.IsActive());
}

TEST_F(SequenceTest, KillWithoutCompletingStopsWhereItIs) {
    int callbacks = 0, completes = 0, kills = 0;
    Tween first = Float(a, 1, 1);
    Sequence seq = Sequence::CreateUnbound()
                       .Append(first)
                       .AppendCallback([&] { ++callbacks; })
                       .Append(Float(b, 1, 1))
                       .OnComplete([&] { ++completes; })
                       .OnKill([&] { ++kills; });
    // Half a second in, the callback at 1 s and the part after it are still ahead, so a plain kill
    // must leave them unplayed.
    ManualFrames::Steps(2, kFrame);
    seq.Kill();
    EXPECT_EQ((Sample{a, b, 0}), (Sample{0.5f, 0, 0}));
    EXPECT_EQ(callbacks + completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(first.IsActive());
    // Two more seconds would finish the timeline if anything were still running, and would show a
    // repeated kill callback.
    ManualFrames::Steps(8, kFrame);
    EXPECT_EQ((Sample{a, b, 0}), (Sample{0.5f, 0, 0}));
    EXPECT_EQ(kills, 1);
}

TEST_F(SequenceTest, KillCompletingPlaysTheRestAtOnce) {
    Sequence seq = Layered();
    ManualFrames::Step(kFrame);
    // Unlike a plain kill, this plays the remaining 1.25 s on the spot, with callbacks in timeline
    // order. All of it is stamped with frame 1, since no further frame passes.
    seq.Kill(true);
    EXPECT_EQ((Sample{a, b, d}), (Sample{0, 2, 1}));
    EXPECT_EQ(log, (std::vector<std::string>{"1 B done", "1 D done", "1 cb half", "1 A done", "1 cb end",
                                             "1 seq done", "1 seq kill"}));
}

TEST_F(SequenceTest, PartsAreControlledThroughTheirSequence) {
    Tween part = Float(a, 1, 1);
    Sequence seq = Sequence::CreateUnbound().Append(part);
    EXPECT_TRUE(part.IsActive());
    // Neither call has an effect on a tween inside a sequence: two frames later a has reached 0.5
    // as usual. Its IsPlaying and IsActive follow the sequence instead.
    part.Kill();
    part.Pause();
    ManualFrames::Steps(2, kFrame);
    EXPECT_EQ(a, 0.5f);
    EXPECT_TRUE(part.IsPlaying());
    seq.Pause();
    EXPECT_FALSE(part.IsPlaying());
    seq.Kill();
    EXPECT_FALSE(part.IsActive());
}

TEST_F(SequenceTest, CallbackThatKillsItsSequenceEndsTheStep) {
    // Declared before it is built because the callback captures it by reference and must find the
    // finished handle when it runs.
    Sequence seq;
    int later = 0;
    seq = Sequence::CreateUnbound()
              .InsertCallback(0.25f, [&] { seq.Kill(); })
              .InsertCallback(0.25f, [&] { ++later; })
              .InsertCallback(0.5f, [&] { ++later; })
              .Append(Float(a, 1, 1));
    // 0.3 s at four times the speed is 1.2 s, enough to pass all callbacks and the end in one
    // step. The kill at 0.25 must therefore stop even the second callback at that same time.
    Time::SetTimeScale(4);
    ManualFrames::Step(0.3);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(later, 0);
}

TEST_F(SequenceTest, SequenceOfADestroyedObjectIsKilledAndDeadPartsAreSkipped) {
    Scene scene;
    GameObject& owner = scene.CreateObject("icon");
    GameObject& partTarget = scene.CreateObject("badge");
    int callbacks = 0;
    // Tied to the first object; this sequence must end along with it.
    Sequence bound = Sequence::Create(owner).Append(Float(a, 1, 1)).OnKill([&] { ++callbacks; });
    // Tied to no object itself, but its scale tween targets the second object. Losing that part
    // must not stop the other one or the sequence.
    Sequence living = Sequence::CreateUnbound()
                          .Append(TweenScale(partTarget.GetTransform(), 2.0f, 1))
                          .Join(Float(b, 1, 1))
                          .OnComplete([&] { ++callbacks; });
    ManualFrames::Step(kFrame);
    Destroy(&owner);
    Destroy(&partTarget);
    scene.DestroyPending();
    ManualFrames::Step(kFrame);
    EXPECT_FALSE(bound.IsActive());
    EXPECT_TRUE(living.IsActive());
    // The bound sequence ended without its OnKill being called, and the living one is not complete
    // yet.
    EXPECT_EQ(callbacks, 0);
    // Brings the total to four frames, the full second, so b finishes on time despite the part
    // that died beside it.
    ManualFrames::Steps(2, kFrame);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(callbacks, 1);
}

// The sequence handle is taken by value, so the coroutine holds its own copy while suspended. The
// result is written through a pointer that must stay valid until it resumes.
Task<> AwaitSequence(Sequence seq, int64_t* resumedAt) {
    co_await seq;
    *resumedAt = Time::FrameCount();
}

TEST_F(SequenceTest, AwaitingASequence) {
    int64_t resumedAt = 0;
    Sequence seq = Sequence::CreateUnbound().AppendInterval(0.5f).Append(Float(a, 1, 0.5f));
    Task<> flow = AwaitSequence(seq, &resumedAt);
    // The sequence lasts one second and so ends in frame 4, but the waiting coroutine goes on only
    // in the frame after that.
    ManualFrames::Steps(4, kFrame);
    EXPECT_EQ(resumedAt, 0);
    ManualFrames::Step(kFrame);
    EXPECT_EQ(resumedAt, 5);
}

TEST_F(SequenceTest, LongTimelineStaysExactAtSixtyFramesPerSecond) {
    // A thousand parts of 0.1 s: leftover time of every frame flows into the next part, so the
    // parts end on the frames their times say and the whole ends on frame 6000, not later.
    int ended = 0;
    Sequence seq = Sequence::CreateUnbound();
    // The parts add up to 100 s, or 6000 frames at six frames each. Were each part to drop even a
    // little leftover time, the sum would show it.
    for (int i = 0; i < 1000; ++i)
        seq.Append(UnboundTweenValue(0, 1, 0.1f, [](float) {}).OnComplete([&] { ++ended; }));
    int64_t doneAt = 0;
    seq.OnComplete([&] { doneAt = Time::FrameCount(); });
    ManualFrames::Steps(3000);
    // 3000 frames are 50 s, exactly the end of part 500.
    EXPECT_EQ(ended, 500);
    ManualFrames::Steps(2999);
    EXPECT_EQ(ended, 999);
    EXPECT_EQ(doneAt, 0);
    // The last part and the whole sequence must both end in this very frame; the frame before it
    // had 999 parts done and no completion.
    ManualFrames::Step();
    EXPECT_EQ(ended, 1000);
    EXPECT_EQ(doneAt, 6000);
}

}  // namespace
}  // namespace cascade
