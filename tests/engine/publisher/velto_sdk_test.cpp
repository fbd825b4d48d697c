/*
 * Drives the publisher SDK from start-up to the advertisement panels, and checks the facade that
 * passes calls on to whichever object stands behind it. The start tests step frames by hand and
 * look at progress, settings and logging. The advertisement tests run a scene on a headless loop,
 * with a game button under the panels, so that a touch that leaks through is counted. Callbacks
 * are collected in counters or vectors, which shows a second call as clearly as a missing one.
 * Many checks then read the analytics file, which the SDK writes while it is running.
 */
#include "engine/publisher/velto_sdk.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/app/frame_loop.h"
#include "engine/app/manual_frames.h"
#include "engine/core/log.h"
#include "engine/platform/headless_backend.h"
#include "engine/publisher/analytics_report.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "support/loopback_server.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Reads the file from the start on every call, so back() on the result is the latest event written
// so far.
std::vector<Json> AnalyticsLines(const fs::path& file) {
    std::vector<Json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

// Owns a folder for the length of a test. Declare it before the SDK that writes into it, so that
// it is destroyed, and the folder deleted, after the SDK is gone.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "velto-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) _path = pattern;
    }
    ~TempFolder() { fs::remove_all(_path); }
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

TEST(VeltoStartTest, TheProgressRisesWhileTheDownloadRunsAndReachesOneOnlyAtItsEnd) {
    TempFolder data;
    SilentServer server;
    VeltoSdk::Options options;
    options.dataFolder = data.Path();
    // The server never answers, so the start-up stays unfinished until fetchTimeout and its
    // progress can be watched on the way.
    options.remoteConfig = server.Url();
    options.fetchTimeout = 0.5f;
    VeltoSdk sdk(options);
    int updates = 0;
    VeltoConfig config;
    config.appKey = "secret-key-123";
    config.remoteConfigUpdated = [&] { ++updates; };

    EXPECT_EQ(sdk.initializedProgress(), 0);
    LogCapture log;
    sdk.init(config);
    float first = sdk.initializedProgress();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 1);
    // 150 ms is well inside the 500 ms timeout, so the download must still be running when the
    // progress is read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ManualFrames::Step();
    float later = sdk.initializedProgress();
    EXPECT_GE(later, first);
    EXPECT_LT(later, 0.96f) << "the loading screen must not let the game in yet";
    EXPECT_EQ(updates, 0);
    // 3000 frames of at least 2 ms allow six seconds or more, far beyond the timeout, so the loop
    // normally ends because the SDK has started.
    for (int frame = 0; !sdk.Started() && frame < 3000; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ManualFrames::Step();
    }
    ASSERT_TRUE(sdk.Started());
    EXPECT_EQ(sdk.initializedProgress(), 1);
    // The data folder is new and holds no cached copy, so the failed download leaves the defaults.
    // The update callback still runs once, which means a game may wait for it even when the
    // network is down.
    EXPECT_EQ(sdk.RemoteConfig().source, RemoteConfigSource::None);
    EXPECT_EQ(sdk.gameConfig(), VeltoGameConfig{});
    EXPECT_EQ(updates, 1);
    for (const auto& [level, line] : log.Lines())
        EXPECT_EQ(line.find("secret-key-123"), std::string::npos) << "the key is never logged: " << line;
    // The log carries a fingerprint of the key instead, once, so two builds can still be told
    // apart.
    EXPECT_EQ(log.Count(LogLevel::Info, KeyFingerprint("secret-key-123")), 1);
}

