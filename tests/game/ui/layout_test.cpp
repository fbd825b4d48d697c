// The whole game laid out on screens of every shape: the HUD, the board, the boss, the reward
// button and the panels stay whole, apart and inside the safe area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/board/boss.h"
#include "game/construction/level_builder.h"
#include "game/construction/platform.h"
#include "game/flow/loading_scene.h"
#include "game/tools/debug_window.h"
#include "game/ui/level_ui.h"
#include "game/ui/progress_bar.h"
#include "game/ui/reward_button.h"
#include "game/ui/screen_layout.h"
#include "game/ui/ui_factory.h"
#include "tests/game/flow/game_run.h"

namespace cascade::test {
namespace {

// Streams print about six significant digits, so two rectangles that differ only by float rounding
// give the same text. The column test further down relies on this when it compares rectangles by
// their descriptions.
std::string Describe(const Rect& r) {
    std::ostringstream text;
    text << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
    return text.str();
}

/// The first level is a boss level, and the reward button comes after two movements.
std::string BossFirst() {
    // Each of the four swipe thresholds is 2, so the reward button is due after two movements
    // whichever of them applies to the level.
    return R"({"gameMode":0,"featureLevel":2,"allowSkip":1,"levelsConfig":{"defaultLevels":)"
           R"("{\"list\":[{\"useInRandom\":true,\"hashCodes\":[2005]}]}","specialLevels":"",)"
           R"("specialLevelIn":{"x":2,"y":4},"easySwipesTillReward":2,"mediumSwipesTillReward":2,)"
           R"("hardSwipesTillReward":2,"satisfySwipesTillReward":2,"buildTime":0.5,"disappearTime":0.5,)"
           R"("animateDelay":0.25,"timeOut":0.4,"easeOut":26,"timeIn":0.45,"easeIn":27,)"
           R"("horizontal":0.7,"vertical":0.45}})";
}

// The two swipes are the two movements that bring the reward button, and the closing wait gives it
// time to arrive before anything is measured. Changing the thresholds in BossFirst means changing
// the number of swipes here.
constexpr char kIntoTheBossLevel[] = "until-level Boss_001\nswipe U\nwait 0.8\nswipe D\nwait 1.5\n";

/// Where the pieces of the game are on screen, in pixels.
struct Pieces {
    Rect settings, caption, count, restart, bar, reward, board, boss;
    Rect stars;  ///< the row of a win's stars, shown for the measure
    Rect marker;  ///< the progress bar's
};

// The smallest upright rectangle around the points once the camera has put them on screen. Given
// the corners of a box, it holds the whole drawn box, since a box in front of the camera projects
// inside the hull of its projected corners. The starting values lie far outside a screen, so the
// first point replaces both; an empty list would leave them inverted.
Rect Projected(const Camera& camera, const std::vector<Vec3>& points) {
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const Vec3& p : points) {
        Vec3 s = camera.WorldToScreenPoint(p);
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return Rect::MinMax(lo, hi);
}

// All eight corners are needed, not just the lowest and highest: seen by a tilted camera, any of
// them can become the outermost one on screen.
void AddCorners(std::vector<Vec3>& points, const Bounds& b) {
    for (float x : {b.Min().x, b.Max().x})
        for (float y : {b.Min().y, b.Max().y})
            for (float z : {b.Min().z, b.Max().z}) points.push_back({x, y, z});
}

/// The corners of everything drawn under `root`: meshes where they stand, and the platform's
/// slabs at the size they take when drawn.
std::vector<Vec3> DrawnCorners(GameObject& root) {
    std::vector<Vec3> points;
    for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
        Transform& t = r->GetTransform();
        // This test comes before the mesh branch because a PlateRenderer is a MeshRenderer too and
        // would otherwise be measured by its mesh. The margin is added after scaling, on both
        // sides: a scale of 4 with a margin of 0.1 gives a half width of 2.1, so 4.2 across. In
        // height the slab hangs from `top` down by `height`. Rotation isn't considered, so this
        // holds for plates aligned with the axes.
        if (auto* plate = dynamic_cast<PlateRenderer*>(r)) {
            const PlateRenderer::Shape& shape = plate->GetShape();
            Vec3 scale = t.LossyScale(), at = t.Position();
            Vec3 half{scale.x * 0.5f + shape.margin, 0, scale.z * 0.5f + shape.margin};
            AddCorners(points, Bounds::MinMax({at.x - half.x, at.y + shape.top - shape.height, at.z - half.z},
                                              {at.x + half.x, at.y + shape.top, at.z + half.z}));
        } else if (r->GetMesh()) {
            AddCorners(points, r->GetMesh()->GetBounds().Transformed(t.LocalToWorldMatrix()));
        }
    }
    // Skinned meshes are measured by their mesh's own bounds under the renderer's transform. The
    // current pose of the bones plays no part, so the result doesn't depend on the moment of an
    // animation.
    for (SkinnedMeshRenderer* r : root.GetComponentsInChildren<SkinnedMeshRenderer>())
        if (r->GetMesh())
            AddCorners(points, r->GetMesh()->GetBounds().Transformed(r->GetTransform().LocalToWorldMatrix()));
    return points;
}

// The component's object must have a RectTransform, for the pointer is used unchecked. The result
// is compared directly with Screen::SafeArea and with projected rectangles, so it has to be in
// screen pixels.
Rect WorldRectOf(Component& c) {
    return c.GetGameObject().GetComponent<RectTransform>()->WorldRect();
}

class Layout : public ::testing::Test {
protected:
    // Looks for the single T in the active scene. The expectation alone wouldn't stop the test, so
    // at() is used: with none found it throws, which ends the test instead of reading past an
    // empty vector. With two, the failure is recorded and the first is used.
    template <typename T>
    T& Find() {
        std::vector<T*> found = run->App().Scenes().ActiveScene().template FindComponents<T>();
        EXPECT_EQ(found.size(), 1u);
        return *found.at(0);
    }

