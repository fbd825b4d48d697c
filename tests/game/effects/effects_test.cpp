/*
 * Plays effects through the manager and checks which instance the pool hands out, when it takes
 * one back and where the instance then hangs in the scene. Four properties cover the cases: a
 * limit of one, a limit of three, a static set of five, and a name with no template. Instance
 * pointers are compared to tell reuse from creation, and a counter on EndEffect tells how often an
 * instance was ended. Time passes only when a test runs the frame loop, so successive plays fall
 * in the same frame.
 */
#include "game/effects/effects.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "game/effects/effect_manager.h"
#include "game/effects/effect_player.h"
#include "tests/game/effects/effect_test_support.h"

namespace cascade {
namespace {

using test::BurstTemplate;

class EffectsTest : public testing::Test, public test::EffectsFixture {
protected:
    // "Missing" is left without a template on purpose. The others are registered before Start
    // because the static instances are made there.
    EffectsTest()
        : EffectsFixture({EffectProperty("One", 1), EffectProperty("Three", 3),
                          EffectProperty::Static("Static", 5, 1), EffectProperty("Missing", 2)}) {
        Register(BurstTemplate("One"));
        Register(BurstTemplate("Three"));
        Register(BurstTemplate("Static"));
        Start();
    }

    EffectPlayer* Play(const std::string& name, Vec3 at = {}) {
        return Manager().PlayEffect(name, nullptr, at);
    }

