// Programmer errors with tweens and sequences stop debug and sanitizer builds at the call; release
// builds log a warning naming the call and fall back to ignoring it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/app/manual_frames.h"
#include "engine/core/log.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween_manager.h"

namespace cascade {
namespace {

// A quarter is exact in binary; one frame takes a linear one-second tween from 0 to 0.25.
constexpr double kFrame = 0.25;

// Declared early because the cases take the fixture by reference, while the fixture itself derives
// from a template over the case type.
class TweenMisuseTest;

struct MisuseCase {
    const char* name;
    // EXPECT_DEATH reads this as a regular expression, while the release branch hands it to the
    // log capture, so keep it free of special characters.
    const char* message;  // what the warning or the assertion names
    std::function<void(TweenMisuseTest&)> misuse;
    std::function<void(TweenMisuseTest&)> fallback;  // checked after the misuse in release builds
};
// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const MisuseCase& c, std::ostream* out) {
    *out << c.name;
}

class TweenMisuseTest : public ::testing::TestWithParam<MisuseCase> {
public:                                                     // the cases reach in
    void TearDown() override { ManualFrames::ResetAll(); }  // its tweens reach the fixture

    // The getter and setter keep a pointer to the target, so the target has to outlive the tween.
    Tween Float(float& target, float to, float duration) {
        float* p = &target;
        return UnboundTweenTo([p] { return *p; }, [p](float v) { *p = v; }, to, duration)
            .SetEase(Ease::Linear);
    }