    // Works only on a level with a boss and with the reward button present, since Find asks for
    // exactly one of each. It also changes the HUD: the stars are shown and read first, then
    // UpdateText writes the level's caption, and only then is the caption measured. Keep that
    // order.
    Pieces Measure() {
        Pieces p;
        LevelUI& hud = Find<LevelUI>();
        p.settings = WorldRectOf(*hud.settingsButton);
        p.restart = WorldRectOf(*hud.restartButton);
        // The count's piece is the parent around the text, not the text's own rectangle. The
        // caption is measured the same way.
        p.count = hud.swipesText->GetTransform().Parent()->GetGameObject().GetComponent<RectTransform>()->WorldRect();
        hud.ShowStars(3, false);
        p.stars = hud.starsRow->GetComponent<RectTransform>()->WorldRect();
        hud.UpdateText(*run->Service<LevelManager>()->CurrentLevel());
        p.caption = hud.levelText->GetTransform()
                        .Parent()
                        ->GetGameObject()
                        .GetComponent<RectTransform>()
                        ->WorldRect();
        ProgressBar& bar = Find<ProgressBar>();
        // The bar's extent is that of the image on the object named "Panel", so this name has to
        // stay in step with the one given where the bar is built. If several matched, the last
        // would count.
        for (Image* image : bar.GetGameObject().GetComponentsInChildren<Image>())
            if (image->GetGameObject().Name() == "Panel") p.bar = WorldRectOf(*image);
        p.marker = WorldRectOf(*bar.player);
        p.reward = WorldRectOf(*Find<RewardButton>().button);
        const Camera& camera = *Camera::Main();
        LevelBuilder& builder = *run->Service<LevelBuilder>();
        // The board and the boss live in the 3D world, so they go through the main camera to
        // become pixel rectangles comparable with those of the UI.
        p.board = Projected(camera, DrawnCorners(builder.ObjectsParent()->GetGameObject()));
        p.boss = Projected(camera, DrawnCorners(Find<Boss>().GetGameObject()));
        return p;
    }

