// The application's identity and its way out.
#include "engine/app/application.h"

#include <gtest/gtest.h>

#include "engine/app/frame_loop.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {

// The valid rows have at least two parts joined by dots, and a digit may not start a part: game2
// passes, 2cascade fails.
TEST(ApplicationTest, IdentifierTakesOnlyStoreShapedNames) {
    Application::Reset();
    EXPECT_EQ(Application::Identifier(), "com.cascade.game");
    struct Case {
        const char* id;
        bool valid;
    };
    const Case cases[] = {
        {"com.example.puzzle", true},
        {"org.cascade_team.game2", true},
        {"a.b", true},
        {"cascade", false},
        {"", false},
        {"com..game", false},
        {"com.cascade.", false},
        {".com.cascade", false},
        {"com.2cascade", false},
        {"com.cas-cade", false},
        {"com.cascade game", false},
        {"com/cascade", false},
    };
    // A rejected name must leave the current one in place. The expected "a.b" is set only after a
    // valid row, so the table has to begin with one; until then the identifier is still the
    // default.
    for (const Case& c : cases) {
        EXPECT_EQ(Application::SetIdentifier(c.id), c.valid) << c.id;
        EXPECT_EQ(Application::Identifier(), c.valid ? c.id : "a.b") << "after " << c.id;
        if (c.valid) Application::SetIdentifier("a.b");
    }
    Application::Reset();
}

class QuitTest : public testing::Test {
protected:
    // The application's state is global, so it is cleared before subscribing and again in
    // TearDown, lest a quit reach the next test.
    void SetUp() override {
        Application::Reset();
        quitting = Application::Quitting.Subscribe([this] {
            ++raised;
            framesAtQuit = Time::FrameCount();
        });
    }
    void TearDown() override { Application::Reset(); }

    HeadlessBackend backend;
    Scene scene;
    FrameLoop loop{backend, scene};
    int raised = 0;
    int64_t framesAtQuit = -1;
    Connection quitting;
};

class QuitOnFrame : public Component {
public:
    explicit QuitOnFrame(int64_t frame) : _frame(frame) {}

protected:
    void Update() override {
        if (Time::FrameCount() == _frame) Application::Quit();
    }

private:
    int64_t _frame;
};

// Quit comes in frame 3 of at most 100: no fourth frame starts, and Quitting has been raised
// before Shutdown is called.
TEST_F(QuitTest, QuitEndsTheLoopAfterItsFrameAndRaisesQuittingOnce) {
    scene.CreateObject("quitter").AddComponent<QuitOnFrame>(3);
    loop.Run(100);
    EXPECT_EQ(Time::FrameCount(), 3);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(framesAtQuit, 3);
    EXPECT_TRUE(Application::HasQuit());
    loop.Shutdown();
    loop.Run(100);  // still quitting: no frame, no second raise
    EXPECT_EQ(Time::FrameCount(), 3);
    EXPECT_EQ(raised, 1);
}

// The Reset halfway lets the application quit a second time, so raised goes on from 1 to 2. The
// last Run has no frame limit and ends through the backend's request.
TEST_F(QuitTest, TheWindowClosingQuitsAndAFrameLimitLeavesItToShutdown) {
    loop.Run(5);
    EXPECT_EQ(raised, 0) << "running out of frames is not a quit";
    loop.Shutdown();
    loop.Shutdown();
    EXPECT_EQ(raised, 1);

    Application::Reset();
    quitting = Application::Quitting.Subscribe([this] { ++raised; });
    backend.RequestQuit();
    loop.Run();
    EXPECT_EQ(raised, 2);
}

}  // namespace
}  // namespace cascade