    /// Counts EndEffect of a player.
    static std::shared_ptr<int> CountEnds(EffectPlayer& player) {
        // The counter is shared with the subscription, which may outlive the test's own pointer to
        // it.
        auto count = std::make_shared<int>(0);
        player.EndEffect.SubscribeForever([count](EffectPlayer&) { ++*count; });
        return count;
    }
};

// At the limit the pool reuses the playing instance: it ends once, moves to the new position and
// is listed as active once, not twice.
TEST_F(EffectsTest, AnEffectWithMaxCountOnePlayedTwiceInOneFrameStopsAndReplaysTheSameInstance) {
    EffectPlayer* first = Play("One", {1, 0, 2});
    ASSERT_NE(first, nullptr);
    auto ends = CountEnds(*first);
    EffectPlayer* second = Play("One", {3, 0, 4});
    EXPECT_EQ(second, first);
    EXPECT_EQ(*ends, 1) << "stopped before it was replayed";
    EXPECT_EQ(Pool().CreatedCount("One"), 1u);
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_TRUE(second->GetGameObject().ActiveSelf());
    EXPECT_EQ(second->GetTransform().Position(), (Vec3{3, 0, 4}));
    EXPECT_EQ(Pool().ActiveEffects().size(), 1u);
}

// With a, b and c playing, the fourth play takes a and leaves the order b, c, a, so the fifth
// takes b.
TEST_F(EffectsTest, AFourthPlayOfAnEffectWithMaxCountThreeCutsOffTheFirstPlayed) {
    EffectPlayer* a = Play("Three");
    EffectPlayer* b = Play("Three");
    EffectPlayer* c = Play("Three");
    EXPECT_EQ(std::set<EffectPlayer*>({a, b, c}).size(), 3u);
    auto endsOfA = CountEnds(*a);
    auto endsOfB = CountEnds(*b);
    EffectPlayer* d = Play("Three");
    EXPECT_EQ(d, a) << "the least recently played";
    EXPECT_EQ(*endsOfA, 1);
    EXPECT_EQ(*endsOfB, 0);
    EXPECT_EQ(Pool().CreatedCount("Three"), 3u);
    // a moved to the end of the list: the next cut-off is b.
    EXPECT_EQ(Play("Three"), b);
}

// Five plays must give five different instances. Only the sixth, with none idle, may cut one off.
TEST_F(EffectsTest, AStaticEffectKeepsItsInstancesAndHandsOutIdleOnesBeforeRecycling) {
    EXPECT_EQ(Pool().CreatedCount("Static"), 5u) << "made when the container started";
    std::set<EffectPlayer*> handedOut;
    for (int i = 0; i < 5; ++i) handedOut.insert(Play("Static"));
    EXPECT_EQ(handedOut.size(), 5u) << "every idle instance before any is cut off";
    EffectPlayer* sixth = Play("Static");
    EXPECT_TRUE(handedOut.contains(sixth));
    EXPECT_EQ(Pool().CreatedCount("Static"), 5u);
}

// The burst's particles live 0.3 seconds: at 0.2 they still show, and at 0.5 the instance has been
// taken back. The anchor shows that it is moved back under the pool as well.
TEST_F(EffectsTest, AFinishedInstanceIsTakenBackByTheNextFrameWithoutBeingStopped) {
    Transform& anchor = scene.CreateObject("anchor").GetTransform();
    EffectPlayer* player = Manager().PlayEffect("Three", &anchor, {});
    ASSERT_NE(player, nullptr);
    auto ends = CountEnds(*player);
    loop.RunFor(0.2);
    EXPECT_EQ(*ends, 0) << "its particles still live";
    EXPECT_EQ(player->GetTransform().Parent(), &anchor);
    loop.RunFor(0.3);
    EXPECT_EQ(*ends, 1);
    EXPECT_TRUE(Pool().ActiveEffects().empty());
    EXPECT_FALSE(player->GetGameObject().ActiveSelf());
    EXPECT_EQ(player->GetTransform().Parent(), &Pool().GetTransform()) << "back under the pool";
}

// The reuse must do the whole take-back first, or the new burst would stay attached to the block
// and move with it.
TEST_F(EffectsTest, AFinishedInstanceReusedBeforeTheFrameCheckIsTakenBackFromItsOldParentFirst) {
    Transform& block = scene.CreateObject("merged block").GetTransform();
    block.SetPosition({5, 0, 5});
    EffectPlayer* merge = Manager().PlayEffect("Three", &block, {});
    ASSERT_NE(merge, nullptr);
    auto ends = CountEnds(*merge);
    // Its particles end later in the frame than the pool's own check.
    for (const auto& ps : static_cast<ParticlePlayer*>(merge)->Particles())
        ps->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    // The particle systems were stopped directly, not through the player, so the player is idle
    // while the pool still lists it as active.
    ASSERT_FALSE(merge->IsPlaying());
    EffectPlayer* burst = Play("Three", {1, 0, 2});
    ASSERT_EQ(burst, merge);
    EXPECT_EQ(burst->GetTransform().Parent(), &Pool().GetTransform()) << "not left under the block";
    EXPECT_EQ(burst->GetTransform().Position(), (Vec3{1, 0, 2}));
    EXPECT_EQ(*ends, 1) << "taken back once, as the frame check would have";
    EXPECT_EQ(Pool().ActiveEffects().size(), 1u);
    // Half a second outlasts the 0.3 second particles of the second play.
    loop.RunFor(0.5);
    EXPECT_EQ(*ends, 2) << "and once more when its new play ends";
    EXPECT_TRUE(Pool().ActiveEffects().empty());
}

TEST_F(EffectsTest, AMissingTemplateIsReportedOnceAndNotLookedForAgain) {
    LogCapture log(LogLevel::Warning);
    EXPECT_EQ(Play("Missing"), nullptr);
    EXPECT_EQ(Play("Missing"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Effect prefab not found"), 1);
    // Registering the template now proves that the pool doesn't retry: a second lookup would
    // succeed.
    Register(BurstTemplate("Missing"));
    EXPECT_EQ(Play("Missing"), nullptr) << "the failed load is remembered";
    EXPECT_EQ(Play("Unknown"), nullptr) << "a name no property has";
    // Counts warnings of any text, so the unknown name must have logged none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(Pool().ActiveEffects().empty());
}

TEST_F(EffectsTest, StoppingAllStopsEachActiveInstanceOnceAndEmptiesTheActiveList) {
    std::vector<std::shared_ptr<int>> ends;
    for (const char* name : {"One", "Three", "Static"}) ends.push_back(CountEnds(*Play(name)));
    Manager().StopAllActiveEffects();
    for (auto& count : ends) EXPECT_EQ(*count, 1);
    EXPECT_TRUE(Pool().ActiveEffects().empty());
}

// Destroying the parent takes the child instance along, so the pool has to forget it, or the limit
// of one would leave it with a dead instance to replay.
TEST_F(EffectsTest, AnInstanceDestroyedWithItsParentLeavesThePool) {
    GameObject& anchor = scene.CreateObject("block");
    EffectPlayer* doomed = Manager().PlayEffect("One", &anchor.GetTransform(), {});
    Destroy(&anchor);
    // The pool is looked at only after a frame has run. From here on the old pointer must not be
    // dereferenced.
    loop.RunFrames(1);
    EXPECT_TRUE(Pool().ActiveEffects().empty());
    EXPECT_EQ(Pool().CreatedCount("One"), 0u);
    EffectPlayer* fresh = Play("One");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Pool().CreatedCount("One"), 1u);
    (void)doomed;
}

}  // namespace
}  // namespace cascade