    /// Inside the safe area and apart from one another, every piece; the boss above the board.
    void ExpectLaidOut(const Pieces& p) {
        const Rect safe = Screen::SafeArea();
        const std::pair<const char*, Rect> named[] = {
            {"settings button", p.settings}, {"caption", p.caption}, {"swipe count", p.count},
            {"restart button", p.restart},
            {"progress bar", p.bar},         {"boss", p.boss},       {"board", p.board},
            {"reward button", p.reward}};
        for (const auto& [name, r] : named) {
            SCOPED_TRACE(name + std::string(" at ") + Describe(r) + ", safe area " + Describe(safe));
            // Without a minimum size, a piece collapsed to a point would pass all the checks that
            // follow: it lies inside the safe area and covers nothing.
            EXPECT_GT(r.width, 1);
            EXPECT_GT(r.height, 1);
            // Half a pixel of slack on each side absorbs rounding in the scaling and the
            // projection.
            EXPECT_GE(r.x, safe.x - 0.5f);
            EXPECT_GE(r.y, safe.y - 0.5f);
            EXPECT_LE(r.x + r.width, safe.x + safe.width + 0.5f);
            EXPECT_LE(r.y + r.height, safe.y + safe.height + 0.5f);
        }
        // Starting j after i takes each pair once and never a piece with itself: eight pieces make
        // 28 pairs. Overlaps are reported for every failing pair, not just the first.
        for (size_t i = 0; i < std::size(named); ++i)
            for (size_t j = i + 1; j < std::size(named); ++j)
                EXPECT_FALSE(named[i].second.Overlaps(named[j].second))
                    << named[i].first << " " << Describe(named[i].second) << " overlaps " << named[j].first
                    << " " << Describe(named[j].second);
        // Screen y grows upwards, so the boss's lower edge has to be above the board's upper edge.
        // The pairwise check alone would accept a boss beside or below the board.
        EXPECT_GT(p.boss.y, p.board.y + p.board.height) << "the boss stands between the HUD and the board";
        // A win's stars come while the reward button has gone: clear of everything else.
        SCOPED_TRACE("stars at " + Describe(p.stars) + ", safe area " + Describe(safe));
        // The stars aren't in the list above because they may share the reward button's place;
        // they get the same bounds check here and are then compared with the other seven pieces.
        EXPECT_TRUE(p.stars.x >= safe.x - 0.5f && p.stars.y >= safe.y - 0.5f &&
                    p.stars.x + p.stars.width <= safe.x + safe.width + 0.5f &&
                    p.stars.y + p.stars.height <= safe.y + safe.height + 0.5f);
        for (const auto& [name, r] : named) {
            // The name is a C string, so it is turned into a std::string to compare the letters
            // rather than the pointers.
            if (std::string(name) != "reward button") {
                EXPECT_FALSE(p.stars.Overlaps(r)) << "the stars overlap the " << name << " " << Describe(r);
            }
        }
        // The game is a column centred in the safe area, whatever the window's shape.
        EXPECT_NEAR(p.board.Center().x, safe.Center().x, 1.5f);
        EXPECT_NEAR(p.caption.Center().x, safe.Center().x, 1.5f);
    }

    /// Every picture of the panel lies inside the safe area (its full-screen backdrop apart).
    void ExpectWhole(GameObject& panel, const char* name) {
        // The backdrop is recognised by its object's name and skipped, since it covers the whole
        // screen, which on a notched phone is more than the safe area. The count makes a panel
        // without pictures fail instead of passing with nothing examined.
        const Rect safe = Screen::SafeArea();
        int checked = 0;
        for (Graphic* g : panel.GetComponentsInChildren<Graphic>()) {
            if (g->GetGameObject().Name() == "Backdrop") continue;
            Rect r = WorldRectOf(*g);
            ++checked;
            EXPECT_TRUE(r.x >= safe.x - 0.5f && r.y >= safe.y - 0.5f &&
                        r.x + r.width <= safe.x + safe.width + 0.5f &&
                        r.y + r.height <= safe.y + safe.height + 0.5f)
                << name << ": " << g->GetGameObject().Name() << " at " << Describe(r)
                << " leaves the safe area " << Describe(safe);
        }
        EXPECT_GT(checked, 0) << name;
    }

    void Start(Int2 size, Rect safeArea) {
        // The run takes only a size, so a notch has to be set after the run is made, and before
        // Play so that the level is built and laid out with it. A width of zero means no notch and
        // leaves the screen as the run set it up.
        run = std::make_unique<GameRun>(folder.Path(), BossFirst(), AdAvailability::Never, std::nullopt, size);
        if (safeArea.width > 0) Screen::Set(size.x, size.y, safeArea);
        run->Play(kIntoTheBossLevel);
    }

