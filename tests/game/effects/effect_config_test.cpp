/*
 * Checks how an EffectConfig, a pairing of effect name and anchor, plays, stops and fades its
 * effect. Playing goes through an effect manager, either injected or found through the application
 * container, and yields a pooled EffectPlayer. The tests compare the state of the description with
 * that of the player, since the two can differ after a fade. The last two cover the components
 * that hold descriptions and the lookup of the manager.
 */
#include "game/effects/effect_config.h"

#include <gtest/gtest.h>

#include "game/effects/effect_player.h"
#include "tests/game/effects/effect_test_support.h"

namespace cascade {
namespace {

class EffectConfigTest : public testing::Test, public test::EffectsFixture {
protected:
    EffectConfigTest() : EffectsFixture({EffectProperty("Spark", 4), EffectProperty("Glow", 4)}) {
        Register(test::BurstTemplate("Spark", 1.0f));
        Register(test::BurstTemplate("Glow", 1.0f, true));
        Start();
        anchor = &scene.CreateObject("lock").GetTransform();
        // Off the origin, so a player left at the origin cannot pass the position checks.
        anchor->SetPosition({2, 0, -1});
    }
    Transform* anchor = nullptr;
};

TEST_F(EffectConfigTest, PlayingAgainStopsThePreviousEffectFirst) {
    EffectConfig config("Spark", anchor);
    EffectPlayer* first = config.PlayEffectInParent();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTransform().Parent(), anchor);
    auto ends = std::make_shared<int>(0);  // the scene's teardown stops the player once more
    // The lambda owns a share of the counter because the subscription outlives the locals of this
    // test.
    first->EndEffect.SubscribeForever([ends](EffectPlayer&) { ++*ends; });
    EffectPlayer* second = config.PlayEffectInParent();
    EXPECT_EQ(*ends, 1) << "stopped before the second started";
    EXPECT_EQ(second, first) << "stopped, it was the idle instance the pool handed out again";
    EXPECT_EQ(Pool().ActiveEffects().size(), 1u);
    config.StopEffect();
    // The subscription survived the reuse of the player, so stopping the second run raises the
    // event again.
    EXPECT_EQ(*ends, 2);
}

TEST_F(EffectConfigTest, PlayingAtThePositionLeavesTheAnchorBehind) {
    EffectConfig config("Spark", anchor);
    EffectPlayer* player = config.PlayEffectInPos();
    ASSERT_NE(player, nullptr);
    // Parented to the pool rather than the anchor; the anchor's position is taken once, at the
    // start, so moving it later has no effect on the player.
    EXPECT_EQ(player->GetTransform().Parent(), &Pool().GetTransform());
    EXPECT_EQ(player->GetTransform().Position(), (Vec3{2, 0, -1}));
    anchor->SetPosition({5, 0, 5});
    EXPECT_EQ(player->GetTransform().Position(), (Vec3{2, 0, -1}));
}

TEST_F(EffectConfigTest, AnEmptyNamePlaysNothingAndLeavesTheRunningEffectAlone) {
    EffectConfig config("Spark", anchor);
    EffectPlayer* running = config.PlayEffectInPos();
    config.SetEffectName("");
    // The null result comes without stopping the running effect, unlike a replay under a valid
    // name.
    EXPECT_EQ(config.PlayEffectInPos(), nullptr);
    EXPECT_TRUE(running->IsPlaying());
    EXPECT_TRUE(config.IsPlaying());
}

TEST_F(EffectConfigTest, IsPlayingIsFalseAtOnceAfterAFadeWhileTheEffectStillShows) {
    EffectConfig config("Glow", anchor);
    EffectPlayer* player = config.PlayEffectInParent();
    loop.RunFor(0.5);
    config.FadeEffect();
    // The description counts as finished once the fade begins, while the player goes on until its
    // last particles are gone.
    EXPECT_FALSE(config.IsPlaying());
    EXPECT_TRUE(player->IsPlaying()) << "its particles live on";
    // Brings the total to 1.7 seconds, by when the player has ended and left the active list.
    loop.RunFor(1.2);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(Pool().ActiveEffects().empty());
}

TEST_F(EffectConfigTest, ComponentsGetTheManagerInjectedAndDescriptionsPlayInListOrder) {
    Container sceneContainer("scene 'Game'", &application, &scene);
    sceneContainer.Start();
    auto platform = std::make_shared<FunctionTemplate>("Platform", [](GameObject& o) {
        // The template sets only name and anchor; the manager is supplied when the container
        // instantiates the object.
        o.AddComponent<EffectConfigComponent>().Effect() = EffectConfig("Spark", &o.GetTransform());
        auto& multi = o.AddComponent<MultiEffectConfigComponent>();
        multi.Effects() = {EffectConfig("Glow", &o.GetTransform()), EffectConfig("", nullptr),
                           EffectConfig("Spark", &o.GetTransform())};
    });
    // Without this, the fallback to the application container could hide a missing injection.
    Container::SetApplication(nullptr);  // injection alone must do
    GameObject& object = sceneContainer.Instantiate(*platform);
    EXPECT_NE(object.GetComponent<EffectConfigComponent>()->PlayEffectInParent(), nullptr);
    auto& multi = *object.GetComponent<MultiEffectConfigComponent>();
    std::vector<EffectPlayer*> players = multi.PlayEffectInParent();
    // One slot for each description, with null for the one that plays nothing, so indexes match
    // the list.
    ASSERT_EQ(players.size(), 3u);
    EXPECT_NE(players[0], nullptr);
    EXPECT_EQ(players[1], nullptr);
    EXPECT_NE(players[2], nullptr);
    EXPECT_TRUE(multi.IsPlaying());
    multi.StopEffect();
    EXPECT_FALSE(multi.IsPlaying());
}

TEST_F(EffectConfigTest, ANotInjectedDescriptionAsksTheApplicationContainerOrSaysWhatIsMissing) {
    EffectConfig config("Spark", anchor);
    EXPECT_NE(config.PlayEffectInPos(), nullptr);
    Container::SetApplication(nullptr);
    // A new description is needed, since the first has already played and may hold on to the
    // manager it found.
    EffectConfig orphan("Spark", anchor);
    try {
        orphan.PlayEffectInPos();
        FAIL() << "expected MissingService";
    } catch (const MissingService& e) {
        EXPECT_NE(std::string(e.what()).find("EffectManager"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace cascade