TEST(VeltoStartTest, TheSettingsFileNamesTheSourceAndTheAdsUnlessTheFlagsDo) {
    TempFolder data;
    const fs::path remote = data.Path() / "remote.json";
    // The two files set different fields, so the resulting configuration shows which of them was
    // read.
    std::ofstream(remote) << R"({"gameMode":1,"allowSkip":1})";
    const fs::path other = data.Path() / "other.json";
    std::ofstream(other) << R"({"featureLevel":2})";
    std::ofstream(data.Path() / VeltoSdk::kSettingsFile)
        << R"({"remoteConfig":")" << remote.string() << R"(","ads":"never","interstitialPacing":20})";

    struct Case {
        // An empty string means the flag was not given. The other two flags are optionals, because
        // zero is a real value for the pacing and must be told apart from no flag.
        std::string flagRemote;
        std::optional<AdAvailability> flagAds;
        std::optional<float> flagPacing;
        VeltoGameConfig expected;
        AdAvailability ads;
        float pacing;
    };
    // The settings file is the same in both passes. Without flags its values hold: {1, 0, 1} from
    // remote.json, no advertisements, 20 s. With flags all three are overridden, and a pacing of 0
    // must win over the file's 20.
    const Case cases[] = {
        {"", std::nullopt, std::nullopt, {1, 0, 1, ""}, AdAvailability::Never, 20},
        {other.string(), AdAvailability::Always, 0.0f, {0, 2, 0, ""}, AdAvailability::Always, 0},
    };
    for (const Case& c : cases) {
        VeltoSdk::Options options;
        options.dataFolder = data.Path();
        options.remoteConfig = c.flagRemote;
        options.ads = c.flagAds;
        options.interstitialPacing = c.flagPacing;
        VeltoSdk sdk(options);
        sdk.init({});
        // No frame is stepped between init and this check, so a local file has to be read within
        // init itself.
        ASSERT_TRUE(sdk.Started()) << "a file is read at once";
        EXPECT_EQ(sdk.RemoteConfig().source, RemoteConfigSource::File);
        EXPECT_EQ(sdk.gameConfig(), c.expected);
        EXPECT_EQ(sdk.Ads(), c.ads);
        EXPECT_EQ(sdk.InterstitialPacing(), c.pacing);
    }
}

TEST(VeltoStartTest, ABrokenSettingsFileIsAWarningAndTheDefaultsHold) {
    // The texts cover a cut-off file, two bad values at once, a list in place of an object, bytes
    // that are not UTF-8, a negative pacing and a pacing of the wrong type. Whatever is wrong, all
    // three settings must end at their defaults.
    for (const char* text : {"{\"ads\":", R"({"ads":"sometimes","remoteConfig":7})", "[]", "\xff\xfe",
                             R"({"interstitialPacing":-1})", R"({"interstitialPacing":"1 min"})"}) {
        SCOPED_TRACE(text);
        TempFolder data;
        std::ofstream(data.Path() / VeltoSdk::kSettingsFile) << text;
        VeltoSdk::Options options;
        options.dataFolder = data.Path();
        LogCapture log(LogLevel::Warning);
        VeltoSdk sdk(options);
        sdk.init({});
        EXPECT_TRUE(sdk.Started());
        EXPECT_EQ(sdk.Ads(), AdAvailability::Random);
        EXPECT_EQ(sdk.RemoteConfigAddress(), "");
        EXPECT_EQ(sdk.InterstitialPacing(), VeltoSdk::kDefaultInterstitialPacing);
        // At least one and not exactly one, since a file with two bad values may be warned about
        // twice.
        EXPECT_GE(log.Count(LogLevel::Warning, VeltoSdk::kSettingsFile), 1);
    }
}

