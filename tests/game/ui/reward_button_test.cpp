/*
 * Checks the rewarded-video button against loopback servers and a fake ad service. The button's
 * first frame sends a probe; an HTTP answer swaps the spinner for the ad symbol, while a failed
 * probe leaves the spinner turning. Clicks go a separate way: they ask the ad service for a video,
 * pass its outcome to RewardWatched, and raise a toast when there is no video. Probes take real
 * time and animations take frame time, so tests wait with UntilProbed for the former and RunFor
 * for the latter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/ui/panel_world.h"
#include "game/ui/reward_button.h"
#include "support/loopback_server.h"

namespace cascade::testing {
namespace {

using namespace testing_support;

class RewardButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Start();
        world.loop.RunFrames(1);
    }
    /// A button whose probe asks `address`, waiting at most `timeout` seconds.
    RewardButton& Show(const std::string& address, float timeout = 5) {
        auto& button = dynamic_cast<RewardButton&>(world.factory->GetRewardButton());
        // Both fields have to be in place before the first frame, which sends the probe.
        button.probeAddress = address;
        button.probeTimeout = timeout;
        world.loop.RunFrames(1);  // its first frame sends the probe
        return button;
    }
    /// Frames with a little real time between them until the probe has ended (or ten seconds).
    void UntilProbed(RewardButton& button) {
        for (int i = 0; i < 1000 && !button.ProbeDone(); ++i) {
            // The probe runs on real sockets, not on the frame clock; without the sleep the 1000
            // rounds could be used up before an answer arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            world.loop.RunFrames(1);
        }
        ASSERT_TRUE(button.ProbeDone());
    }
    static float IconTurn(RewardButton& button) { return button.icon->GetTransform().LocalEulerAngles().z; }

    PanelWorld world;
    // Its fake plays the ad service: tests set there whether a video is available and earned, and
    // read how many were shown.
    VeltoScope velto;
};

TEST_F(RewardButtonTest, AnAnswerOfAnyStatusStopsTheSpinnerAndShowsTheAdSymbol) {
    for (const char* status : {"204 No Content", "500 Internal Server Error"}) {
        OneShotServer server(HttpReply(status, ""));
        RewardButton& button = Show(server.Url());
        EXPECT_TRUE(button.Spinner().IsActive()) << "it spins while waiting";
        UntilProbed(button);
        EXPECT_TRUE(button.Online()) << status;
        EXPECT_FALSE(button.Spinner().IsActive());
        EXPECT_EQ(button.icon->GetSprite(), button.adIcon);
        // The spinner may have stopped at any angle, so its turn has to be undone or the symbol
        // would hang crooked.
        EXPECT_TRUE(button.icon->GetTransform().LocalRotation() == Quat::Identity()) << "upright";
        // Hide and one frame remove the button, so the next status gets a new one with a new
        // probe.
        button.Hide();
        world.loop.RunFrames(1);
    }
}

TEST_F(RewardButtonTest, WithoutAConnectionTheSpinnerKeepsTurningForGood) {
    struct Case {
        const char* what;
        std::string address;
        float timeout;
    };
    SilentServer silent;
    // Three ways to fail: a refused connection, a wait ended by the 0.3 second timeout, and an
    // address that is not a web address.
    for (const Case& c : {Case{"refused", RefusedUrl(), 5}, Case{"never answers", silent.Url(), 0.3f},
                          Case{"not a web address", "file:///etc/passwd", 5}}) {
        RewardButton& button = Show(c.address, c.timeout);
        auto spinner = button.icon->GetSprite();
        UntilProbed(button);
        EXPECT_FALSE(button.Online()) << c.what;
        float before = IconTurn(button);
        world.loop.RunFor(0.25);
        EXPECT_NE(IconTurn(button), before) << c.what << ": still turning";
        EXPECT_TRUE(button.Spinner().IsActive()) << c.what;
        EXPECT_EQ(button.icon->GetSprite(), spinner) << c.what;
        button.Hide();
        world.loop.RunFrames(1);
    }
}

TEST_F(RewardButtonTest, AClickPassesTheVideosOutcomeOnAndFalseAtOnceWithoutOne) {
    // The refused address shows that a click does not depend on the probe: the second tap plays a
    // video although the button never came online.
    RewardButton& button = Show(RefusedUrl());
    std::vector<bool> heard;
    Connection c = button.RewardWatched.Subscribe([&](bool watched) { heard.push_back(watched); });
    world.loop.RunFor(0.3);  // grown in
    world.Tap(*button.button->GetGameObject().GetComponent<RectTransform>());
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_EQ(velto.fake->rewardedShown, 0);
    velto.fake->rewardedAvailable = true;
    world.Tap(*button.button->GetGameObject().GetComponent<RectTransform>());
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_EQ(velto.fake->rewardedShown, 1);
}

TEST_F(RewardButtonTest, AClickWithoutAVideoSaysSoInAToastThatGoesAndTheSpinnerStops) {
    struct Case {
        const char* what;
        std::string address;
        float timeout;
    };
    SilentServer silent;
    for (const Case& c : {Case{"offline", RefusedUrl(), 5}, Case{"the probe still out", silent.Url(), 60}}) {
        SCOPED_TRACE(c.what);
        RewardButton& button = Show(c.address, c.timeout);
        // The timeout doubles as the marker of the case: 5 waits for the refused probe to end, 60
        // leaves the probe running through the click.
        if (c.timeout == 5) UntilProbed(button);
        std::vector<bool> heard;
        Connection heardWatched = button.RewardWatched.Subscribe([&](bool w) { heard.push_back(w); });
        world.loop.RunFor(0.3);
        ASSERT_TRUE(button.Spinner().IsActive()) << "spinning before the click";
        RectTransform& face = *button.button->GetGameObject().GetComponent<RectTransform>();
        world.Tap(face);
        EXPECT_EQ(heard, std::vector<bool>{false});
        ASSERT_NE(button.NoVideoToast(), nullptr);
        EXPECT_EQ(button.NoVideoToast()->Message(), RewardButton::NoVideoText);
        EXPECT_FALSE(button.Spinner().IsActive());
        float upright = IconTurn(button);
        world.loop.RunFor(0.5);
        EXPECT_EQ(IconTurn(button), upright) << "it stands still";
        EXPECT_NEAR(upright, 0, 1e-3);

        world.Tap(face);
        EXPECT_EQ(world.scene.FindComponents<Toast>().size(), 1u) << "a second click shows the same note";
        // Counted from the second click, so the toast is gone whether or not that click restarted
        // its time.
        world.loop.RunFor(Toast::kSeconds + 0.2);
        EXPECT_EQ(button.NoVideoToast(), nullptr) << "it goes by itself";
        EXPECT_TRUE(world.scene.FindComponents<Toast>().empty());
        EXPECT_EQ(world.scene.FindComponents<RewardButton>().size(), 1u) << "the button stays";
        button.Hide();
        world.loop.RunFrames(1);
    }
}

TEST_F(RewardButtonTest, AVideoClosedEarlyIsNoReasonForTheNote) {
    velto.fake->rewardedAvailable = true;
    // The video is available but closed without a reward, so one is shown and the toast, kept for
    // the lack of a video, stays away.
    velto.fake->rewardEarned = false;
    RewardButton& button = Show(RefusedUrl());
    world.loop.RunFor(0.3);
    world.Tap(*button.button->GetGameObject().GetComponent<RectTransform>());
    EXPECT_EQ(velto.fake->rewardedShown, 1);
    EXPECT_EQ(button.NoVideoToast(), nullptr);
}

TEST_F(RewardButtonTest, HideRaisesClosedBeforeTheButtonGoesSoTheFactoryMakesANewOne) {
    RewardButton& button = Show(RefusedUrl());
    bool aliveWhenClosed = false;
    Ref<GameObject> object(button.GetGameObject());
    // Asks inside the handler whether the object still lives: listeners must be told before
    // destruction.
    Connection c = button.Closed.Subscribe([&] { aliveWhenClosed = !object->Destroyed(); });
    button.Hide();
    EXPECT_TRUE(aliveWhenClosed);
    world.loop.RunFrames(1);
    EXPECT_FALSE(object);
    EXPECT_TRUE(world.scene.FindComponents<RewardButton>().empty());
    (void)world.factory->GetRewardButton();
    EXPECT_EQ(world.scene.FindComponents<RewardButton>().size(), 1u) << "a fresh button";
}

}  // namespace
}  // namespace cascade::testing
