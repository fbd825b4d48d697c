/*
 * Checks that a tween or sequence bound to a component, object or transform stops, with its
 * callbacks silent, once that owner is destroyed. Tweens are started with callbacks that count
 * into the fixture and write to the owner, frames are stepped by hand, and the owner is destroyed
 * in between. Destruction has two stages: Destroy marks the owner, and Scene::DestroyPending frees
 * it, so the tests can look at the frame in which the owner is doomed but its memory is still
 * there. The last tests cover the ways out of this rule: rebinding to another owner and having no
 * owner at all.
 */
#include "engine/tween/tween_owner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/app/manual_frames.h"
#include "engine/scene/scene.h"
#include "engine/tween/sequence.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"

namespace cascade {
namespace {

constexpr double kFrame = 0.25;

/// What a game component's tweens capture: itself.
struct Pulse : Component {
    float glow = 0;
};

class TweenOwnerTest : public ::testing::Test {
public:                                                     // the cases of the table below reach in
    // Runs before the fixture's members are destroyed, while the objects the callbacks point at
    // still exist.
    void TearDown() override { ManualFrames::ResetAll(); }  // its tweens reach the fixture

    /// Counts a run of the owner's callback and touches the owner, so that a run after the owner
    /// is freed is a use after free.
    void Touch(Pulse* pulse) {
        ++calls;
        pulse->glow += 1;
    }