    // Declared before `run` so that it is destroyed after it: the run is given this folder's path
    // and must be gone before the folder is.
    TempFolder folder;
    std::unique_ptr<GameRun> run;
};

// One screen to lay the game out on; `name` appears in failure messages, while the size and safe
// area drive the test.
struct Shape {
    const char* name;
    Int2 size;
    Rect safeArea;  // empty: the whole screen
};

// GoogleTest finds this overload by the argument's namespace and prints the shape's name; without
// it a failure would show the struct's raw bytes.
void PrintTo(const Shape& shape, std::ostream* os) {
    *os << shape.name;
}

// The parameter is mixed in here rather than in Layout itself, so that Layout can still serve
// plain TEST_F cases that choose their own sizes.
class LayoutOnEveryShape : public Layout, public ::testing::WithParamInterface<Shape> {};

TEST_P(LayoutOnEveryShape, KeepsTheHudTheBoardTheBossAndThePanelsWholeApartAndSafe) {
    const Shape& shape = GetParam();
    Start(shape.size, shape.safeArea);
    // An assertion, not an expectation: Measure needs the boss, so going on in another level would
    // only bury the real cause.
    ASSERT_TRUE(run->App().LevelPlayed() == "Boss_001");
    // The pieces are measured before any panel is opened, so the panels can't influence them.
    const Pieces pieces = Measure();
    ExpectLaidOut(pieces);
    // A fresh bar's marker starts a quarter of the way along the column, not of the window.
    const Rect column =
        ScreenLayout::For({float(shape.size.x), float(shape.size.y)}, Screen::SafeArea()).column;
    // On 1200 by 900 the column starts at 262.5 and is 675 wide, which puts the marker at 262.5 +
    // 168.75 = 431.25. A quarter of the window would be 300, far outside the 1.5 pixels allowed.
    EXPECT_NEAR(pieces.marker.Center().x, column.x + column.width * 0.25f, 1.5f);

    IUIFactory& factory = *run->Service<IUIFactory>();
    IRateUsUI& rate = factory.GetRateUs();
    IGameSettingsUI& settings = factory.GetSettings();
    factory.GetDebugWindow();
    run->Play("wait 1\n");  // the slide-outs fly out of the settings button
    // The factory returns interfaces, which aren't components, so a cross-cast reaches the game
    // object. As a cast to a reference it throws, rather than giving null, if a panel were not a
    // component.
    ExpectWhole(dynamic_cast<Component&>(rate).GetGameObject(), "rate panel");
    ExpectWhole(dynamic_cast<Component&>(settings).GetGameObject(), "settings");
    for (DebugWindow* window : run->App().Scenes().ActiveScene().FindComponents<DebugWindow>())
        ExpectWhole(window->GetGameObject(), "debug window");
}

// Safe areas are given as x, y, width and height from the bottom left. The notched phone of 390 by
// 844 therefore keeps 34 pixels free below and 844 - 34 - 763 = 47 above.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LayoutOnEveryShape,
    ::testing::Values(Shape{"landscape 4 by 3", {1200, 900}, {}}, Shape{"portrait 3 by 4", {768, 1024}, {}},
                      Shape{"squarish 7 by 9", {700, 900}, {}}, Shape{"phone 9 by 19.5", {540, 1170}, {}},
                      Shape{"phone with a notch", {390, 844}, {0, 34, 390, 763}},
                      Shape{"small phone", {360, 780}, {}}, Shape{"tall phone", {720, 1400}, {}},
                      Shape{"9 by 21", {360, 840}, {}}, Shape{"narrower than 9 by 21", {360, 1300}, {}},
                      Shape{"phone on its side, notch at the left", {844, 390}, {47, 21, 750, 369}}),
    [](const ::testing::TestParamInfo<Shape>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the readable
        // shape names can't be used. The size makes the name, such as 390x844Notched. Names must
        // also differ: two notched shapes of one size would clash.
        std::string name = std::to_string(info.param.size.x) + "x" + std::to_string(info.param.size.y);
        if (info.param.safeArea.width > 0) name += "Notched";
        return name;
    });

