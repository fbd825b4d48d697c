/*
 * Plays whole swipes on small boards and checks the outcome. A test builds a board, mostly from a
 * one-line row, raises a direction on the input, runs frames until the handler is free, and then
 * compares the final row, the number of step waits, the haptic pulses or the order of events.
 * Further tests break or end a swipe halfway, measure how long a step waits, and call the manager
 * directly for showing entities, game modes and trails. Time comes from the manual clock, so
 * nothing happens between frames except what a call does at once.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "board_fixture.h"
#include "engine/core/log.h"
#include "engine/render/text_mesh.h"
#include "engine/render/trail_renderer.h"

namespace cascade::test {
namespace {

// Both rows are read along the swipe, so one case serves all four directions: the right end is the
// edge the entities slide towards.
struct BoardCase {
    const char* name;
    const char* row;
    const char* expected;
    int stepWaits;
    const char* pulses;  // "step:power" per haptic pulse
};

std::ostream& operator<<(std::ostream& out, const BoardCase& c) {
    return out << c.name;
}

// Entering a cell and its effect fall in different steps, and a last step in which nothing moves
// is still waited for. In "1 1 1 ." step 1 shifts all three, step 2 brings the second into the
// first's cell at the edge, and step 3 merges them with a pulse and finds nothing to move: 3
// waits, "3:1". A merge adds one to the value, so four ones become 3: two pairs make two 2s, and
// these make a 3.
const BoardCase kBoardCases[] = {
    {"ThreeOnesMergeAtTheFront", "1 1 1 .", ". . 1 2", 3, "3:1"},
    {"MergedBlockSlidesOnIntoItsNewEqual", "1 1 2 .", ". . . 3", 4, "3:1 4:1"},
    {"FourOnesCascadeToThree", "1 1 1 1", ". . . 3", 4, "2:1 3:1 4:1"},
    {"WallStopsAndTheFirstBlockSurvives", "1 1 W .", ". 2 W .", 2, "2:1"},
    {"GapClosesBeforeTheMerge", "1 . 1 .", ". . . 2", 4, "4:1"},
    {"UnequalBlocksQueueUp", "1 2 . .", ". . 1 2", 3, ""},
    {"BlockStopsInFrontOfAWall", "1 . W .", ". 1 W .", 2, ""},
    {"NothingCanMoveStillWaitsOneStep", ". . 2 1", ". . 2 1", 1, ""},
    {"GateAddsItsValueWithoutAPulse", "2 G3 . .", ". . . 5", 4, ""},
    {"KeyOpensTheLockAndBothGo", "K L . .", ". . . .", 2, ""},
    {"MagnetFreezesWhatEntersAndIsUsedUp", "1 M . .", ". F1 . .", 2, ""},
    {"KeyPassesOverAGateAndLeavesIt", "K G3 . .", ". G3 . K", 4, ""},
    {"LockStopsABlock", "1 . L .", ". 1 L .", 2, ""},
    {"KeyStopsABlockAndMovingWallsStopEachOther", "1 K V V", "1 K V V", 1, ""},
    {"FrozenBlockTakesAnEqualAndStaysFrozen", "1 . F1 .", ". . F2 .", 3, "3:1"},
    {"FrozenBlockStopsAnotherValue", "2 . F1 .", ". 2 F1 .", 2, ""},
    // A frozen block held by a wall is stopped twice in the first step; once it is merged into,
    // it is gone for good and the 2 behind merges into the new frozen 2.
    {"KilledObstacleStopsNobody", "2 1 . F1 W", ". . . F3 W", 4, "3:1 4:1"},
};

class BoardCases : public BoardFixture, public ::testing::WithParamInterface<std::tuple<BoardCase, Int2>> {};

TEST_P(BoardCases, EndAsTheRulesSay) {
    auto [c, direction] = GetParam();
    StartRow(c.row, direction);
    Swipe(direction);
    // Where one block or none is left, the handler ends the level and IsSwiping stays true, so
    // Settle runs to its frame limit. The board and the counters no longer change by then.
    Settle();
    EXPECT_EQ(Row(direction), c.expected);
    EXPECT_EQ(handler.StepWaits(), c.stepWaits);
    EXPECT_EQ(Pulses(), c.pulses);
}

// Test names must be unique and made of letters, digits or underscores, so the direction is spelt
// out, as in "GapClosesBeforeTheMergeLeft".
std::string CaseName(const ::testing::TestParamInfo<std::tuple<BoardCase, Int2>>& info) {
    Int2 d = std::get<1>(info.param);
    const char* direction = d == Int2::Right()  ? "Right"
                            : d == Int2::Left() ? "Left"
                            : d == Int2::Up()   ? "Up"
                                                : "Down";
    return std::string(std::get<0>(info.param).name) + direction;
}

INSTANTIATE_TEST_SUITE_P(Rows, BoardCases,
                         ::testing::Combine(::testing::ValuesIn(kBoardCases),
                                            ::testing::Values(Int2::Right(), Int2::Left(), Int2::Up(),
                                                              Int2::Down())),
                         CaseName);

TEST_F(BoardFixture, TheSurvivorOfAMergeIsTheBlockThatMovedIn) {
    StartRow("1 1 1 .", Int2::Right());
    // Pointers are taken before the swipe because the absorbed block leaves the list. `third`
    // stands nearest the edge and is the one absorbed; it is only compared afterwards, not read.
    Block* second = (*level.Blocks)[1];
    Block* third = (*level.Blocks)[2];
    Swipe(Int2::Right());
    Settle();
    ASSERT_EQ(level.Blocks->size(), 2u);
    EXPECT_EQ(second->Value(), 2);
    EXPECT_EQ(second->PositionInGrid(), Int2(3, 0));
    EXPECT_EQ(std::count(level.Blocks->begin(), level.Blocks->end(), third), 0);
}

TEST_F(BoardFixture, KilledEntitiesLeaveTheSharedLists) {
    // Along a left swipe the first token lies at the right end: the 1s at x = 3 and 2, the key at
    // 1 and the lock at 0. Key and lock are gone by the time the 1s arrive.
    StartRow("1 1 K L", Int2::Left());
    auto* entities = level.Entities.get();
    ASSERT_EQ(entities->size(), 4u);
    Swipe(Int2::Left());  // the 1s merge at the left edge, the key opens the lock on its way
    Settle();
    EXPECT_EQ(level.Blocks->size(), 1u);
    EXPECT_EQ(Row(Int2::Left()), ". . . 2");
    EXPECT_EQ(&manager.Entities(), entities) << "the builder's list object, not a copy";
    for (Entity* e : *entities) EXPECT_NE(Describe(e), "K");
}

// Two blocks in one cell, the one sliding in and the one it absorbs, show one number: the
// absorbed one's label goes from the step that brings the other in until it leaves the board.
class MergingLabels : public BoardFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(MergingLabels, APairInOneCellShowsOneNumberAndEveryLabelComesBack) {
    {
        StartRow(GetParam(), Int2::Right());
        // A copy, since absorbed blocks drop out of the level's list but their labels must still
        // be watched.
        std::vector<Block*> all = *level.Blocks;
        // A block shrunk to almost nothing counts as unseen, whatever its label's alpha.
        auto visible = [](Block* b) {
            return b->IsActiveAndEnabled() && b->GetTransform().LocalScale().x > 0.01f && b->text &&
                   b->text->Alpha() > 0;
        };
        Swipe(Int2::Right());
        // The check comes before Frame, so the state right after the Swipe call is covered too.
        for (int frame = 0; frame < 60; ++frame) {
            for (size_t i = 0; i < all.size(); ++i)
                for (size_t j = i + 1; j < all.size(); ++j)
                    EXPECT_FALSE(visible(all[i]) && visible(all[j]) &&
                                 all[i]->PositionInGrid() == all[j]->PositionInGrid())
                        << "two numbers in cell (" << all[i]->PositionInGrid().x << ") at frame " << frame;
            Frame();
        }
        for (Block* b : all) EXPECT_EQ(b->text->Alpha(), 1.0f) << "a label left hidden";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MergingLabels, ::testing::Values("1 . 1", "1 1 1 .", "2 1 1 .", "1 2 2 ."));

// A gate's number floats above it; whatever stands on the gate would be drawn under it.
TEST_F(BoardFixture, AGateHidesItsNumberOnlyWhileSomethingStandsOnIt) {
    struct Case {
        Int2 swipe;
        bool covered;
    };
    StartRow("1 2 K . G3", Int2::Right());  // two blocks keep the level going
    MathGate* gate = nullptr;
    for (Entity* e : *level.Entities)
        if (auto* g = dynamic_cast<MathGate*>(e)) gate = g;
    ASSERT_NE(gate, nullptr);
    // Onto the gate at the edge, then off it again.
    for (Case c : {Case{Int2::Right(), true}, Case{Int2::Left(), false}}) {
        // Swiping right takes the key from cell 2 onto the gate in cell 4, with the blocks queued
        // behind it. Swiping left brings it back to cell 2 and uncovers the gate, which a key does
        // not use up.
        Swipe(c.swipe);
        Settle();
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(gate->text->Alpha(), c.covered ? 0.0f : 1.0f) << Row(Int2::Right());
    }
}

TEST_F(BoardFixture, MagnetHoldsTheCapturedBlockForTheRestOfTheLevel) {
    StartRow(". 1 M .", Int2::Right());
    Swipe(Int2::Right());
    Settle();
    EXPECT_EQ(Row(Int2::Right()), ". . F1 .");
    Swipe(Int2::Left());
    Settle();
    EXPECT_EQ(Row(Int2::Right()), ". . F1 .");
}

// ---- events ----

class SwipeEvents : public BoardFixture {
protected:
    void Listen() {
        connections.push_back(
            manager.LevelCompleted.Subscribe([this](Color) { log.push_back("LevelCompleted"); }));
        connections.push_back(
            manager.MovementCompleted.Subscribe([this] { log.push_back("MovementCompleted"); }));
        // Also notes whether the handler still counts as swiping when the event comes, which tells
        // the ways a swipe can end apart.
        connections.push_back(manager.ReadyToMove.Subscribe(
            [this] { log.push_back(handler.IsSwiping() ? "ReadyToMove(swiping)" : "ReadyToMove"); }));
    }
    std::vector<std::string> log;
    std::vector<Connection> connections;
};

// The one step is still waited for, but with no movement the judge is not asked, and ReadyToMove
// comes while IsSwiping is still true.
TEST_F(SwipeEvents, ASwipeThatMovesNothingRaisesReadyToMoveOnlyWithoutTheHandler) {
    StartRow(". . 1 2", Int2::Right());
    Listen();
    Swipe(Int2::Right());
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"ReadyToMove(swiping)"}));
    EXPECT_EQ(handler.judged, 0);
    EXPECT_EQ(handler.StepWaits(), 1);
}

TEST_F(SwipeEvents, ABoardWithoutMovableEntitiesIsReadyAtOnce) {
    StartRow("W . M L", Int2::Right());
    Listen();
    Swipe(Int2::Right());
    // With nothing movable the swipe runs to its end inside the call, without a single step wait.
    EXPECT_EQ(log, (std::vector<std::string>{"ReadyToMove(swiping)"})) << "within the call, no frame";
    EXPECT_FALSE(handler.IsSwiping());
    EXPECT_EQ(handler.StepWaits(), 0);
}

TEST_F(SwipeEvents, AMovingSwipeIsJudgedThenReadyComesBeforeOtherListeners) {
    StartRow("1 . 2 .", Int2::Right());
    Listen();
    Swipe(Int2::Right());
    Settle();
    // The handler acts on the finished movement first: it judges, clears IsSwiping and raises
    // ReadyToMove. Only then does MovementCompleted reach the listener added here.
    EXPECT_EQ(log, (std::vector<std::string>{"ReadyToMove", "MovementCompleted"}));
    EXPECT_EQ(handler.judged, 1);
}

TEST_F(SwipeEvents, ACompletingSwipeRaisesLevelCompletedFirstAndEndsTheLevel) {
    StartRow("1 1 . .", Int2::Right());
    Listen();
    Color finished;
    auto c = manager.LevelCompleted.Subscribe([&](Color color) { finished = color; });
    Swipe(Int2::Right());
    Settle();
    // The judge ends the level before ReadyToMove is raised, so LevelCompleted leads. IsSwiping
    // stays set from then on, which is what turns the next swipe away.
    EXPECT_EQ(log, (std::vector<std::string>{"LevelCompleted", "ReadyToMove(swiping)", "MovementCompleted"}));
    EXPECT_EQ(finished, colors.materials[1]) << "the colour of the block of 2 that is left";
    EXPECT_TRUE(handler.IsSwiping()) << "a finished level takes no swipes";
    log.clear();
    Swipe(Int2::Left());
    Frame();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Row(Int2::Right()), ". . . 2");
}

// A rewarded skip ends the level while a swipe is still sliding: the end holds, the finished
// board is neither judged nor reported, and takes no swipe until the next level starts.
TEST_F(SwipeEvents, ALevelEndedDuringASwipeStaysEnded) {
    config.timePerCell = 0.1f;
    StartRow("1 . . 1", Int2::Right());
    Listen();
    Swipe(Int2::Right());
    // A step lasts 0.1 s here, so the level ends halfway through the first one. The slide still
    // plays out: three steps to reach the other 1 and a fourth to merge, about 0.4 s of the full
    // second of frames below.
    Frame(0.05);
    manager.EndLevel(Color::White());
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"LevelCompleted"})) << "once, and no event of the swipe";
    EXPECT_EQ(handler.judged, 0);
    EXPECT_TRUE(handler.IsSwiping());
    EXPECT_EQ(Row(Int2::Right()), ". . . 2");
    log.clear();
    Swipe(Int2::Left());
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Row(Int2::Right()), ". . . 2");

    manager.StartLevel(level, handler);
    Swipe(Int2::Left());
    Settle();
    EXPECT_EQ(Row(Int2::Right()), "2 . . .") << "the next level takes swipes again";
}

TEST_F(SwipeEvents, ASwipeDuringASwipeIsDroppedForGood) {
    StartRow("1 . . 2", Int2::Right());
    Listen();
    Swipe(Int2::Right());
    Swipe(Int2::Left());
    Settle();
    // Extra frames give a swipe kept for later the chance to start; the row shows that none did.
    Frame();
    Frame();
    EXPECT_EQ(Row(Int2::Right()), ". . 1 2");
    EXPECT_EQ(log, (std::vector<std::string>{"ReadyToMove", "MovementCompleted"}));
}

TEST_F(SwipeEvents, FrozenEntitiesTakeTheFirstStepAndCountAsMovement) {
    // The 2 at the edge cannot move, but the frozen 1 takes the step: a movement.
    StartRow(". F1 . 2", Int2::Right());
    Listen();
    Swipe(Int2::Right());
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"ReadyToMove", "MovementCompleted"}));
    EXPECT_EQ(handler.StepWaits(), 1);
}

TEST_F(SwipeEvents, AFrozenEntityStoppedByWhatStandsAheadMakesNoMovement) {
    // The frozen 1 faces the wall and the 2 is at the edge, so the first step moves nothing and
    // the swipe ends as one without movement.
    StartRow(". F1 W 2", Int2::Right());
    Listen();
    Swipe(Int2::Right());
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"ReadyToMove(swiping)"}));
}

TEST_F(SwipeEvents, AnErrorInsideASwipeClearsIsSwipingAndReachesTheUnobservedHandler) {
    StartRow("1 . 3 .", Int2::Right());
    Listen();
    std::vector<std::string> errors;
    // The handler receives only an exception pointer, so it is thrown again to read the message.
    UnobservedErrors::SetHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            errors.push_back(x.what());
        }
    });
    handler.throwOnJudge = true;
    Swipe(Int2::Right());
    Settle();
    EXPECT_EQ(errors, (std::vector<std::string>{"the judge failed"}));
    EXPECT_TRUE(log.empty()) << "neither MovementCompleted nor ReadyToMove";
    EXPECT_FALSE(handler.IsSwiping());

    // The next swipe must run as usual, which shows that the failed one left neither the flag nor
    // the board in a broken state.
    handler.throwOnJudge = false;
    Swipe(Int2::Left());
    Settle();
    EXPECT_EQ(Row(Int2::Right()), "1 3 . .");
    EXPECT_EQ(log, (std::vector<std::string>{"ReadyToMove", "MovementCompleted"}));
}

/// An entity whose answer fails, to break a swipe in the middle of a step.
class FailingEntity final : public Entity {
public:
    // Lets the block in, so that the failure comes only once both stand in one cell.
    CollisionStrategy OnBlocking(Entity*) override { return CollisionStrategy::None; }
    PenetrationStrategy OnPenetrated(Entity*) override { throw std::runtime_error("no answer"); }
};

// The block reaches cell 1 in the first step and the failing entity's cell 2 in the second. The
// answer is asked for in the third, which throws, so cell 2 is what remains. The board is set up
// by hand because the row notation has no token for this entity.
TEST_F(SwipeEvents, AnEntityFailingMidSwipeLeavesTheLastStepsBoard) {
    MakeGrid({4, 1});
    MakeBlock(1, {0, 0});
    auto& failing = scene.CreateObject("Failing").AddComponent<FailingEntity>();
    Place(failing, {2, 0});
    manager.StartLevel(level, handler);
    Listen();
    int errors = 0;
    UnobservedErrors::SetHandler([&](std::exception_ptr) { ++errors; });
    Swipe(Int2::Right());
    Settle();
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(handler.IsSwiping());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ((*level.Blocks)[0]->PositionInGrid(), Int2(2, 0)) << "the cell of the last completed step";
}

TEST_F(SwipeEvents, SwipesBeforeTheFirstLevelAndNonDirectionsAreIgnored) {
    Listen();
    Swipe(Int2::Right());  // no handler yet
    StartRow("1 . . .", Int2::Right());
    Swipe(Int2{0, 0});
    // A direction has to be a unit step; a longer vector along an axis is ignored, not shortened.
    Swipe(Int2{2, 0});
    Frame();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(handler.IsSwiping());
}

// ---- step time ----

/// Notes the step time it is given.
class StepProbe final : public Entity {
public:
    std::vector<float> times;
    void Step(Vec3, float moveTime) override { times.push_back(moveTime); }
    CollisionStrategy OnBlocking(Entity*) override { return CollisionStrategy::Stop; }
    PenetrationStrategy OnPenetrated(Entity*) override { return PenetrationStrategy::None; }
};

// The expected time is the smaller of timePerCell, 0.1, and maxMoveTime shared among the cells
// along the swipe. Four cells give 0.3 / 4 = 0.075; two give 0.15, so 0.1 holds; with three both
// are 0.1.
struct StepTimeCase {
    Int2 size;
    Int2 direction;
    float expected;
};

class StepTime : public BoardFixture, public ::testing::WithParamInterface<StepTimeCase> {};

TEST_P(StepTime, CrossingTheBoardNeverTakesLongerThanTheMaximum) {
    config.timePerCell = 0.1f;
    config.maxMoveTime = 0.3f;
    StepTimeCase c = GetParam();
    MakeGrid(c.size);
    auto& probe = scene.CreateObject("Probe").AddComponent<StepProbe>();
    Entity::TemplateData movable;
    movable.isMovable = true;
    probe.ApplyTemplate(movable);
    Place(probe, {0, 0});
    manager.StartLevel(level, handler);
    bool ready = false;
    auto connection = manager.ReadyToMove.Subscribe([&] { ready = true; });
    Swipe(c.direction);
    double start = Time::Elapsed();
    // Waits for the event instead of calling Settle: with no blocks on the board the judge ends
    // the level, and IsSwiping would stay true.
    for (int i = 0; i < 1000 && !ready; ++i) Frame(0.005);
    ASSERT_FALSE(probe.times.empty());
    EXPECT_FLOAT_EQ(probe.times[0], c.expected);
    double perStep = (Time::Elapsed() - start) / double(handler.StepWaits());
    // The tolerance is a little more than one 0.005 s frame, since a wait can only end on a frame.
    EXPECT_NEAR(perStep, c.expected, 0.006) << "each step waits its time";
}

INSTANTIATE_TEST_SUITE_P(Boards, StepTime,
                         ::testing::Values(StepTimeCase{{4, 1}, Int2::Right(), 0.075f},
                                           StepTimeCase{{1, 2}, Int2::Up(), 0.1f},
                                           StepTimeCase{{3, 1}, Int2::Right(), 0.1f}));

TEST_F(BoardFixture, StepsWaitScaledTime) {
    config.timePerCell = 0.1f;
    config.maxMoveTime = 10;
    StartRow("1 . . .", Int2::Right());
    Time::SetTimeScale(0);
    Swipe(Int2::Right());
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(handler.IsSwiping()) << "a stopped clock holds the swipe";
    // The clock must run again before Settle, or the frames there would pass without advancing the
    // step.
    Time::SetTimeScale(1);
    Settle();
    EXPECT_EQ(Row(Int2::Right()), ". . . 1");
}

// ---- manager ----

TEST_F(BoardFixture, ShowEntitiesCompletesAfterTheHideDuration) {
    StartRow("1 2 . .", Int2::Right());
    // One show time lies below the hide duration of 0.3 s and one far above it. The task takes 0.3
    // s both times, so a caller that awaits it may go on while a long show is still playing.
    for (float show : {0.1f, 2.0f}) {
        config.showDuration = show;
        double start = Time::Elapsed();
        Task<> task = manager.ShowEntities();
        while (!task.IsCompleted()) Frame(0.01);
        EXPECT_NEAR(Time::Elapsed() - start, config.hideDuration, 0.015) << show;
    }
}

TEST_F(BoardFixture, GameModeChangesReachTheBlocksOnTheBoardAtOnce) {
    StartRow("1 3 10 .", Int2::Right());
    settings.SetGameMode(GameMode::Like2048);
    std::vector<std::string> labels;
    // The labels are read without a frame in between, so the change has to reach the blocks within
    // the SetGameMode call.
    for (Block* b : *level.Blocks) labels.push_back(b->ValueText());
    EXPECT_EQ(labels, (std::vector<std::string>{"2", "8", "1024"}));
}

TEST_F(BoardFixture, TrailsShowOneSwipeAndGoOffWithTheLevel) {
    StartRow("1 . . 2", Int2::Right());
    Block* first = (*level.Blocks)[0];
    Swipe(Int2::Right());
    // The trail is already on when the Swipe call returns, before any frame. The blocks 1 and 2
    // cannot merge, so the level ends only through the EndLevel call below.
    EXPECT_TRUE(first->trail->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(first->trail->GetTime(), config.trailTime);
    Settle();
    manager.EndLevel(Color::White());
    EXPECT_FALSE(first->trail->GetGameObject().ActiveSelf());
}

}  // namespace
}  // namespace cascade::test