/// A recording stand-in, as the game's tests put one behind the facade.
class RecordingVelto final : public IVelto {
public:
    std::vector<std::string> calls;
    // Values that differ from the defaults, so a test can tell that the facade returned this
    // object's configuration.
    VeltoGameConfig config{1, 2, 1, "{}"};
    void init(const VeltoConfig& c) override { calls.push_back("init " + c.appKey); }
    float initializedProgress() const override { return 0.5f; }
    const VeltoGameConfig& gameConfig() const override { return config; }
    // The comma operator records the call first and then gives the fixed answer.
    bool isRewardedAvailable(std::string_view p) override { return Call("rewarded? ", p), true; }
    // The callback runs before this returns, with the reward earned, so a test needs no frames to
    // see the result.
    void showRewarded(std::string_view p, std::function<void(bool)> done) override {
        Call("rewarded ", p);
        done(true);
    }
    bool isInterstitialAvailable(std::string_view p) override { return Call("interstitial? ", p), false; }
    // The callback is dropped, unlike in showRewarded. Code that waits for the close would not go
    // on with this object.
    void showInterstitial(std::string_view p, std::function<void()>) override { Call("interstitial ", p); }
    // Only the tag and the level are recorded; the score and the last text are ignored.
    void trackLevelStarted(std::string_view tag, int level, int, std::string_view) override {
        Call("started ", std::string(tag) + " " + std::to_string(level));
    }
    void trackLevelCompleted(std::string_view tag, int level, int, std::string_view) override {
        Call("completed ", std::string(tag) + " " + std::to_string(level));
    }
    void showCustomRateAppPopup(int rate) override { Call("rate ", std::to_string(rate)); }

private:
    void Call(const char* what, std::string_view arg) { calls.push_back(what + std::string(arg)); }
};

TEST(VeltoFacadeTest, EveryOperationReachesTheObjectPutBehindIt) {
    auto fake = std::make_unique<RecordingVelto>();
    // The reference is taken before ownership moves to the facade. It stays valid because the
    // facade keeps the object until the next Replace hands it back.
    RecordingVelto& recording = *fake;
    // The previous object is kept and put back at the end, so other tests in the same process find
    // the facade as it was.
    std::unique_ptr<IVelto> previous = Velto::Replace(std::move(fake));
    VeltoConfig config;
    config.appKey = std::string(VeltoConfig::BuildAppKey());
    Velto::init(config);
    EXPECT_EQ(Velto::initializedProgress(), 0.5f);
    EXPECT_EQ(Velto::gameConfig().featureLevel, 2);
    EXPECT_TRUE(Velto::isRewardedAvailable("ad_rewarded_skip"));
    bool earned = false;
    Velto::showRewarded("ad_rewarded_skip", [&](bool e) { earned = e; });
    EXPECT_FALSE(Velto::isInterstitialAvailable("ad_interstitial_afterWin"));
    Velto::showInterstitial("ad_interstitial_afterWin");
    Velto::trackLevelStarted("Default level_1", 3, 0, "Default level_1");
    Velto::trackLevelCompleted("Boss boss_1", 4, 0, "Boss boss_1");
    Velto::showCustomRateAppPopup(0);
    EXPECT_TRUE(earned);
    // The list is compared whole, so a missing, repeated or reordered call fails as well as a
    // wrong argument.
    EXPECT_EQ(recording.calls,
              (std::vector<std::string>{"init " + config.appKey, "rewarded? ad_rewarded_skip",
                                        "rewarded ad_rewarded_skip", "interstitial? ad_interstitial_afterWin",
                                        "interstitial ad_interstitial_afterWin", "started Default level_1 3",
                                        "completed Boss boss_1 4", "rate 0"}));
    EXPECT_FALSE(config.appKey.empty()) << "the build has a key by default";
    // `back` now owns the recording object, which keeps the reference in the next check valid.
    std::unique_ptr<IVelto> back = Velto::Replace(std::move(previous));
    EXPECT_EQ(back.get(), &recording);
}

/// A scene on the headless frame loop with the SDK's panels over a game button.
class VeltoAdsTest : public testing::Test {
protected:
    // The loop refers to the backend and the scene, so both are declared before it. They are built
    // first and destroyed after it.
    VeltoAdsTest() : _loop(_backend, _scene) {}

    void SetUp() override {
        _options.dataFolder = _data.Path();
        // Availability is fixed to yes, so chance plays no part unless a test chooses another
        // mode. The countdowns are short and differ, 2 s and 3 s.
        _options.ads = AdAvailability::Always;
        _options.interstitialSeconds = 2;
        _options.rewardedSeconds = 3;
        Canvas& canvas = Widgets::CreateCanvas(_scene, "Game");
        _gameButton = &Widgets::CreateButton(canvas.GetTransform(), "Restart", {600, 300}, Color::White());
        // The button is stretched over its canvas, so a tap that gets past a panel lands on it
        // almost anywhere and raises _clicks.
        Widgets::Stretch(*_gameButton->GetGameObject().GetComponent<RectTransform>());
        _gameClicks = _gameButton->Clicked.Subscribe([this] { ++_clicks; });
        _loop.RunFrames(1);
    }