// The expected scale is the smaller of the screen's height over 2960 and the column's width over
// 1240. For 540 by 1170 these are 0.395 and 0.435, so the height decides; for 360 by 1300 they are
// 0.439 and 0.290, so the width does. The column is at most three quarters as wide as it is high:
// 900 high gives 675, centred at (1200 - 675) / 2 = 262.5. With a notch, the scale still uses the
// full height of 844.
TEST(ScreenLayoutTest, TheColumnIsAPortraitMiddleAtMostThreeByFourAndScaledToFitAcross) {
    struct Case {
        const char* what;
        Vec2 screen;
        Rect safeArea;
        Rect column;
        float scale;
    };
    // NaN compares false with everything, so a range check written as "reject if below or above"
    // would let it through.
    const float nan = std::nanf("");
    const Case cases[] = {
        {"a phone: the whole screen at the canvas's scale",
         {540, 1170},
         {0, 0, 540, 1170},
         {0, 0, 540, 1170},
         1170 / 2960.0f},
        {"landscape: three by four in the middle",
         {1200, 900},
         {0, 0, 1200, 900},
         {262.5f, 0, 675, 900},
         900 / 2960.0f},
        {"too narrow for the HUD: scaled to fit across",
         {360, 1300},
         {0, 0, 360, 1300},
         {0, 0, 360, 1300},
         360 / 1240.0f},
        {"a notch: inside the safe area", {390, 844}, {0, 34, 390, 763}, {0, 34, 390, 763}, 844 / 2960.0f},
        {"a safe area off the screen counts as the whole screen",
         {540, 1170},
         {600, 0, 100, 100},
         {0, 0, 540, 1170},
         1170 / 2960.0f},
        {"an unreadable safe area counts as the whole screen",
         {540, 1170},
         {nan, 0, nan, 1170},
         {0, 0, 540, 1170},
         1170 / 2960.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenLayout layout = ScreenLayout::For(c.screen, c.safeArea);
        EXPECT_EQ(Describe(layout.column), Describe(c.column));
        EXPECT_FLOAT_EQ(layout.scale, c.scale);
        // The board's part lies inside the column, below the HUD and above the reward button.
        EXPECT_GT(layout.board.height, 0);
        EXPECT_GE(layout.board.x, layout.column.x);
        EXPECT_LE(layout.board.x + layout.board.width, layout.column.x + layout.column.width);
        // The gap between the column's top and the board area's top is exactly the HUD's band, in
        // canvas units times the scale.
        EXPECT_NEAR(layout.column.y + layout.column.height - (layout.board.y + layout.board.height),
                    ScreenLayout::kTopBand * c.scale, 0.01f);
    }
    EXPECT_EQ(ScreenLayout::For({0, 0}, {}).board.height, 0) << "no screen, no board area, no failure";
}

TEST(LoadingLayout, TheTitleAndThePathStayWholeOnEveryShape) {
    const Shape shapes[] = {{"landscape 4 by 3", {1200, 900}, {}},
                            {"9 by 21", {360, 840}, {}},
                            {"narrower than 9 by 21", {360, 1300}, {}},
                            {"phone on its side, notch at the left", {844, 390}, {47, 21, 750, 369}}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The backend and the scene are declared before the loop that uses them, so they outlive
        // it, and each shape starts from fresh ones. The notch is set after the backend, which is
        // given only the size.
        HeadlessBackend backend(shape.size.x, shape.size.y);
        if (shape.safeArea.width > 0) Screen::Set(shape.size.x, shape.size.y, shape.safeArea);
        Scene scene;
        BuildLoadingScene(BuildContext(scene), {Color::White(), Color::Black()});
        FrameLoop loop(backend, scene);
        loop.RunFrames(2);
        const Rect safe = Screen::SafeArea();
        int checked = 0;
        for (Graphic* g : scene.FindComponents<Graphic>()) {
            Rect r = WorldRectOf(*g);
            ++checked;
            EXPECT_TRUE(r.x >= safe.x - 0.5f && r.y >= safe.y - 0.5f &&
                        r.x + r.width <= safe.x + safe.width + 0.5f &&
                        r.y + r.height <= safe.y + safe.height + 0.5f)
                << g->GetGameObject().Name() << " at " << Describe(r) << " leaves the safe area "
                << Describe(safe);
        }
        // Asks for at least six pictures, so a scene that was built only in part can't pass by
        // having little to check.
        EXPECT_GT(checked, 5);
    }
}

TEST_F(Layout, AWindowResizedWhileTheGameRunsIsLaidOutAnew) {
    Start({540, 1170}, {});
    ExpectLaidOut(Measure());
    const Rect before = Measure().board;
    // The last size is the first one again, so the comparison after the loop shows whether
    // resizing leaves any drift behind.
    for (Int2 size : {Int2{1200, 900}, Int2{360, 1300}, Int2{540, 1170}}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        Screen::Set(size.x, size.y);
        // The game keeps running during the resize; this wait gives it frames in which to notice
        // the new size and move the pieces before they are measured.
        run->Play("wait 0.2\n");
        ExpectLaidOut(Measure());
    }
    const Rect after = Measure().board;
    EXPECT_NEAR(after.x, before.x, 0.5f) << "back at the first size, the board is where it was";
    EXPECT_NEAR(after.width, before.width, 0.5f);
}

TEST_F(Layout, TheBoardOfATallPhoneSharesTheSpareHeightAboveAndBelow) {
    Start({720, 1400}, {});
    Pieces p = Measure();
    // `above` runs from the boss's top to the bar's lower edge, `below` from the reward button's
    // top to the board's lower edge. They may differ by 6% of the height, here 84 pixels.
    const float above = p.bar.y - (p.boss.y + p.boss.height),
                below = p.board.y - (p.reward.y + p.reward.height);
    EXPECT_GT(below, 0);
    EXPECT_NEAR(above, below, 1400 * 0.06f) << "above " << above << ", below " << below;
}

}  // namespace
}  // namespace cascade::test
