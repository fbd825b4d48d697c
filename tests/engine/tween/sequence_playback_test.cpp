/*
 * Checks that the length of a frame does not change what a sequence plays. Callbacks append their
 * names to a log, which records the order in which the timeline was passed. One test plays three
 * interleaved nested timelines in a single long step. The other builds random timelines from
 * seeds, plays each in very short frames as the reference, then rebuilds it from the same seed for
 * several longer frame lengths and compares logs and final values.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "engine/app/manual_frames.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween_manager.h"

namespace cascade {
namespace {

class SequencePlaybackTest : public ::testing::Test {
protected:
    void TearDown() override { ManualFrames::ResetAll(); }  // its tweens reach the fixture

    // The text is copied into the callback, so the argument may be a temporary; the log is reached
    // through the fixture.
    SmallFunction<void()> Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }

    std::vector<std::string> log;
};

TEST_F(SequencePlaybackTest, LongFramePlaysNestedCallbacksInTimelineOrder) {
    // Three nested timelines side by side, added latest first: their inner callbacks interleave.
    auto markAt = [&](float time, const char* what) {
        // Each nested timeline lasts one second with its mark inside, so the three overlap
        // completely and playing them one after another would log 0.75 first.
        Sequence nested = Sequence::CreateUnbound().AppendInterval(time).AppendCallback(Note(what));
        return nested.AppendInterval(1 - time);
    };
    Sequence::CreateUnbound()
        .Append(markAt(0.75f, "0.75"))
        .Join(markAt(0.5f, "0.5"))
        .Join(markAt(0.25f, "0.25"))
        .OnComplete(Note("done"));
    // A single step far beyond the one-second timeline has to pass all the marks and the
    // completion.
    TweenManager::Instance().Update(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"0.25", "0.5", "0.75", "done"}));
}

/// Random nested timelines on a grid of 1/16 s, so that every time is exact.
class RandomTimeline {
public:
    // The log is kept by reference and must outlive the timeline's callbacks.
    RandomTimeline(unsigned seed, std::vector<std::string>& log) : _random(seed), _log(log) {}

    // The ease bends the time of the whole root. OutBack overshoots and returns, so eased time
    // does not simply rise.
    Sequence Build() {
        Sequence root = Nested(0, "root");
        static const Ease kEases[] = {Ease::Linear, Ease::InQuad, Ease::OutCubic, Ease::OutBack};
        root.SetEase(kEases[Pick(0, 3)]);
        return root;
    }
    std::vector<float> Values() const { return {_values.begin(), _values.end()}; }

private:
    // Both ends are included. Each call advances the generator, so adding, removing or reordering
    // a draw changes the timelines all seeds give, including the one singled out in the test
    // below.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(_random); }
    float Time() { return float(Pick(0, 16)) / 16; }
    LoopType AnyLoopType() { return LoopType(Pick(0, 2)); }
    SmallFunction<void()> Note(std::string what) {
        std::vector<std::string>* log = &_log;
        return [log, what] { log->push_back(what); };
    }

    // Each leaf drives its own float to a whole number from 1 to 8 in 1/16 to 12/16 s; about one
    // in four also loops.
    Tween Leaf(const std::string& name) {
        float* value = &_values.emplace_back(0.0f);
        Tween tween = UnboundTweenTo([value] { return *value; }, [value](float v) { *value = v; },
                                     float(Pick(1, 8)), float(Pick(1, 12)) / 16)
                          .SetEase(Ease::Linear)
                          .OnComplete(Note(name + " done"));
        if (Pick(0, 3) == 0) tween.SetLoops(Pick(2, 3), AnyLoopType());
        return tween;
    }

    Sequence Nested(int depth, const std::string& name) {
        Sequence seq = Sequence::CreateUnbound();
        const int parts = Pick(2, 5);
        for (int i = 0; i < parts; ++i) {
            const std::string part = name + "." + std::to_string(i);
            // Depth 2 is the deepest level, and there the short circuit makes no draw at all.
            // Above it, about one part in three is a nested sequence.
            const bool nest = depth < 2 && Pick(0, 2) == 0;
            Tween child = nest ? Tween(Nested(depth + 1, part)) : Leaf(part);
            switch (Pick(0, 5)) {
                case 0:
                    seq.Append(child);
                    break;
                case 1:
                    seq.Join(child);
                    break;
                case 2:
                    seq.Insert(Time(), child);
                    break;
                case 3:
                    seq.Append(child).AppendCallback(Note(part + " mark"));
                    break;
                case 4:
                    seq.InsertCallback(Time(), Note(part + " call")).Join(child);
                    break;
                default:
                    seq.AppendInterval(Time()).Append(child);
            }
        }
        seq.OnComplete(Note(name + " done"));
        if (depth == 0) {
            // Only the root logs its kill, which makes that entry the end marker the test looks
            // for.
            seq.SetLoops(Pick(1, 2), AnyLoopType()).OnKill(Note("root kill"));
        } else {
            if (Pick(0, 1) == 0) seq.SetLoops(Pick(2, 3), AnyLoopType());
            if (Pick(0, 2) == 0) seq.SetDelay(Time());
        }
        return seq;
    }

    std::mt19937 _random;
    std::vector<std::string>& _log;
    std::deque<float> _values;  // stable addresses
};

struct Playthrough {
    std::vector<std::string> log;
    std::vector<float> values;
};

/// Builds the timeline of `seed` afresh and plays it to its end in frames of `step` seconds.
Playthrough Play(unsigned seed, float step) {
    // Clears what an earlier run left behind, so that the run starts from the same state for each
    // frame length.
    ManualFrames::ResetAll();
    Playthrough run;
    RandomTimeline timeline(seed, run.log);
    Sequence root = timeline.Build();
    // The frame limit keeps the test from hanging should the root never end.
    for (int frame = 0; frame < 100000 && root.IsActive(); ++frame)
        TweenManager::Instance().Update(step, step);
    // Values are listed in the order the leaves were built, so the same index means the same leaf
    // in two runs of one seed.
    run.values = timeline.Values();
    return run;
}

TEST_F(SequencePlaybackTest, AnyFrameLengthPlaysTheSameCallbacksInTheSameOrder) {
    // Seed 335 holds a nested loop that starts again exactly where a neighbour's callback comes
    // next, and a delayed nested yoyo whose callback a backwards pass must not jump over.
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The reference frames of 1/64 s are four times finer than the 1/16 s grid.
        const Playthrough fine = Play(seed, 1.0f / 64);
        // Stops here on an empty log, since calling back() on it would be undefined.
        ASSERT_FALSE(fine.log.empty());
        EXPECT_EQ(fine.log.back(), "root kill");
        // 0.5 and 0.25 end frames on the grid, so a frame can stop right at a loop's end.
        for (float step : {1000.0f, 0.3f, 0.7f, 1.3f, 0.5f, 0.25f}) {
            SCOPED_TRACE("frames of " + std::to_string(step) + " s");
            const Playthrough coarse = Play(seed, step);
            // The order must match exactly, while the values below get a small tolerance because
            // different steps round differently. The size check comes before indexing.
            ASSERT_EQ(coarse.log, fine.log);
            ASSERT_EQ(coarse.values.size(), fine.values.size());
            for (size_t i = 0; i < fine.values.size(); ++i)
                EXPECT_NEAR(coarse.values[i], fine.values[i], 1e-4);
        }
    }
}

}  // namespace
}  // namespace cascade