    // Takes the options as they are at this moment, so a test must change _options before it calls
    // this. Each SDK made in one test appends to the same analytics file.
    std::unique_ptr<VeltoSdk> Sdk() {
        auto sdk = std::make_unique<VeltoSdk>(_options);
        sdk->init({});
        return sdk;
    }
    // Frames run after the press and again after the release, so the game sees two separate events
    // and has time to react to each.
    void Tap(Vec2 at) {
        _backend.TouchDown(at);
        _loop.RunFrames(2);
        _backend.TouchUp(at);
        _loop.RunFrames(2);
    }
    // Works only for a component whose object has a RectTransform, as the pointer is used without
    // a check.
    static Vec2 CentreOf(Component& c) {
        return c.GetGameObject().GetComponent<RectTransform>()->WorldRect().Center();
    }
    std::vector<Json> Analytics() const { return AnalyticsLines(_data.Path() / VeltoSdk::kAnalyticsFile); }

    TempFolder _data;
    VeltoSdk::Options _options;
    HeadlessBackend _backend{540, 1170};
    Scene _scene;
    FrameLoop _loop;
    Button* _gameButton = nullptr;
    // Declared after the scene, so the subscription ends before the button it listens to is
    // destroyed.
    Connection _gameClicks;
    int _clicks = 0;
};

TEST_F(VeltoAdsTest, ARewardedVideoEarnsOnlyWhenItsCountdownRunsToTheEnd) {
    for (bool closeEarly : {false, true}) {
        SCOPED_TRACE(closeEarly ? "closed early" : "watched");
        std::unique_ptr<VeltoSdk> sdk = Sdk();
        ASSERT_TRUE(sdk->isRewardedAvailable("ad_rewarded_skip"));
        std::vector<bool> calls;
        sdk->showRewarded("ad_rewarded_skip", [&](bool earned) { calls.push_back(earned); });
        AdPanel* panel = sdk->ShowingAd();
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(sdk->isRewardedAvailable("ad_rewarded_skip")) << "one advertisement at a time";
        // Two of the three seconds have passed: the video may be closed, but the reward is not
        // earned yet.
        _loop.RunFor(2.0);
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(panel->CanClose()) << "a rewarded video may be left at any time";
        if (closeEarly) {
            // Leaving after 2 s of 3 must report false, and do so within the frames of the tap.
            Tap(CentreOf(panel->CloseButton()));
            EXPECT_EQ(calls, std::vector<bool>{false});
        } else {
            // One more second ends the countdown at 3 s, then the panel stays for kEarnedPause
            // before closing by itself. The extra 0.1 s covers the rounding to whole frames.
            _loop.RunFor(1.0 + AdPanel::kEarnedPause + 0.1);
            EXPECT_EQ(calls, std::vector<bool>{true}) << "it closes by itself once earned";
        }
        // Runs past the moment when the panel would have closed by itself, so a second callback
        // after an early close would show up. `panel` is not used from here on, since the panel is
        // gone.
        _loop.RunFor(AdPanel::kEarnedPause + 1);
        _loop.RunFrames(2);
        EXPECT_EQ(calls.size(), 1u) << "exactly once";
        EXPECT_EQ(sdk->ShowingAd(), nullptr);
        // Both passes write to one file, so only its last line belongs to this panel.
        Json closed = Analytics().back();
        EXPECT_EQ(closed["event"], VeltoSdk::kAdClosed);
        EXPECT_EQ(closed["rewarded"], !closeEarly);
    }
    EXPECT_EQ(_clicks, 0) << "the tap on the close button never reached the game";
}