    float a = 0, b = 0;
    Tween part;
    Sequence seq;
};

// NDEBUG picks the branch. EXPECT_DEATH runs the misuse in a child process, so the fixture here
// stays untouched and there is no fallback to check.
TEST_P(TweenMisuseTest, IsLoudAndFallsBackToIgnoringTheCall) {
    const MisuseCase& c = GetParam();
#ifdef NDEBUG
    // The capture has to exist before the misuse, or the warning would be missed.
    LogCapture capture;
    c.misuse(*this);
    EXPECT_EQ(capture.Count(LogLevel::Warning, c.message), 1);
    c.fallback(*this);
#else
    EXPECT_DEATH(c.misuse(*this), c.message);
#endif
}

// Common start of many cases: a sequence whose only part moves a from 0 to 1 in one second. Both
// handles stay in the fixture for the misuse and its check.
void SequenceOfOnePart(TweenMisuseTest& f) {
    f.part = f.Float(f.a, 1, 1);
    f.seq = Sequence::CreateUnbound().Append(f.part);
}
// The length of the single original part; a rejected change must leave it as it was.
void LastsOneSecond(TweenMisuseTest& f) {
    EXPECT_FLOAT_EQ(f.seq.Duration(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, TweenMisuseTest,
    ::testing::Values(
        MisuseCase{"UpdateFromACallback", "TweenManager::Update called from inside",
                   [](TweenMisuseTest& f) {
                       // OnUpdate runs while the manager is stepping, which makes this a nested
                       // Update. Had it advanced time by a second, a would be at 1 and not at the
                       // 0.25 of a single frame.
                       f.part = f.Float(f.a, 1, 1).OnUpdate([] { TweenManager::Instance().Update(1, 1); });
                       ManualFrames::Step(kFrame);
                   },
                   [](TweenMisuseTest& f) { EXPECT_FLOAT_EQ(f.a, 0.25f); }},
        MisuseCase{"ResetFromACallback", "TweenManager::Reset called from inside",
                   [](TweenMisuseTest& f) {
                       // A reset in the middle of the step would end the very tween being updated;
                       // the check is that it is still active.
                       f.part = f.Float(f.a, 1, 1).OnUpdate([] { TweenManager::Instance().Reset(); });
                       ManualFrames::Step(kFrame);
                   },
                   [](TweenMisuseTest& f) { EXPECT_TRUE(f.part.IsActive()); }},
        MisuseCase{"SetLoopsOfAPart", "SetLoops: the tween is inside a sequence",
                   [](TweenMisuseTest& f) {
                       SequenceOfOnePart(f);
                       // Three loops would stretch the part to 3 s inside a timeline laid out for
                       // 1 s.
                       f.part.SetLoops(3);
                   },
                   LastsOneSecond},
        MisuseCase{"SetDelayOfAPart", "SetDelay: the tween is inside a sequence",
                   [](TweenMisuseTest& f) {
                       SequenceOfOnePart(f);
                       f.part.SetDelay(2);
                   },
                   [](TweenMisuseTest& f) { EXPECT_EQ(f.part.Delay(), 0); }},
        MisuseCase{"SetFromOfTheWrongKind", "SetFrom: a value of 3 components for a tween of 1",
                   [](TweenMisuseTest& f) {
                       // No frame is played, so a keeps its initial 0 after the ignored call.
                       f.part = f.Float(f.a, 1, 1).SetFrom(Vec3{1, 2, 3});
                   },
                   [](TweenMisuseTest& f) { EXPECT_EQ(f.a, 0); }},
        MisuseCase{"SetFromOnceStarted", "SetFrom: the tween has already started",
                   [](TweenMisuseTest& f) {
                       f.part = f.Float(f.a, 1, 1);
                       // One frame starts the tween and brings a to 0.25, the value that must
                       // survive the late SetFrom.
                       ManualFrames::Step(kFrame);
                       f.part.SetFrom(-1.0f);
                   },
                   [](TweenMisuseTest& f) { EXPECT_FLOAT_EQ(f.a, 0.25f); }},
        MisuseCase{"AppendOncePlaying", "Sequence::Append: the sequence has already started",
                   [](TweenMisuseTest& f) {
                       SequenceOfOnePart(f);
                       // This frame is what makes the sequence count as started. The part appended
                       // next would otherwise extend it to 2 s.
                       ManualFrames::Step(kFrame);
                       f.seq.Append(f.Float(f.b, 1, 1));
                   },
                   LastsOneSecond},
        MisuseCase{"CallbackOncePlaying", "Sequence::AppendCallback: the sequence has already started",
                   [](TweenMisuseTest& f) {
                       SequenceOfOnePart(f);
                       ManualFrames::Step(kFrame);
                       f.seq.AppendCallback([] {});
                   },
                   LastsOneSecond},
        MisuseCase{"PartOfAnotherSequence", "Sequence::Join: the tween is already in a sequence",
                   [](TweenMisuseTest& f) {
                       SequenceOfOnePart(f);
                       // The second sequence starts with a 2 s part of its own, so taking over
                       // f.part would be its second step. The check looks at the first sequence,
                       // which must still own its part.
                       Sequence::CreateUnbound().Append(f.Float(f.b, 1, 2)).Join(f.part);
                   },
                   LastsOneSecond},
        MisuseCase{"ItselfAsAPart", "Sequence::Append: a sequence cannot contain itself",
                   [](TweenMisuseTest& f) {
                       SequenceOfOnePart(f);
                       f.seq.Append(f.seq);
                   },
                   LastsOneSecond},
        MisuseCase{"EmptyHandleAsAPart", "Sequence::Insert: the tween is not active",
                   [](TweenMisuseTest& f) {
                       SequenceOfOnePart(f);
                       // A default-made handle refers to no tween. The insert time of 3 lies past
                       // the end, so an accepted part would show in the duration.
                       f.seq.Insert(3, Tween());
                   },
                   LastsOneSecond},
        MisuseCase{"StartedTweenAsAPart", "Sequence::Append: the tween has already started playing",
                   [](TweenMisuseTest& f) {
                       // This tween is started before the sequence is built. With the frame played
                       // afterwards, the sequence would have started too, and its own warning
                       // would be the one raised.
                       Tween running = f.Float(f.b, 1, 2);
                       ManualFrames::Step(kFrame);
                       SequenceOfOnePart(f);
                       f.seq.Append(running);
                   },
                   LastsOneSecond},
        MisuseCase{"EndlessPart", "Sequence::Append: a part cannot loop without end",
                   [](TweenMisuseTest& f) {
                       // Here the part is not left out: the expected second is the length of the
                       // part played once, while a sequence without it would last 0 s.
                       f.part = f.Float(f.a, 1, 1).SetLoops(-1);
                       f.seq = Sequence::CreateUnbound().Append(f.part);
                   },
                   LastsOneSecond}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cascade
