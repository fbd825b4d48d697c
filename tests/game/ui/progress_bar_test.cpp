/*
 * Drives the progress bar through its whole life: building the path, stepping, scrolling, storing
 * and restarting. A typical test starts a bar in a UiWorld, announces a special level with
 * SetTarget, advances with Step and then compares points, segments, badge and stored keys. Segment
 * k joins points k and k + 1, so there is one more point than segments. The world's store is the
 * only link between runs, so a restart is played by giving its contents to a second world before
 * that world starts.
 */
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/text.h"
#include "game/levels/level.h"
#include "game/levels/stored_state.h"
#include "game/ui/progress_bar.h"
#include "game/ui/progress_bar_node.h"
#include "game/ui/progress_bar_special_icon.h"
#include "tests/game/ui/ui_world.h"

namespace cascade {
namespace {

using testing::MakeLevel;
using testing::UiWorld;

// Which values these are does not matter. They are set before the bar works and compared
// afterwards, so a draw from the global generator would show.
constexpr RandomState kSomeGlobalState{11, 22, 33, 44};

class ProgressBarTest : public ::testing::Test {
protected:
    ProgressBar& StartBar(UiWorld& w) {
        w.Start();
        // The cast is to a reference, so a factory that returned another type would throw here and
        // no test would go on with a null bar.
        return dynamic_cast<ProgressBar&>(w.factory->GetProgressBar());
    }
    /// Next() and time for its tweens (a scroll, then the marker's move).
    void Step(UiWorld& w, ProgressBar& bar) {
        bar.Next();
        w.loop.RunFor(0.5);
    }
    // Empty when the stored text does not read as a state, so callers assert on it before looking
    // inside.
    static std::optional<ProgressBar::ProgressBarState> Stored(const UiWorld& w) {
        return ProgressBar::ParseState(w.store.GetString(ProgressBar::ProgressBarStateKey));
    }
    // This is the world position, which can be compared with the screen width. Checks against
    // PointToCoord read the local position instead.
    static float MarkerX(ProgressBar& bar) { return bar.player->GetRectTransform().Position().x; }
    static float StripX(ProgressBar& bar) { return bar.mazeParent->Position().x; }
    /// Every horizontal step spans one or two columns in its row, every vertical step keeps its
    /// column and moves to another row, rows stay in 0 … 2, and the two kinds alternate.
    static void ExpectPathRules(const std::vector<ProgressBar::Point>& points, size_t from, size_t to) {
        for (size_t i = from; i + 1 < to; ++i) {
            Int2 a = points[i].Position, b = points[i + 1].Position;
            SCOPED_TRACE("step " + std::to_string(i));
            ASSERT_GE(b.y, 0);
            ASSERT_LE(b.y, 2);
            // Equal rows count as horizontal, so the other branch needs to check only the column.
            // A step that does not move at all lands in the horizontal branch and fails there with
            // a span of 0.
            bool horizontal = a.y == b.y;
            if (horizontal) {
                EXPECT_TRUE(b.x - a.x == 1 || b.x - a.x == 2) << b.x - a.x;
            } else {
                EXPECT_EQ(a.x, b.x);
            }
            // The last step of the range has no successor to compare with. With three points, from
            // 0 and to 3, step 0 is compared with step 1, and step 1 is left alone.
            if (i + 2 < to) {
                bool nextHorizontal = points[i + 1].Position.y == points[i + 2].Position.y;
                EXPECT_NE(horizontal, nextHorizontal);
            }
        }
    }