TEST_F(VeltoAdsTest, AnInterstitialClosesOnceAndOnlyAfterItsCountdown) {
    std::unique_ptr<VeltoSdk> sdk = Sdk();
    ASSERT_TRUE(sdk->isInterstitialAvailable("ad_interstitial_afterWin"));
    int closes = 0;
    sdk->showInterstitial("ad_interstitial_afterWin", [&] { ++closes; });
    AdPanel* panel = sdk->ShowingAd();
    ASSERT_NE(panel, nullptr);
    _loop.RunFor(1.0);
    EXPECT_FALSE(panel->CanClose());
    EXPECT_FALSE(panel->CloseButton().GetGameObject().ActiveInHierarchy());
    // The position is read while the button is still hidden and then kept, because the later taps
    // need it after the panel has gone.
    Vec2 closeAt = CentreOf(panel->CloseButton());
    Tap(closeAt);
    // Asking the panel directly must obey the same rule as the button: before the countdown ends,
    // nothing closes and no callback runs.
    panel->Close();  // refused as well
    EXPECT_EQ(closes, 0);
    // 1.0 s and 1.2 s together pass the 2 s countdown. The remaining time must stop at zero and
    // not go negative.
    _loop.RunFor(1.2);
    EXPECT_TRUE(panel->CanClose());
    EXPECT_NEAR(panel->Remaining(), 0, 1e-6);
    _loop.RunFor(5.0);
    EXPECT_EQ(closes, 0) << "an interstitial waits for the player";
    Tap(closeAt);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(_clicks, 0) << "the taps on the panel never reached the game";
    // The same spot a second time: no panel takes the touch now, so the game button behind it gets
    // its first click.
    Tap(closeAt);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(_clicks, 1) << "once the panel is gone the game takes touches again";
}

TEST_F(VeltoAdsTest, ThePanelTakesTheTouchesMeantForTheGameBeneathIt) {
    Vec2 game = CentreOf(*_gameButton) + Vec2{0, 400};  // on the veil, off the card
    Tap(game);
    EXPECT_EQ(_clicks, 1) << "the game's button works without a panel";
    std::unique_ptr<VeltoSdk> sdk = Sdk();
    // An empty callback is allowed: the panel is shown all the same.
    sdk->showInterstitial("ad_interstitial_afterRestart", {});
    _loop.RunFrames(1);
    // The finger stays down during the next checks, because they ask about a pointer that is
    // touching the screen.
    _backend.TouchDown(game);
    _loop.RunFrames(2);
    EXPECT_TRUE(EventSystem::Current()->IsPointerOverUI(0));
    std::vector<RaycastResult> hits = EventSystem::RaycastAll(_scene, game);
    ASSERT_FALSE(hits.empty());
    // The first hit is the topmost object, so the veil has to come before the game's button.
    EXPECT_EQ(hits.front().gameObject->Name(), "Veil");
    _backend.TouchUp(game);
    _loop.RunFrames(2);
    // Still the one click from before the panel was shown.
    EXPECT_EQ(_clicks, 1);
}

TEST_F(VeltoAdsTest, WhatCannotBeShownCallsBackAtOnce) {
    std::unique_ptr<VeltoSdk> sdk = Sdk();
    std::vector<bool> rewarded;
    int interstitials = 0;
    // No frame runs between these calls and the checks, so the callbacks must come from inside the
    // show calls. A game that waits for the callback would otherwise be stuck.
    sdk->showRewarded("", [&](bool e) { rewarded.push_back(e); });
    sdk->showInterstitial("", [&] { ++interstitials; });
    EXPECT_EQ(rewarded, std::vector<bool>{false});
    EXPECT_EQ(interstitials, 1);
    EXPECT_FALSE(sdk->isInterstitialAvailable("")) << "no placement, no advertisement";

    sdk->showInterstitial("ad_interstitial_afterWin", [&] { ++interstitials; });
    // Refused because the interstitial is still up. It reports false at once, while the
    // interstitial's own callback stays pending.
    sdk->showRewarded("ad_rewarded_skip", [&](bool e) { rewarded.push_back(e); });
    EXPECT_EQ(rewarded, (std::vector<bool>{false, false})) << "one on screen already";
    EXPECT_EQ(interstitials, 1);
    // The 2 s countdown must be over before Close is accepted.
    _loop.RunFor(_options.interstitialSeconds + 0.1);
    sdk->ShowingAd()->Close();
    EXPECT_EQ(interstitials, 2) << "the one on screen was not disturbed";
}

