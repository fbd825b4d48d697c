/*
 * Checks the text scripts that drive the game: how they are parsed into commands, what is reported
 * for refused lines, and how they are played frame by frame. The parsing tests hand over a text
 * with an error list, then compare the commands or the messages. The last test steps a runner by
 * hand: BeforeFrame comes first, then the backend's events are pumped into an input state, and the
 * touches are read from there. Touches are read through the current input state, so the test
 * installs its own and puts the previous one back at the end.
 */
#include "game/flow/game_script.h"

#include <gtest/gtest.h>

#include "engine/platform/headless_backend.h"
#include "engine/platform/input.h"

namespace cascade {
namespace {

using Kind = GameScript::Command::Kind;

TEST(GameScript, ReadsEveryCommandWithItsLineAndSkipsCommentsAndBlankLines) {
    std::vector<std::string> errors;
    auto script = GameScript::Parse(
        "# a first minute\n\nuntil-level Tutorial_001\nswipe R   # to the right\nwait 0.5\nkey escape\n"
        "drag 0.1 0.5 0.9 0.5 0.25\ntap 0.5 0.25\nclick star5\nscreenshot shot.PNG\nquit\n",
        "first.txt", errors);
    ASSERT_TRUE(script) << errors.front();
    ASSERT_EQ(script->commands.size(), 9u);
    const auto& c = script->commands;
    EXPECT_EQ(c[0].kind, Kind::UntilLevel);
    EXPECT_EQ(c[0].text, "Tutorial_001");
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].direction, (Int2{1, 0}));
    EXPECT_DOUBLE_EQ(c[2].seconds, 0.5);
    EXPECT_EQ(c[3].key, KeyCode::Escape);
    EXPECT_EQ(c[4].from, (Vec2{0.1f, 0.5f}));
    EXPECT_EQ(c[4].to, (Vec2{0.9f, 0.5f}));
    EXPECT_EQ(c[5].from, (Vec2{0.5f, 0.25f}));
    EXPECT_EQ(c[6].text, "star5");
    EXPECT_EQ(c[7].kind, Kind::Screenshot);
    EXPECT_EQ(c[8].kind, Kind::Quit);
    EXPECT_EQ(c[8].line, 11);
}

TEST(GameScript, RefusesEveryBadLineNamingTheFileTheLineAndWhatWasExpected) {
    struct Case {
        std::string line;
        std::string message;
    };
    const Case cases[] = {
        {"jump 3",
         "expected a command: wait, until-level, swipe, key, drag, tap, click, screenshot or quit, got "
         "\"jump\""},
        {"wait", "expected wait SECONDS (1 argument), got 0"},
        {"wait -1", "expected seconds from 0 to 1000000, got \"-1\""},
        {"wait soon", "expected seconds from 0 to 1000000, got \"soon\""},
        {"wait nan", "expected seconds from 0 to 1000000, got \"nan\""},
        {"swipe X", "expected a direction U, R, D or L, got \"X\""},
        {"swipe U R", "expected swipe U|R|D|L (1 argument), got 2"},
        {"key Enter",
         "expected a key: Left, Right, Up, Down, W, A, S, D, R, M, Space, Escape or F1, got \"Enter\""},
        {"tap 0.5 1.5", "expected a fraction of the screen from 0 to 1, got \"1.5\""},
        {"drag 0 0 1 1 0", "expected seconds from 1/60 to 1000000, got \"0\""},
        {"screenshot shot.jpg", "expected a file name ending in .png, got \"shot.jpg\""},
        {"quit now", "expected quit (0 arguments), got 1"},
        {"until-level", "expected until-level NAME (1 argument), got 0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        EXPECT_FALSE(GameScript::Parse("wait 1\n" + c.line + "\n", "bad.txt", errors)) << c.line;
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0], "bad.txt:2: " + c.message);
    }
    std::vector<std::string> errors;
    EXPECT_FALSE(GameScript::Parse("swipe Q\nwait 1\nkey F13\n", "two.txt", errors));
    EXPECT_EQ(errors.size(), 2u) << "every bad line is named, not only the first";
    errors.clear();
    EXPECT_FALSE(GameScript::Load("/nonexistent/script.txt", errors));
    EXPECT_EQ(errors, std::vector<std::string>{"/nonexistent/script.txt: cannot be read: no such file"});
}

TEST(ScriptRunner, LeavesAFreeFrameBetweenTouchesAndFailsAnUntilLevelThatNeverComes) {
    std::vector<std::string> errors;
    auto script = GameScript::Parse("tap 0.5 0.5\ntap 0.5 0.5\nuntil-level Nowhere\n", "run.txt", errors);
    ASSERT_TRUE(script);
    HeadlessBackend backend(100, 200);
    InputState input;
    InputState& previous = InputState::MakeCurrent(input);
    std::vector<int> began;
    ScriptRunner runner(std::move(*script), backend, {100, 200}, {});
    int frame = 0;
    // 130 s of frames is a ceiling above the 120 s limit: a runner that never gives up ends the
    // loop and fails the checks below instead of hanging.
    for (; frame < 60 * 130 && runner.BeforeFrame(frame / 60.0) == ScriptRunner::State::Running; ++frame) {
        input.BeginFrame();
        backend.PumpEvents(input);
        for (int i = 0; i < Input::TouchCount(); ++i)
            if (Input::GetTouch(i).phase == TouchPhase::Began) began.push_back(frame);
    }
    InputState::MakeCurrent(previous);
    EXPECT_EQ(began, (std::vector<int>{0, 3})) << "down, up, a free frame, down";
    EXPECT_EQ(runner.GetState(), ScriptRunner::State::Failed);
    EXPECT_EQ(runner.Error(), "run.txt:3: the level \"Nowhere\" did not come within 120 s");
    // The limit is measured from the until-level line, which starts a few frames late because the
    // two taps run first; the tolerance of 10 frames covers that.
    EXPECT_NEAR(frame, 120 * 60, 10);
}

}  // namespace
}  // namespace cascade