    // Serves the tests that care about the distance given to SetTarget and not about which special
    // level it is.
    LevelPtr magnet = MakeLevel("S101", 101, LevelType::Magnet);
};

TEST(ProgressBarState, TheStoredFormIsCompactWithTheGeneratorStateFirstAndTheColumnBeforeTheRow) {
    // The negative word and the largest signed 32-bit value have to survive the round trip. The
    // text is compared exactly, so a change in field order or spacing fails as well.
    ProgressBar::ProgressBarState state{{1, -2, 3, 2147483647}, {7, 2}};
    std::string text = ProgressBar::StateText(state);
    EXPECT_EQ(text,
              "{\"GeneratorState\":{\"s0\":1,\"s1\":-2,\"s2\":3,\"s3\":2147483647},"
              "\"CurrentPosition\":{\"x\":7,\"y\":2}}");
    auto back = ProgressBar::ParseState(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GeneratorState, state.GeneratorState);
    EXPECT_EQ(back->CurrentPosition, state.CurrentPosition);
}

TEST(ProgressBarState, TextsThatAreNotAStateOfTheBarDoNotRead) {
    // In order: empty text, broken JSON, an array, a missing generator word, a missing position,
    // row 3 outside 0 … 2, a column given as a string, a generator state of four zeros, and a word
    // of 4294967296, which does not fit in 32 bits.
    const char* texts[] = {
        "",
        "{broken",
        "[]",
        "{\"GeneratorState\":{\"s0\":1,\"s1\":2,\"s2\":3},\"CurrentPosition\":{\"x\":1,\"y\":1}}",
        "{\"GeneratorState\":{\"s0\":1,\"s1\":2,\"s2\":3,\"s3\":4}}",
        "{\"GeneratorState\":{\"s0\":1,\"s1\":2,\"s2\":3,\"s3\":4},\"CurrentPosition\":{\"x\":1,\"y\":3}}",
        "{\"GeneratorState\":{\"s0\":1,\"s1\":2,\"s2\":3,\"s3\":4},\"CurrentPosition\":{\"x\":\"1\",\"y\":1}"
        "}",
        "{\"GeneratorState\":{\"s0\":0,\"s1\":0,\"s2\":0,\"s3\":0},\"CurrentPosition\":{\"x\":1,\"y\":1}}",
        "{\"GeneratorState\":{\"s0\":1,\"s1\":2,\"s2\":3,\"s3\":4294967296},\"CurrentPosition\":{\"x\":1,"
        "\"y\":1}}",
    };
    for (const char* text : texts) {
        // A new string for each text, so a message left from an earlier one cannot satisfy the
        // check below.
        std::string problem;
        EXPECT_FALSE(ProgressBar::ParseState(text, &problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
}

TEST_F(ProgressBarTest, AFirstRunStartsAtColumnZeroRowOneAndLeadsTheMarkerToTheBadge) {
    UiWorld w;
    ProgressBar& bar = StartBar(w);
    // Starting stores the seed but no bar state. The state is first written by a step.
    EXPECT_EQ(w.store.GetString(ProgressBar::MazeSeed), ProgressBar::DefaultSeed);
    EXPECT_FALSE(w.store.HasKey(ProgressBar::ProgressBarStateKey));
    ASSERT_EQ(bar.Points().size(), 1u);
    EXPECT_EQ(bar.Points()[0].Position, Int2(0, 1));
    EXPECT_TRUE(bar.Nodes().empty());
    EXPECT_NEAR(MarkerX(bar), float(Screen::Width()) * 0.25f, 0.01f);

    bar.SetTarget(*magnet, 3);
    const auto& nodes = bar.Nodes();
    ASSERT_GE(nodes.size(), 4u);
    EXPECT_EQ(bar.Points().size(), nodes.size() + 1);
    float width = float(Screen::Width());
    EXPECT_GE(nodes.back()->GetRectTransform().Position().x, width);
    // The path goes on until a segment reaches the right edge, so the one before the last lies
    // short of it. That is checked only beyond four segments, the minimum required above, because
    // a path of just four may have crossed the edge earlier.
    if (nodes.size() > 4) {
        EXPECT_LT(nodes[nodes.size() - 2]->GetRectTransform().Position().x, width);
    }
    ProgressBarSpecialIcon& badge = *bar.icon;
    EXPECT_EQ(badge.GetTransform().LocalPosition(), bar.PointToCoord(3));
    w.loop.RunFor(0.6);
    EXPECT_EQ(badge.GetTransform().LocalScale().x, 1.0f);  // popped in
    EXPECT_EQ(badge.holder->GetColor(), badge.defaultColor);

    for (int i = 1; i <= 3; ++i) {
        Step(w, bar);
        EXPECT_EQ(bar.player->GetTransform().LocalPosition(), bar.PointToCoord(bar.TargetNode()));
        // Compares two truths: the holder has the bar's colour exactly when i is 3. After steps 1
        // and 2 both sides are false, and on the third the marker reaches the badge and both are
        // true.
        EXPECT_EQ(badge.holder->GetColor() == bar.BarColor(), i == 3) << "after step " << i;
    }
    EXPECT_EQ(bar.player->GetTransform().LocalPosition(), badge.GetTransform().LocalPosition());
    // No special level has been played in this world, so the bar takes the first block colour.
    EXPECT_EQ(bar.player->GetColor(), w.settings->BlockColors()->Materials()[0]);
}

TEST_F(ProgressBarTest, ThePathStepsAndTheSegmentsFollowTheMazeRules) {
    UiWorld w;
    ProgressBar& bar = StartBar(w);
    // A far target makes SetTarget build a long path in one call, at least 120 steps and so 121
    // points, without moving the marker.
    bar.SetTarget(*magnet, 120);
    const auto& points = bar.Points();
    ASSERT_GE(points.size(), 121u);
    ExpectPathRules(points, 0, points.size());
    EXPECT_EQ(points[0].Position.y, points[1].Position.y);  // the path begins with a horizontal step
    for (size_t k = 0; k < bar.Nodes().size(); ++k) {
        RectTransform& rect = bar.Nodes()[k]->GetRectTransform();
        Int2 a = points[k].Position, b = points[k + 1].Position;
        // The path never goes back a column, so a.x is already the smaller one, but a vertical
        // step may go down and needs min and max. From (2, 2) to (2, 0) the rectangle runs from
        // row 0 to row 2 in column 2.
        EXPECT_EQ(rect.OffsetMin(), Vec2(float(a.x) * bar.ppu, float(std::min(a.y, b.y)) * bar.ppu));
        EXPECT_EQ(rect.OffsetMax(), Vec2(float(b.x) * bar.ppu, float(std::max(a.y, b.y)) * bar.ppu));
        if (a.y != b.y) {
            Image& fill = *bar.Nodes()[k]->image;
            EXPECT_EQ(fill.GetFillMethod(), Image::FillMethod::Vertical);
            // The fill starts at the end the marker comes from: at the bottom when the row grows,
            // at the top when it falls.
            EXPECT_EQ(fill.FillOrigin(),
                      int(a.y < b.y ? Image::OriginVertical::Bottom : Image::OriginVertical::Top));
        }
    }
}

TEST_F(ProgressBarTest, TheBarDrawsFromItsOwnStateAndLeavesTheGlobalGeneratorAlone) {
    UiWorld w;
    ProgressBar& bar = StartBar(w);
    // Set after the bar has started, so this test covers SetTarget and Next. The restart test
    // below does the same for starting.
    Random::SetState(kSomeGlobalState);
    bar.SetTarget(*magnet, 4);
    bar.Next();
    EXPECT_EQ(Random::State(), kSomeGlobalState);
    // The generator rests at the state kept with the last point, which is where lengthening the
    // path has to resume.
    EXPECT_EQ(bar.GeneratorState(), bar.Points().back().State);
}

TEST_F(ProgressBarTest, EachStepStoresTheMarkersPointWithTheStateOfThePointBeforeIt) {
    UiWorld w;
    ProgressBar& bar = StartBar(w);
    bar.SetTarget(*magnet, 5);
    for (int i = 0; i < 4; ++i) {
        Step(w, bar);
        auto stored = Stored(w);
        ASSERT_TRUE(stored);
        // After the first step t is 1, so the stored text pairs the position of point 1 with the
        // state of point 0.
        size_t t = size_t(bar.TargetNode());
        EXPECT_EQ(stored->CurrentPosition, bar.Points()[t].Position);
        EXPECT_EQ(stored->GeneratorState, bar.Points()[t - 1].State);
        // Neighbouring points must differ in state, or the check above could not tell which of the
        // two was stored.
        EXPECT_NE(stored->GeneratorState, bar.Points()[t].State);
    }
    EXPECT_EQ(w.store.GetString(ProgressBar::MazeSeed), ProgressBar::DefaultSeed);
}

TEST_F(ProgressBarTest, ARestartContinuesFromTheStoredPointBehindSixteenFilledSegments) {
    float firstRunStrip = 0;
    ProgressBar::ProgressBarState stored;
    std::vector<Int2> firstPath;
    {
        UiWorld first;
        ProgressBar& bar = StartBar(first);
        // Read before any step, as the strip position of a bar that starts at column 0. The shift
        // after the restart is measured from it.
        firstRunStrip = StripX(bar);
        bar.SetTarget(*magnet, 5);
        for (int i = 0; i < 5; ++i) Step(first, bar);
        stored = *Stored(first);
    }
    UiWorld w;
    // Both keys have to be in the store before StartBar, because the bar reads them while it
    // starts.
    w.store.SetString(ProgressBar::MazeSeed, ProgressBar::DefaultSeed);
    w.store.SetString(ProgressBar::ProgressBarStateKey, ProgressBar::StateText(stored));
    Random::SetState(kSomeGlobalState);
    ProgressBar& bar = StartBar(w);
    EXPECT_EQ(Random::State(), kSomeGlobalState);

    // Sixteen segments need seventeen points. The marker stands on the last, index 16, with
    // nothing built ahead of it until SetTarget is called.
    ASSERT_EQ(bar.Points().size(), 17u);
    ASSERT_EQ(bar.Nodes().size(), 16u);
    EXPECT_EQ(bar.TargetNode(), 16);
    EXPECT_EQ(bar.Points()[16].Position, stored.CurrentPosition);
    EXPECT_EQ(bar.GeneratorState(), stored.GeneratorState);
    EXPECT_EQ(bar.player->GetTransform().LocalPosition(), bar.PointToCoord(stored.CurrentPosition));
    // The restored strip is moved left by the stored column, so a marker in column 7 would shift
    // it by 7 * ppu and still stand where a first run's marker stands.
    EXPECT_NEAR(firstRunStrip - StripX(bar), float(stored.CurrentPosition.x) * bar.ppu, 0.01f);
    ExpectPathRules(bar.Points(), 0, 17);
    EXPECT_EQ(bar.Points()[14].Position.y, bar.Points()[15].Position.y);  // horizontal into the row…
    EXPECT_EQ(bar.Points()[15].Position.x, bar.Points()[16].Position.x);  // …then up or down to the marker
    // The segments behind the marker have to look already travelled: fully filled, with the
    // graphic of the mask hidden.
    for (ProgressBarNode* node : bar.Nodes()) {
        EXPECT_TRUE(node->image->Enabled());
        EXPECT_EQ(node->image->FillAmount(), 1.0f);
        EXPECT_FALSE(node->mask->ShowMaskGraphic());
    }
    for (int j = 0; j < 16; ++j) EXPECT_EQ(bar.Points()[size_t(j)].State, bar.Points()[0].State);

    // Forward, the path begins with a horizontal step.
    bar.SetTarget(*magnet, 2);
    EXPECT_EQ(bar.Points()[17].Position.y, stored.CurrentPosition.y);
    // Starting at 15 takes in the join. The vertical step from 15 to 16 was rebuilt by the restart
    // and the horizontal one from 16 to 17 is new, and they must alternate like any other pair.
    ExpectPathRules(bar.Points(), 15, bar.Points().size());
}

// The bar as the game loop drives it: announced at the start, a step per level won, announced
// again after each special level.
struct BarPicture {
    Int2 marker;
    std::vector<Int2> ahead;  // the path from the marker on
    // Distance from the marker to the badge's point. Plain indices could not be compared, since a
    // restarted bar numbers its points afresh.
    int32_t stepsToBadge;
    Vec3 badge;
};

BarPicture Picture(const ProgressBar& bar) {
    // Segment k ends at point k + 1, so the badge's point is the special node's index plus one.
    // With index 2 and the marker on point 0 that leaves 3 steps.
    BarPicture picture{bar.Points()[size_t(bar.TargetNode())].Position, {},
                       bar.SpecialNodeIndex() + 1 - bar.TargetNode(), bar.icon->GetTransform().LocalPosition()};
    for (size_t i = size_t(bar.TargetNode()); i < bar.Points().size(); ++i)
        picture.ahead.push_back(bar.Points()[i].Position);
    return picture;
}

TEST_F(ProgressBarTest, ARestartShowsThePathAheadAndTheBadgeAsTheyWere) {
    // Plays one session: loads the store into a new world, wins the given number of levels and
    // copies the store back before the world is destroyed. With 0 levels it is a bare restart.
    auto play = [this](MemoryStore& store, int levels) {
        UiWorld w;
        w.store = store;
        ProgressBar& bar = StartBar(w);
        LevelProvider& provider = *w.provider;
        bar.SetTarget(*provider.NextSpecialLevel(), provider.LevelsTillNextSpecial());
        for (int i = 0; i < levels; ++i) {
            // Read before MoveNext changes the provider. Zero means the level being won is the
            // special one, so the next special level is announced after its step.
            int32_t till = provider.LevelsTillNextSpecial();
            provider.MoveNext();
            Step(w, bar);
            if (till == 0) bar.SetTarget(*provider.NextSpecialLevel(), provider.LevelsTillNextSpecial());
        }
        store = w.store;
        return Picture(bar);
    };
    // Runs of levels between restarts: the marker arriving by either kind of step, on the badge,
    // past a special level, past the line where the strip scrolls, and restarted again and again.
    const std::vector<std::vector<int>> cases = {{1}, {2}, {3}, {4}, {7}, {2, 3}, {1, 1, 1, 1, 1}, {26}, {13, 14}};
    for (const std::vector<int>& runs : cases) {
        int total = 0;
        MemoryStore restarted;
        for (int levels : runs) {
            play(restarted, levels);
            total += levels;
        }
        // The restart under test. For {13, 14} the store has been through sessions of 13 and 14
        // levels, while the bar it is compared with plays all 27 in one session.
        BarPicture after = play(restarted, 0);
        SCOPED_TRACE("restarted after " + ::testing::PrintToString(runs) + " levels");
        MemoryStore once;
        BarPicture continuous = play(once, total);
        EXPECT_EQ(after.marker, continuous.marker);
        EXPECT_EQ(after.stepsToBadge, continuous.stepsToBadge);
        EXPECT_EQ(after.badge, continuous.badge);
        // The two paths may be built to different lengths, so only the shared beginning is
        // compared. At least six points are required, or a very short path would prove little.
        size_t common = std::min(after.ahead.size(), continuous.ahead.size());
        ASSERT_GE(common, 6u);
        EXPECT_EQ(std::vector<Int2>(after.ahead.begin(), after.ahead.begin() + std::ptrdiff_t(common)),
                  std::vector<Int2>(continuous.ahead.begin(), continuous.ahead.begin() + std::ptrdiff_t(common)));
    }
}

TEST_F(ProgressBarTest, ANextStepThatDoesNotReadOrIsOfAnotherPointLeavesThePathToTheStoredState) {
    const std::string state = ProgressBar::StateText({{5, 6, 7, 8}, {9, 0}});
    // Starts a bar from the fixed state, with or without a stored next step, and returns the
    // positions on its path. It also checks that the bar leaves the next step's text as it was.
    auto path = [this, &state](const char* nextStep) {
        UiWorld w;
        w.store.SetString(ProgressBar::ProgressBarStateKey, state);
        if (nextStep) w.store.SetString(ProgressBar::NextStepKey, nextStep);
        ProgressBar& bar = StartBar(w);
        bar.SetTarget(*magnet, 3);
        std::vector<Int2> points;
        for (const auto& p : bar.Points()) points.push_back(p.Position);
        if (nextStep) {
            EXPECT_EQ(w.store.GetString(ProgressBar::NextStepKey), nextStep);
        }
        return points;
    };
    const std::vector<Int2> fromTheState = path(nullptr);
    struct Case {
        const char* text;
        int warnings;
    };
    // The first four do not read: broken JSON, a number where a boolean belongs, a field too many
    // and a missing position. The last reads well but names column 8 while the marker is in column
    // 9, so it is ignored without a warning.
    const Case cases[] = {
        {"{broken", 1},
        {R"({"CurrentPosition":{"x":9,"y":0},"Vertical":1})", 1},
        {R"({"CurrentPosition":{"x":9,"y":0},"Vertical":true,"Row":2})", 1},
        {R"({"Vertical":true})", 1},
        {R"({"CurrentPosition":{"x":8,"y":0},"Vertical":true})", 0},  // stored with another point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log(LogLevel::Warning);
        EXPECT_EQ(path(c.text), fromTheState);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        // Together with the line above this shows that the only warnings are those naming the next
        // step's key.
        EXPECT_EQ(log.Count(LogLevel::Warning, "ProgressBar_NextStep"), c.warnings);
    }
    // The counter-check: a readable step for the marker's own point does change the path, so the
    // equal paths above are not equal merely because the key is never used.
    EXPECT_NE(path(R"({"CurrentPosition":{"x":9,"y":0},"Vertical":true})"), fromTheState);
}

TEST_F(ProgressBarTest, TheSameStoredKeysAndCallsGiveTheSamePath) {
    // Everything is built anew in each run, so the two results can agree only if the path depends
    // on the stored keys and the calls. The second SetTarget comes after three steps, so
    // lengthening a path already in use is covered too.
    auto run = [this] {
        UiWorld w;
        w.store.SetString(ProgressBar::ProgressBarStateKey, ProgressBar::StateText({{5, 6, 7, 8}, {9, 0}}));
        ProgressBar& bar = StartBar(w);
        bar.SetTarget(*magnet, 3);
        for (int i = 0; i < 3; ++i) Step(w, bar);
        bar.SetTarget(*magnet, 4);
        std::vector<Int2> path;
        for (const auto& p : bar.Points()) path.push_back(p.Position);
        return std::make_pair(path, w.store.GetString(ProgressBar::ProgressBarStateKey));
    };
    EXPECT_EQ(run(), run());
}

TEST_F(ProgressBarTest, ATargetOfZeroPutsTheBadgeOnTheMarkerInTheBarsColourAtOnce) {
    UiWorld w;
    ProgressBar& bar = StartBar(w);
    // The bar's colour follows the number of special levels played, so 2 picks the third block
    // colour. It is set before SetTarget.
    w.provider->SetSpecialLevelsPlayed(2);
    bar.SetTarget(*magnet, 0);
    ProgressBarSpecialIcon& badge = *bar.icon;
    // No frame has run since SetTarget, so the position and the colours below come from the call
    // itself and not from a tween.
    EXPECT_EQ(badge.GetTransform().LocalPosition(), bar.player->GetTransform().LocalPosition());
    EXPECT_EQ(bar.BarColor(), w.settings->BlockColors()->Materials()[2]);
    EXPECT_EQ(badge.holder->GetColor(), bar.BarColor());
    EXPECT_EQ(badge.bossIcon->GetColor(), bar.BarColor());
    EXPECT_EQ(bar.player->GetColor(), bar.BarColor());
}

TEST_F(ProgressBarTest, TheBadgeShowsEachSpecialTypesSymbolAndTheBossWithItsValue) {
    UiWorld w;
    ProgressBar& bar = StartBar(w);
    ProgressBarSpecialIcon& badge = *bar.icon;
    const ProgressBarSpecialIcon::Icons& icons = badge.icons;
    struct Case {
        LevelType type;
        std::shared_ptr<const Sprite> sprite;
    };
    // Default and Boss have no symbol here. The boss is drawn with its own icon, holder and
    // number, as checked further down.
    const Case cases[] = {{LevelType::Magnet, icons.magnetIcon},
                          {LevelType::MovingWall, icons.movingWallIcon},
                          {LevelType::Lock, icons.lockIcon},
                          {LevelType::MathGate, icons.mathGateIcon},
                          {LevelType::Super, icons.superIcon},
                          {LevelType::Default, nullptr},
                          {LevelType::Boss, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LevelTypeName(c.type)));
        EXPECT_EQ(icons.GetSprite(c.type), c.sprite);
        if (c.type != LevelType::Boss && c.type != LevelType::Default) {
            EXPECT_NE(c.sprite, nullptr);  // the template draws every special type's symbol
        }
    }

    // An ordinary special level comes first, so the boss after it has to swap the visible icon,
    // enlarge the holder and fill in the text on a badge already in use.
    bar.SetTarget(*MakeLevel("Super", 7, LevelType::Super), 2);
    EXPECT_EQ(badge.icon->GetSprite(), icons.superIcon);
    EXPECT_TRUE(badge.icon->GetGameObject().ActiveSelf());
    EXPECT_FALSE(badge.bossIcon->GetGameObject().ActiveSelf());
    EXPECT_EQ(badge.holder->GetTransform().LocalScale().x, 1.0f);
    EXPECT_EQ(badge.text->GetText(), "");

    LevelPtr boss = MakeLevel("Boss", 8, LevelType::Boss);  // the boss holds a target of 4
    bar.SetTarget(*boss, 2);
    EXPECT_EQ(badge.holder->GetTransform().LocalScale().x, 1.25f);
    EXPECT_EQ(badge.holder->GetSprite(), badge.bossHolder);
    EXPECT_TRUE(badge.bossIcon->GetGameObject().ActiveSelf());
    EXPECT_FALSE(badge.icon->GetGameObject().ActiveSelf());
    EXPECT_EQ(badge.text->GetText(), "4");
    // The boss's number comes from its last entity. With that entity removed there is no target to
    // show, and the badge falls back to 0.
    boss->entities.pop_back();
    bar.SetTarget(*boss, 2);
    EXPECT_EQ(badge.text->GetText(), "0");
}

TEST_F(ProgressBarTest, TheBossBadgeShowsTheTargetAsTheBlocksOfTheGameModeShowIt) {
    UiWorld w;
    ProgressBar& bar = StartBar(w);
    ProgressBarSpecialIcon& badge = *bar.icon;
    struct Case {
        GameMode mode;
        int32_t target;
        const char* text;
    };
    // In the 2048 mode the stored target is an exponent: 5 is shown as 2^5 = 32 and 11 as 2^11 =
    // 2048. In the default mode the number is shown as it is.
    const Case cases[] = {{GameMode::Default, 5, "5"},
                          {GameMode::Like2048, 5, "32"},
                          {GameMode::Like2048, 11, "2048"},
                          {GameMode::Default, 11, "11"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        w.settings->SetGameMode(c.mode);
        LevelPtr boss = MakeLevel("Boss", 8, LevelType::Boss);
        boss->entities.back().extraValue = c.target;
        bar.SetTarget(*boss, 2);
        EXPECT_EQ(badge.text->GetText(), c.text);
    }
}

TEST_F(ProgressBarTest, TheStripScrollsByEachStepOnlyOnceTheMarkerIsPastNineTwentiethsOfTheScreen) {
    UiWorld w;
    ProgressBar& bar = StartBar(w);
    bar.SetTarget(*magnet, 60);
    // On a screen 1366 wide the line is at about 615, while the marker starts at a quarter of the
    // width, about 342, so the first steps do not scroll.
    float line = float(Screen::Width()) * 0.45f;
    bool scrolled = false, verticalPastLine = false;
    for (int i = 0; i < 50; ++i) {
        // Both are read before the step because the decision to scroll depends on where the marker
        // stands, not on where it is going.
        float marker = MarkerX(bar), strip = StripX(bar);
        Int2 from = bar.Points()[size_t(bar.TargetNode())].Position;
        // The target of 60 lies beyond the 50 steps taken, so there is a next point to read. The
        // index is fetched anew on each pass because dropping old segments renumbers the points.
        Int2 to = bar.Points()[size_t(bar.TargetNode()) + 1].Position;
        Step(w, bar);
        // Past the line the strip moves by the columns the step spans: 2 * ppu for a step of two
        // columns, and nothing for a vertical one.
        float expected = marker > line ? float(to.x - from.x) * bar.ppu : 0.0f;
        EXPECT_NEAR(strip - StripX(bar), expected, 0.01f) << "step " << i;
        scrolled |= marker > line;
        verticalPastLine |= marker > line && from.x == to.x;
        ASSERT_EQ(bar.Points().size(), bar.Nodes().size() + 1);
        EXPECT_EQ(bar.player->GetTransform().LocalPosition(), bar.PointToCoord(bar.TargetNode()));
    }
    // Without these two checks the loop could pass although the marker never crossed the line, or
    // never took a vertical step beyond it.
    EXPECT_TRUE(scrolled);
    EXPECT_TRUE(verticalPastLine);
    // Segments that left the screen went: only about a screen's worth is kept.
    EXPECT_LT(bar.Nodes().size(), 45u);
    EXPECT_GT(bar.Nodes().front()->GetRectTransform().Position().x, -3 * bar.ppu);
    EXPECT_GE(bar.Nodes().back()->GetRectTransform().Position().x, float(Screen::Width()) - 2 * bar.ppu);
}

TEST_F(ProgressBarTest, OnAScaledCanvasARestoredStripKeepsTheMarkerWhereThePathPutsIt) {
    UiWorld w(540, 1170);
    // Column 40 makes the restored shift large, so a shift that left out the canvas scale of about
    // 0.395 would put the marker far from its 135 pixels.
    w.store.SetString(ProgressBar::ProgressBarStateKey, ProgressBar::StateText({{5, 6, 7, 8}, {40, 2}}));
    ProgressBar& bar = StartBar(w);
    float scale = 1170.0f / 2960.0f;
    EXPECT_NEAR(MarkerX(bar), 540 * 0.25f, 0.05f);
    EXPECT_NEAR(bar.mazeArea->GetTransform().LossyScale().x, scale, 1e-4f);
}

TEST_F(ProgressBarTest, AStoredStateThatDoesNotReadGivesAFreshBarWithOneWarningAndTouchesNoKey) {
    const char* texts[] = {
        "{broken", "{\"GeneratorState\":{\"s0\":1},\"CurrentPosition\":{\"x\":2,\"y\":1}}",
        "{\"GeneratorState\":{\"s0\":1,\"s1\":2,\"s2\":3,\"s3\":4},\"CurrentPosition\":{\"x\":2,\"y\":7}}"};
    const std::string seed = "{\"s0\":1,\"s1\":2,\"s2\":3,\"s3\":4}";
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        UiWorld w;
        w.store.SetString(ProgressBar::MazeSeed, seed);
        w.store.SetString(ProgressBar::ProgressBarStateKey, text);
        // An unrelated key, there to show that a bad bar state does not make the bar clear
        // anything else in the store.
        w.store.SetInt("LevelsPlayed", 4);
        // The capture has to exist before StartBar, since the warning is raised while the bar
        // starts.
        LogCapture log(LogLevel::Warning);
        ProgressBar& bar = StartBar(w);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, "ProgressBar_State"), 1);
        ASSERT_EQ(bar.Points().size(), 1u);
        EXPECT_EQ(bar.Points()[0].Position, Int2(0, 1));
        EXPECT_TRUE(bar.Nodes().empty());
        // A fresh bar still takes its generator from the stored seed. Only the unreadable position
        // and state are given up.
        EXPECT_EQ(bar.GeneratorState(), *ParseRandomState(seed));
        EXPECT_EQ(w.store.GetString(ProgressBar::ProgressBarStateKey), text);
        EXPECT_EQ(w.store.GetString(ProgressBar::MazeSeed), seed);
        EXPECT_EQ(w.store.GetInt("LevelsPlayed"), 4);
        // It works as a first run does, and the next step stores a good state over the bad one.
        bar.SetTarget(*magnet, 2);
        Step(w, bar);
        EXPECT_TRUE(Stored(w));
    }
}

TEST_F(ProgressBarTest, WithoutSpecialLevelsTheStripIsHiddenButTheBarStillWorks) {
    UiWorld w(1366, 2960, Features::None);
    ProgressBar& bar = StartBar(w);
    // Only the strip's object is inactive. The steps below still move the target node and store
    // the state.
    EXPECT_FALSE(bar.mazeParent->GetGameObject().ActiveSelf());
    bar.SetTarget(*magnet, 2);
    Step(w, bar);
    Step(w, bar);
    EXPECT_EQ(bar.TargetNode(), 2);
    EXPECT_TRUE(Stored(w));
}

TEST_F(ProgressBarTest, HideRaisesClosedAndRemovesTheBar) {
    UiWorld w;
    ProgressBar& bar = StartBar(w);
    int closed = 0;
    Connection heard = bar.Closed.Subscribe([&] { ++closed; });
    // Taken before Hide, because the bar must not be touched once it is gone. After the frame only
    // the watch is asked.
    LifetimeWatch life = bar.Watch();
    bar.Hide();
    // Closed is raised inside Hide, before a frame has run, while the removal is checked one frame
    // later.
    EXPECT_EQ(closed, 1);
    w.loop.RunFrames(1);
    EXPECT_FALSE(life.Alive());
}

}  // namespace
}  // namespace cascade