TEST_F(VeltoAdsTest, APanelDestroyedWithItsSceneCallsBackOnceWithoutTheReward) {
    std::unique_ptr<VeltoSdk> sdk = Sdk();
    std::vector<bool> calls;
    {
        // The panel goes into this newer scene and not the fixture's, so it dies with it at the
        // end of the block.
        Scene level;
        sdk->showRewarded("ad_rewarded_skip", [&](bool e) { calls.push_back(e); });
        ASSERT_NE(sdk->ShowingAd(), nullptr);
    }
    // The callback comes from the destruction itself, as no frame is run. Without it the caller
    // would wait for ever.
    EXPECT_EQ(calls, std::vector<bool>{false});
    EXPECT_EQ(sdk->ShowingAd(), nullptr);
    EXPECT_TRUE(sdk->isRewardedAvailable("ad_rewarded_skip")) << "the next one may come";
}

TEST_F(VeltoAdsTest, AvailabilityFollowsTheChosenMode) {
    struct Case {
        AdAvailability ads;
        int least, most;  // of 200 questions answered yes
    };
    // Random is checked against a band, not a number: 100 to 180 of 200 means a yes for half to
    // nine tenths of the questions. The seed is fixed so that the outcome does not change from run
    // to run.
    for (const Case& c : {Case{AdAvailability::Always, 200, 200}, Case{AdAvailability::Never, 0, 0},
                          Case{AdAvailability::Random, 100, 180}}) {
        SCOPED_TRACE(AdAvailabilityName(c.ads));
        _options.ads = c.ads;
        _options.seed = 7;
        std::unique_ptr<VeltoSdk> sdk = Sdk();
        int yes = 0;
        // Two questions per pass make 200 answers. Nothing is ever shown, so the interstitial
        // pacing has no close to count from and cannot turn a yes into a no.
        for (int i = 0; i < 100; ++i)
            yes += sdk->isRewardedAvailable("ad_rewarded_skip") +
                   sdk->isInterstitialAvailable("ad_interstitial_afterWin");
        EXPECT_GE(yes, c.least);
        EXPECT_LE(yes, c.most);
    }
}