    // Declared before the references below, which are initialised in this order from objects the
    // scene creates.
    Scene scene;
    GameObject& parent = scene.CreateObject("parent");
    GameObject& object = scene.CreateObject("object", &parent.GetTransform());
    Pulse& pulse = object.AddComponent<Pulse>();
    int calls = 0;
};

struct OwnerCase {
    const char* name;
    std::function<Tween(TweenOwnerTest&)> start;
    std::function<void(TweenOwnerTest&)> destroy;
};
void PrintTo(const OwnerCase& c, std::ostream* out) {
    *out << c.name;
}

class TweenOwnerCaseTest : public TweenOwnerTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(TweenOwnerCaseTest, NothingOfTheOwnerRunsFromTheFrameItIsDestroyedIn) {
    const OwnerCase& c = GetParam();
    Tween tween = c.start(*this);
    ManualFrames::Step(kFrame);
    const int before = calls;
    // Without this, a tween that never called back would pass the comparisons below with 0 == 0.
    EXPECT_GT(before, 0);
    c.destroy(*this);
    ManualFrames::Step(kFrame);  // the same frame: the scene has not freed anything yet
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(calls, before);
    scene.DestroyPending();
    // Four more frames make six in all, past the end of the one-second tweens, so a completion
    // that was still to come would have shown itself here.
    ManualFrames::Steps(4, kFrame);
    EXPECT_EQ(calls, before);
    // The counts are unsigned, so a sum of 0 means that neither a tween nor a sequence is left.
    EXPECT_EQ(TweenManager::Instance().ActiveTweens() + TweenManager::Instance().ActiveSequences(), 0u);
}

// Puts the setter, the completion and the kill callback all on Touch, so whichever of them runs
// shows up in the one counter.
Tween GlowOf(TweenOwnerTest& f, TweenOwner owner) {
    Pulse* p = &f.pulse;
    return TweenValue(owner, 0, 1, 1, [&f, p](float) { f.Touch(p); })
        .OnComplete([&f, p] { f.Touch(p); })
        .OnKill([&f, p] { f.Touch(p); });
}

INSTANTIATE_TEST_SUITE_P(
    Owners, TweenOwnerCaseTest,
    ::testing::Values(
        OwnerCase{"ComponentDestroyed", [](TweenOwnerTest& f) { return GlowOf(f, f.pulse); },
                  [](TweenOwnerTest& f) { Destroy(&f.pulse); }},
        OwnerCase{"ComponentOfADestroyedObject", [](TweenOwnerTest& f) { return GlowOf(f, f.pulse); },
                  [](TweenOwnerTest& f) { Destroy(&f.object); }},
        OwnerCase{"ObjectDestroyedWithItsParent", [](TweenOwnerTest& f) { return GlowOf(f, f.object); },
                  [](TweenOwnerTest& f) { Destroy(&f.parent); }},
        OwnerCase{"TransformTween",
                  [](TweenOwnerTest& f) {
                      Pulse* p = &f.pulse;
                      // The scale setter does not touch the fixture, so OnUpdate does the
                      // counting. The owner here is the transform, not the component.
                      return TweenScale(f.object.GetTransform(), 2.0f, 1).OnUpdate([&f, p] { f.Touch(p); });
                  },
                  [](TweenOwnerTest& f) { Destroy(&f.object); }},
        OwnerCase{"SequenceAndItsCallbacks",
                  [](TweenOwnerTest& f) -> Tween {
                      Pulse* p = &f.pulse;
                      // The callbacks sit at 0.25 s and 0.5 s. The first runs in the frame before
                      // the destruction, the second falls due in the frame right after it and must
                      // stay silent.
                      return Sequence::Create(f.pulse)
                          .AppendInterval(0.25f)
                          .AppendCallback([&f, p] { f.Touch(p); })
                          .AppendInterval(0.25f)
                          .AppendCallback([&f, p] { f.Touch(p); })
                          .OnKill([&f, p] { f.Touch(p); });
                  },
                  [](TweenOwnerTest& f) { Destroy(&f.pulse); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenOwnerTest, OwnerDestroyedByAnEarlierTweenOfTheSameUpdate) {
    Pulse* p = &pulse;
    // Created before the glow tween and one frame long, so it completes and destroys the owner
    // earlier in the same update in which the glow would take its first step.
    UnboundTweenValue(0, 1, 0.25f, [](float) {}).OnComplete([p] { Destroy(p); });
    Tween glow = GlowOf(*this, pulse);
    ManualFrames::Step(kFrame);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(glow.IsActive());
}

TEST_F(TweenOwnerTest, ACallbackThatDestroysTheOwnerEndsTheRestOfTheStep) {
    // One long frame passes every callback; the ones after the destroying one belong to the owner.
    struct Case {
        const char* name;
        bool nested;  // the owner's callbacks sit in a part of an unbound sequence
    };
    for (const Case& c : {Case{"the sequence's owner", false}, Case{"a nested part's owner", true}}) {
        SCOPED_TRACE(c.name);
        Scene local;
        Pulse& owner = local.CreateObject("owner").AddComponent<Pulse>();
        Pulse* p = &owner;
        // Two callbacks share 0.25 s to show that even one at the same moment as the destroying
        // one is dropped, along with the later one, OnComplete and OnKill.
        Sequence owned = Sequence::Create(owner)
                             .InsertCallback(0.25f, [p] { Destroy(p); })
                             .InsertCallback(0.25f, [this, p] { Touch(p); })
                             .InsertCallback(0.5f, [this, p] { Touch(p); })
                             .AppendInterval(0.5f)
                             .OnComplete([this, p] { Touch(p); })
                             .OnKill([this, p] { Touch(p); });
        // The nested form lasts 0.5 + 0.5 = 1 s, so the 2 s update plays it out although its owned
        // part dies at 0.25 s. In the plain form both handles name the same sequence.
        Sequence outer = c.nested ? Sequence::CreateUnbound().Append(owned).AppendInterval(0.5f) : owned;
        calls = 0;
        TweenManager::Instance().Update(2, 2);
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(owned.IsActive());
        EXPECT_FALSE(outer.IsActive()) << "an unbound outer sequence has played to its end";
        local.DestroyPending();
    }
}

TEST_F(TweenOwnerTest, RebindingHandsTheTweenToAnotherOwner) {
    GameObject& keeper = scene.CreateObject("keeper");
    Tween glow = GlowOf(*this, pulse).BindTo(keeper);
    Destroy(&pulse);
    // DestroyPending is left out on purpose: the glow's setter still writes to the old pulse,
    // whose memory has to last.
    ManualFrames::Step(kFrame);
    EXPECT_TRUE(glow.IsActive());
    EXPECT_EQ(TweenManager::Instance().Kill(&keeper), 1);
}

TEST_F(TweenOwnerTest, UnboundTweenRunsToItsEnd) {
    int done = 0;
    Tween free = UnboundTweenValue(0, 1, 0.5f, [](float) {}).OnComplete([&] { ++done; });
    Destroy(&object);
    scene.DestroyPending();
    ManualFrames::Steps(2, kFrame);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(free.IsActive());
}

}  // namespace
}  // namespace cascade
