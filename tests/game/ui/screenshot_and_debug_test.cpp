/*
 * Covers the screenshot run and three smaller tools: the safe-area anchors, the debug slider and
 * the debug window. A key press starts a run that goes through the configured entries frame by
 * frame; the fixture supplies its own clock and capture function, so a run ends up as a list of
 * paths and frame numbers rather than images. Time, Screen and the data folder are reached through
 * static calls, so tests put them back or check that the run did. The slider tests listen to the
 * value event to tell a user's change from one made by SetSliderValues.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "engine/app/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/flow/screenshot_maker.h"
#include "game/ui/debug_window.h"
#include "game/ui/safe_area_applier.h"

namespace cascade {
namespace {

class ScreenShotMakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        maker = &scene.CreateObject("Screenshots").AddComponent<ScreenShotMaker>();
        maker->SetScreenShotPath("/shots");
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 5 print as 2024 and 06. The stamp
        // in the file names runs month, day, year, hour, minute, second, and the fixed clock makes
        // it predictable.
        maker->SetClock([] {
            std::tm t{};
            t.tm_year = 124, t.tm_mon = 5, t.tm_mday = 7, t.tm_hour = 17, t.tm_min = 30, t.tm_sec = 5;
            return t;
        });
        maker->SetCapture([this](const std::string& path) {
            captures.push_back({path, Time::FrameCount()});
            return true;
        });
        loop.RunFrames(1);
    }
    // The remaining fields keep their defaults, which the tests rely on for an entry that is
    // enabled and bound to no platform.
    ScreenShotMaker::ScreenShotSize Entry(std::string name, Vec2 size) {
        ScreenShotMaker::ScreenShotSize entry;
        entry.Name = std::move(name);
        entry.Size = size;
        return entry;
    }
    /// Presses the run's key and returns the frame the press is seen in.
    int64_t Press() {
        backend.KeyPress(KeyCode::F1);
        loop.RunFrames(1);
        return Time::FrameCount();
    }

    struct Shot {
        std::string path;
        int64_t frame;
    };
    HeadlessBackend backend;
    Scene scene;
    // Has to stay below `backend` and `scene`: members are built in the order they are declared,
    // and the loop is given both.
    FrameLoop loop{backend, scene};
    ScreenShotMaker* maker = nullptr;
    std::vector<Shot> captures;
};

TEST_F(ScreenShotMakerTest, EachEntryIsCapturedFramesAfterItBeginsWithTimeFrozen) {
    maker->ScreenShotSizes = {Entry("Phone", {1242, 2688}), Entry("Tablet", {2048, 2732.5f})};
    int64_t pressed = Press();
    EXPECT_EQ(Time::CaptureFrameRate(), INT_MAX);
    // With the default wait the first capture falls 30 frames after the press. The second entry
    // begins on the next frame and waits as long, so it falls at 61, within the 70 run here.
    loop.RunFrames(70);
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_EQ(captures[0].frame - pressed, 30);
    EXPECT_EQ(captures[1].frame - captures[0].frame, 31);
    EXPECT_EQ(captures[0].path, "/shots/Phone_1242x2688_06072024173005.png");
    EXPECT_EQ(captures[1].path, "/shots/Tablet_2048x2732.5_06072024173005.png");
    EXPECT_EQ(Time::CaptureFrameRate(), 0) << "time runs again after the run";
}

TEST_F(ScreenShotMakerTest, WithNoFramesToWaitTheEntriesFollowFrameByFrame) {
    // With no wait, an entry is captured in the frame it begins, the first one already in the
    // frame of the press. Later ones follow one frame apart, the same step of frames + 1 as with a
    // longer wait.
    maker->frames = 0;
    maker->ScreenShotSizes = {Entry("A", {1, 1}), Entry("B", {2, 2}), Entry("C", {3, 3})};
    int64_t pressed = Press();
    loop.RunFrames(5);
    ASSERT_EQ(captures.size(), 3u);
    EXPECT_EQ(captures[0].frame, pressed);
    EXPECT_EQ(captures[1].frame, pressed + 1);
    EXPECT_EQ(captures[2].frame, pressed + 2);
}

TEST_F(ScreenShotMakerTest, AKeyDuringARunStartsNoSecondRun) {
    maker->frames = 3;
    maker->ScreenShotSizes = {Entry("A", {1, 1}), Entry("B", {2, 2})};
    LogCapture log(LogLevel::Warning);
    const int64_t pressed = Press();
    loop.RunFrames(2);
    Press();                         // in the middle of the first entry
    maker->ScreenShotAnyKey = true;  // two more starts in one frame
    Press();
    maker->ScreenShotAnyKey = false;
    // One warning for the first repeated press and two for the next, where F1 meets both the run's
    // key and the any-key switch in a single frame.
    EXPECT_EQ(log.Count(LogLevel::Warning, "already"), 3);
    loop.RunFrames(10);
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_EQ(captures[0].frame - pressed, 3);
    // The step is still frames + 1 = 4, so the refused presses neither restarted nor delayed the
    // run.
    EXPECT_EQ(captures[1].frame - captures[0].frame, 4);
    EXPECT_NE(captures[1].path.find("/B_"), std::string::npos);
    EXPECT_EQ(Time::CaptureFrameRate(), 0);
    Press();
    loop.RunFrames(10);
    EXPECT_EQ(captures.size(), 4u) << "the next run after the first has ended";
}

TEST_F(ScreenShotMakerTest, ARunEndedByItsToolGivesGameTimeBack) {
    maker->ScreenShotSizes = {Entry("A", {1, 1})};
    Press();
    EXPECT_EQ(Time::CaptureFrameRate(), INT_MAX);
    // Destroyed with its 30-frame wait hardly begun. The capture frame rate is global, so the tool
    // has to reset it on its way out or time would stay held afterwards.
    Destroy(maker);
    loop.RunFrames(2);
    EXPECT_TRUE(captures.empty());
    EXPECT_EQ(Time::CaptureFrameRate(), 0);
}

TEST_F(ScreenShotMakerTest, DisabledEntriesAndOtherPlatformsAreSkipped) {
    maker->frames = 0;
    auto off = Entry("Off", {1, 1});
    off.Enable = false;
    auto web = Entry("Web", {2, 2});
    web.EnabledPlatforms = {RuntimePlatform::WebPlayer};
    auto here = Entry("Here", {3, 3});
    here.EnabledPlatforms = {RuntimePlatform::WebPlayer, Application::Platform()};
    maker->ScreenShotSizes = {off, web, here};
    Press();
    loop.RunFrames(3);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_NE(captures[0].path.find("/Here_"), std::string::npos);
    captures.clear();
    maker->MakeScreenshotsForAllPlatforms = true;
    Press();
    loop.RunFrames(3);
    // The switch lifts the platform limit, letting Web through next to Here. Off has no platform
    // list, so it is Enable alone that keeps it out.
    EXPECT_EQ(captures.size(), 2u) << "every platform, still not the disabled one";
}

TEST_F(ScreenShotMakerTest, ANameFromTheConfigurationNeverLeavesTheFolder) {
    maker->frames = 0;
    maker->ScreenShotSizes = {Entry("../../etc/cron.d/x", {1, 1}), Entry("/abs", {1, 1})};
    Press();
    loop.RunFrames(3);
    ASSERT_EQ(captures.size(), 2u);
    for (const Shot& shot : captures) {
        std::filesystem::path path(shot.path);
        // The parent must be the folder itself: a separator left in the name would put the file
        // deeper or elsewhere.
        EXPECT_EQ(path.parent_path(), std::filesystem::path("/shots")) << shot.path;
        EXPECT_EQ(shot.path.find(".."), std::string::npos) << shot.path;
    }
    EXPECT_EQ(ScreenShotMaker::GetCorrectedName(std::string(50, 'a')), std::string(39, 'a'));
}

TEST_F(ScreenShotMakerTest, APlainNameAppearsInTheFileAsWritten) {
    // Store sizes are named with dots, signs and letters beyond ASCII; only what could leave the
    // folder or break a file name is replaced.
    struct Case {
        const char* name;
        const char* file;
    };
    // Separators and the line break turn into one underscore each. For ".." changing the second
    // dot is enough, since "._" no longer names the parent folder.
    const Case cases[] = {
        {"iPhone 6.5", "iPhone 6.5"},
        {"iPad Pro 12.9 (3rd)", "iPad Pro 12.9 (3rd)"},
        {"Phone+Tablet, big", "Phone+Tablet, big"},
        {"\xc3\x89" "cran", "\xc3\x89" "cran"},  // É, split so that c is no hex digit
        {"a/b\\c", "a_b_c"},
        {"..", "._"},
        {"line\nbreak", "line_break"},
    };
    maker->frames = 0;
    for (const Case& c : cases) maker->ScreenShotSizes.push_back(Entry(c.name, {1242, 2688}));
    Press();
    loop.RunFrames(int(std::size(cases)) + 1);
    ASSERT_EQ(captures.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(captures[i].path, std::string("/shots/") + cases[i].file + "_1242x2688_06072024173005.png")
            << cases[i].name;
}

TEST(ScreenShotNameTest, ACorrectedNameKeepsItsFirstCharactersWhole) {
    auto repeat = [](const std::string& unit, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += unit;
        return out;
    };
    struct Case {
        std::string name, corrected;
    };
    // The limit counts characters, not bytes: 45 two-byte letters are cut to 39, which is 78
    // bytes. In the last case 38 letters and a three-byte sign make 39 characters, so the sign
    // stays whole and the b goes.
    const Case cases[] = {
        {"", ""},
        {"Phone", "Phone"},
        {repeat("a", 39), repeat("a", 39)},
        {repeat("a", 40), repeat("a", 39)},
        // Two bytes a character: cut after the 39th character, not the 39th byte.
        {repeat("\xc3\xa9", 45), repeat("\xc3\xa9", 39)},
        {repeat("a", 38) + "\xe2\x82\xac" + "b", repeat("a", 38) + "\xe2\x82\xac"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenShotMaker::GetCorrectedName(c.name), c.corrected) << c.name;
}

TEST_F(ScreenShotMakerTest, EntriesWithoutPlatformsAreGivenTheIphoneAndTheOthersKeepTheirs) {
    auto open = Entry("Open", {1, 1});
    auto web = Entry("Web", {2, 2});
    web.EnabledPlatforms = {RuntimePlatform::WebPlayer};
    auto alsoOpen = Entry("AlsoOpen", {3, 3});
    maker->ScreenShotSizes = {open, web, alsoOpen};
    LogCapture log;
    maker->AddEmptyPlatformsToIphone();
    using Platforms = std::vector<RuntimePlatform>;
    EXPECT_EQ(maker->ScreenShotSizes[0].EnabledPlatforms, Platforms{RuntimePlatform::IPhonePlayer});
    EXPECT_EQ(maker->ScreenShotSizes[1].EnabledPlatforms, Platforms{RuntimePlatform::WebPlayer});
    EXPECT_EQ(maker->ScreenShotSizes[2].EnabledPlatforms, Platforms{RuntimePlatform::IPhonePlayer});
    // One line is logged for a changed entry and none for Web, whose list was not empty.
    EXPECT_EQ(log.Count(LogLevel::Info, "Added to Open"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Added to AlsoOpen"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Added to Web"), 0);

    maker->CheckForSizeWithAdd(maker->ScreenShotSizes[0]);
    EXPECT_EQ(maker->ScreenShotSizes[0].EnabledPlatforms, Platforms{RuntimePlatform::IPhonePlayer})
        << "the size check changes nothing";
}

TEST_F(ScreenShotMakerTest, WithoutAFolderTheRunUsesTheDataFolder) {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "cascade-shots-test";
    SetDataFolder(data);
    maker->SetScreenShotPath("");
    maker->frames = 0;
    maker->ScreenShotSizes = {Entry("A", {1, 1})};
    Press();
    loop.RunFrames(2);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(std::filesystem::path(captures[0].path).parent_path(), data / "~" / "ScreenShots");
    // The capture function here writes nothing, so the folder was made by the run itself.
    EXPECT_TRUE(std::filesystem::is_directory(data / "~" / "ScreenShots"));
    // The setting is cleared before its folder is deleted, so later tests do not inherit a path
    // that is gone.
    SetDataFolder({});
    std::filesystem::remove_all(data);
}

TEST(SafeAreaApplierTest, MultipliersScaleTheUnsafeMargins) {
    struct Case {
        float multiplier;
        Vec2 min, max;
    };
    // As fractions of 1000 by 2000 the margins are 0.1 left, 0.1 right, 0.1 bottom and 0.15 top.
    // At multiplier 1 the top anchor is 1 - 0.15 = 0.85, at 0.5 it is 1 - 0.075 = 0.925.
    Screen::Set(1000, 2000, Rect(100, 200, 800, 1500));  // left 100, right 100, bottom 200, top 300
    for (Case c : {Case{1, {0.1f, 0.1f}, {0.9f, 0.85f}}, Case{0.5f, {0.05f, 0.05f}, {0.95f, 0.925f}},
                   Case{0, {0.3f, 0.3f}, {0.7f, 0.7f}}}) {
        Scene scene;
        GameObject& object = scene.CreateObject("Panel");
        auto& rect = object.AddComponent<RectTransform>();
        auto& applier = object.AddComponent<SafeAreaApplier>();  // applies itself once enabled
        // Set after the component has applied itself, so the call below starts from known anchors;
        // with multiplier 0 they must come out unchanged.
        rect.SetAnchors({0.3f, 0.3f}, {0.7f, 0.7f});             // what the full screen leaves alone
        applier.m_leftNotSafeAreaMultiplier = applier.m_rightNotSafeAreaMultiplier = c.multiplier;
        applier.m_topNotSafeAreaMultiplier = applier.m_bottomNotSafeAreaMultiplier = c.multiplier;
        applier.ApplySafeAreaWithKoefficients(Screen::SafeArea());
        EXPECT_NEAR(rect.AnchorMin().x, c.min.x, 1e-6f) << c.multiplier;
        EXPECT_NEAR(rect.AnchorMin().y, c.min.y, 1e-6f) << c.multiplier;
        EXPECT_NEAR(rect.AnchorMax().x, c.max.x, 1e-6f) << c.multiplier;
        EXPECT_NEAR(rect.AnchorMax().y, c.max.y, 1e-6f) << c.multiplier;
    }
    // Screen is shared by the process, so the inset safe area must not stay behind.
    Screen::Set(540, 1170);
}

TEST(DebugSliderTest, StepButtonsReportWholeValuesAndSetValuesStaysQuiet) {
    Scene scene;
    GameObject& object = scene.CreateObject("DebugSlider");
    auto& slider = scene.CreateObject("Slider", &object.GetTransform()).AddComponent<Slider>();
    auto& left = scene.CreateObject("Left", &object.GetTransform()).AddComponent<Button>();
    auto& right = scene.CreateObject("Right", &object.GetTransform()).AddComponent<Button>();
    GameObject& built = scene.CreateObject("Built");
    // Kept inactive while it is assembled, because the slider and buttons must be assigned before
    // the component wakes.
    built.SetActive(false);
    auto& debug = built.AddComponent<DebugSlider>();
    debug.slider = &slider;
    debug.left = &left;
    debug.right = &right;
    built.SetActive(true);  // wakes with its fields set
    std::vector<int32_t> heard;
    Connection c = debug.SliderValueChanged.Subscribe([&](int32_t v) { heard.push_back(v); });
    debug.SetSliderValues(3, 10);
    debug.SetSliderValues(3, 1, 10);
    EXPECT_TRUE(heard.empty());
    right.Clicked.Raise();
    left.Clicked.Raise();
    left.Clicked.Raise();
    // From 3 the right button steps to 4 and the two left clicks to 3 and 2. The SetSliderValues
    // calls are absent, having set the values without an event.
    EXPECT_EQ(heard, (std::vector<int32_t>{4, 3, 2}));
    EXPECT_EQ(slider.MinValue(), 1);
}

// A new range that leaves the old value outside it moves the value on the way; that is still
// SetSliderValues setting values, so nothing is reported.
struct SliderRangeCase {
    const char* name;
    float min, max, value;  // the slider before
    int32_t current, newMin, newMax;  // newMin < 0: the two-argument form
    float expectedMin, expectedMax, expectedValue;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const SliderRangeCase& c, std::ostream* os) {
    *os << c.name;
}

class DebugSliderRangeTest : public ::testing::TestWithParam<SliderRangeCase> {};

TEST_P(DebugSliderRangeTest, SetSliderValuesStaysQuietWhenTheOldValueFallsOutsideTheRange) {
    const SliderRangeCase& c = GetParam();
    Scene scene;
    GameObject& built = scene.CreateObject("Built");
    built.SetActive(false);
    auto& slider = scene.CreateObject("Slider", &built.GetTransform()).AddComponent<Slider>();
    slider.SetMaxValue(c.max);
    slider.SetMinValue(c.min);
    slider.SetValue(c.value);
    auto& debug = built.AddComponent<DebugSlider>();
    debug.slider = &slider;
    built.SetActive(true);
    std::vector<int32_t> heard;
    Connection connection = debug.SliderValueChanged.Subscribe([&](int32_t v) { heard.push_back(v); });
    // A negative minimum picks the two-argument call, which leaves the slider's minimum alone: in
    // MaxBelowTheValue it stays 0.
    if (c.newMin < 0)
        debug.SetSliderValues(c.current, c.newMax);
    else
        debug.SetSliderValues(c.current, c.newMin, c.newMax);
    EXPECT_TRUE(heard.empty()) << "first heard " << (heard.empty() ? 0 : heard[0]);
    EXPECT_EQ(slider.MinValue(), c.expectedMin);
    EXPECT_EQ(slider.MaxValue(), c.expectedMax);
    EXPECT_EQ(slider.Value(), c.expectedValue);
    // Shows that the silence ends with the call: in MaxBelowTheValue the slider goes from 2 to 1
    // and that one value is heard.
    slider.SetValue(c.expectedValue - 1);
    EXPECT_EQ(heard, (std::vector<int32_t>{int32_t(c.expectedValue) - 1})) << "a later change is heard";
}

// In MaxBelowTheValue the old 8 does not fit under the new maximum 5, and the value ends at 2; in
// MinAboveTheValue the old 0 lies below the new minimum 2, and it ends at 5. The final lambda
// makes case names into test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebugSliderRangeTest,
    ::testing::Values(SliderRangeCase{"MaxBelowTheValue", 0, 10, 8, 2, -1, 5, 0, 5, 2},
                      SliderRangeCase{"MinAboveTheValue", 0, 1, 0, 5, 2, 10, 2, 10, 5},
                      SliderRangeCase{"BothPastTheValue", 0, 20, 15, 3, 1, 4, 1, 4, 3},
                      SliderRangeCase{"ValueInsideTheRange", 0, 10, 3, 4, 1, 10, 1, 10, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DebugWindowTest, TheWindowAndItsToolsDoNotSurviveTheirFirstFrame) {
    HeadlessBackend backend;
    Scene scene;
    FrameLoop loop{backend, scene};
    GameObject& object = scene.CreateObject("DebugWindow");
    object.AddComponent<DebugWindow>();
    // Taken before the frame runs, since the plain references are no use once the objects are
    // destroyed.
    Ref<GameObject> window(object);
    GameObject& toolObject = scene.CreateObject("Tool");
    toolObject.AddComponent<BossLevelsDebugTool>();
    Ref<GameObject> tool(toolObject);
    loop.RunFrames(1);
    EXPECT_FALSE(window);
    EXPECT_FALSE(tool);
}

}  // namespace
}  // namespace cascade