TEST_F(VeltoAdsTest, InterstitialsArePacedByPlayTimeAndKeptAwayFromRewardedVideos) {
    // Moments on the SDK's clock; a shown advertisement stays until its close.
    enum class What { Ask, Interstitial, Rewarded };
    struct Step {
        What what;
        double at;
        bool yes;  // Ask: available; the others: shown
        double closedAt = 0;
        const char* place = "ad_interstitial_afterWin";
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Waiting is counted from the close: after a close at 5 the next interstitial may come at 5 +
    // 60 = 65, so 64.5 is refused although more than 60 s have passed since it was shown at 0. In
    // the last timed case the limits are 65 from the interstitial and 58 + 30 = 88 from the video,
    // so 70 is still too early. Both limits are inclusive.
    const std::vector<Case> cases = {
        {"the first comes at once", {{What::Ask, 0, true}, {What::Interstitial, 0, true, 5}}},
        {"one per 60 s from the close of the last",
         {{What::Interstitial, 0, true, 5},
          {What::Ask, 30, false},
          {What::Interstitial, 64.5, false},
          {What::Ask, 65, true, 0, "ad_interstitial_afterRestart"}}},
        {"none within 30 s of a rewarded video's close, even one closed early",
         {{What::Rewarded, 10, true, 18},
          {What::Ask, 18, false},
          {What::Ask, 47.9, false},
          {What::Ask, 48, true}}},
        {"a rewarded video is not paced itself",
         {{What::Interstitial, 0, true, 5}, {What::Rewarded, 6, true, 14}, {What::Rewarded, 15, true, 20}}},
        {"the later of the two rules holds",
         {{What::Interstitial, 0, true, 5},
          {What::Rewarded, 50, true, 58},
          {What::Ask, 70, false},
          {What::Ask, 88, true}}},
        {"none without a placement", {{What::Ask, 0, false, 0, ""}, {What::Interstitial, 0, false, 0, ""}}},
    };
    double now = 0;
    // The SDK reads its time from `now`, so a minute of pacing passes by an assignment. The
    // countdown on the panel still follows the frames, which is why it is cut to 0.2 s.
    _options.adClock = [&] { return now; };
    _options.interstitialSeconds = 0.2f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new SDK for each case, so the pacing left by one case does not reach the next.
        std::unique_ptr<VeltoSdk> sdk = Sdk();
        ASSERT_EQ(sdk->InterstitialPacing(), 60);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at);
            now = step.at;
            if (step.what == What::Ask) {
                EXPECT_EQ(sdk->isInterstitialAvailable(step.place), step.yes);
                Json asked = Analytics().back();
                // The reason is checked only for refusals with a placement, since an empty one is
                // refused for another cause. rfind with position 0 tests whether the text starts
                // with "paced".
                if (!step.yes && *step.place) {
                    EXPECT_EQ(asked.value("reason", "").rfind("paced", 0), 0u) << asked.dump();
                }
                continue;
            }
            int closes = 0;
            if (step.what == What::Interstitial)
                sdk->showInterstitial(step.place, [&] { ++closes; });
            else
                sdk->showRewarded("ad_rewarded_skip", [&](bool) { ++closes; });
            AdPanel* panel = sdk->ShowingAd();
            EXPECT_EQ(panel != nullptr, step.yes);
            // A refused show still owes its callback, and no panel exists to be closed.
            if (!panel) {
                EXPECT_EQ(closes, 1) << "refused at once";
                continue;
            }
            _loop.RunFor(0.3);  // the interstitial's countdown
            // The clock moves before the close, because the time on screen is worked out from it.
            now = step.closedAt;
            panel->Close();
            EXPECT_EQ(closes, 1);
        }
    }
    // The report counts what the panels were on screen, from the closes.
    std::ifstream in(_data.Path() / VeltoSdk::kAnalyticsFile);
    // The report covers all the cases, as they share one file. The seconds follow from the steps:
    // 5, then 5, then 18 - 10 = 8, then 5 + 8 + 5, then 5 + 8, which is 49 in total. Refused shows
    // add nothing.
    AnalyticsReport report = AnalyticsReport::Read(in, "analytics.jsonl");
    EXPECT_TRUE(report.problems.empty());
    EXPECT_NEAR(report.adSeconds, 5 + 5 + 8 + (5 + 8 + 5) + (5 + 8), 1e-6);
}

TEST_F(VeltoAdsTest, TheRateStepThanksThePlayerLogsAndIsRecorded) {
    std::unique_ptr<VeltoSdk> sdk = Sdk();
    LogCapture log(LogLevel::Info);
    sdk->showCustomRateAppPopup(0);
    EXPECT_EQ(log.Count(LogLevel::Info, "Rate step"), 1);
    // The note is found in the fixture's scene, the only one that exists here.
    std::vector<RateConfirmation*> notes = _scene.FindComponents<RateConfirmation>();
    ASSERT_EQ(notes.size(), 1u);
    _loop.RunFor(RateConfirmation::kSeconds + 0.2);
    // The scene is searched again because the pointers in `notes` no longer refer to live objects
    // once the note has gone.
    EXPECT_TRUE(_scene.FindComponents<RateConfirmation>().empty()) << "it goes by itself";
    EXPECT_EQ(Analytics().back()["event"], VeltoSdk::kRateStep);
    EXPECT_EQ(Analytics().back()["rate"], 0);
}

}  // namespace
}  // namespace cascade
