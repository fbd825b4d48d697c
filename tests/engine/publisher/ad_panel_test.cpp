// The SDK's own panels laid out with the real font: every line stays inside the card it is on.
#include "engine/publisher/ad_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/app/frame_loop.h"
#include "engine/core/frame_demand.h"
#include "engine/platform/headless_backend.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace cascade {
namespace {

Rect WorldRectOf(Component& c) {
    return c.GetGameObject().GetComponent<RectTransform>()->WorldRect();
}

/// Where the label's letters lie on screen, after best fit.
Rect InkOf(Text& text) {
    Rect local = text.GetRectTransform().GetRect();
    Rect world = WorldRectOf(text);
    Rect ink = text.TextRect();
    float sx = world.width / local.width, sy = world.height / local.height;
    return {world.x + (ink.x - local.x) * sx, world.y + (ink.y - local.y) * sy, ink.width * sx, ink.height * sy};
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

Rect Inset(const Rect& r, float by) {
    return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by};
}

struct PanelCase {
    const char* name;
    std::function<void(Scene&)> show;
};

void PrintTo(const PanelCase& c, std::ostream* out) {
    *out << c.name;
}

class SdkPanels : public ::testing::TestWithParam<PanelCase> {};

TEST_P(SdkPanels, EveryLineKeepsClearOfTheEdgesOfTheCardItIsOn) {
    HeadlessBackend backend{540, 1170};
    Scene scene;
    FrameLoop loop{backend, scene};
    GetParam().show(scene);
    loop.RunFor(0.5);  // popped in
    int labels = 0;
    for (Text* text : scene.FindComponents<Text>()) {
        if (text->GetText().empty() || !text->GetGameObject().ActiveInHierarchy()) continue;
        ++labels;
        // The nearest panel under the line: what the player reads it on.
        Transform* holder = text->GetTransform().Parent();
        while (holder && !holder->GetGameObject().GetComponent<Image>()) holder = holder->Parent();
        ASSERT_NE(holder, nullptr) << text->GetText();
        Rect card = WorldRectOf(*holder->GetGameObject().GetComponent<Image>());
        // Clear of the rounded edge by a few per cent of the card's smaller side.
        float margin = 0.04f * std::min(card.width, card.height);
        EXPECT_TRUE(Inside(InkOf(*text), Inset(card, margin)))
            << '"' << text->GetText() << "\" runs out of its card";
    }
    EXPECT_GE(labels, 1);
}

// The star of the thank-you note keeps a gap from the words.
TEST(RateConfirmationLayout, TheStarKeepsClearOfTheText) {
    HeadlessBackend backend{540, 1170};
    Scene scene;
    FrameLoop loop{backend, scene};
    RateConfirmation::Show(scene, "Thanks for playing Cascade!");
    loop.RunFor(0.5);
    Text* text = scene.FindComponents<Text>().front();
    GameObject* star = nullptr;
    for (Image* image : scene.FindComponents<Image>())
        if (image->GetGameObject().Name() == "Star") star = &image->GetGameObject();
    ASSERT_NE(star, nullptr);
    Rect starRect = WorldRectOf(*star->GetComponent<Image>());
    Rect ink = InkOf(*text);
    EXPECT_GE(ink.x - (starRect.x + starRect.width), 0.25f * starRect.width) << "the star touches the text";
}

// An advertisement covers the game: idle animations behind it stand still until it closes,
// whether closed or gone with its scene.
TEST(AdPanelIdle, HoldsIdleAnimationsUntilItCloses) {
    for (bool closeIt : {true, false}) {
        HeadlessBackend backend{540, 1170};
        {
            Scene scene;
            FrameLoop loop{backend, scene};
            AdPanel& panel = AdPanel::Show(scene, AdPanel::Kind::Rewarded, 1, [](bool) {});
            loop.RunFor(0.2);
            EXPECT_TRUE(FrameDemand::IdleHeld()) << (closeIt ? "closed" : "destroyed");
            if (closeIt) {
                panel.Close();
                loop.RunFrames(1);
                EXPECT_FALSE(FrameDemand::IdleHeld());
            }
        }
        EXPECT_FALSE(FrameDemand::IdleHeld()) << "gone with its scene";
    }
}

const PanelCase kPanels[] = {
    {"Interstitial", [](Scene& s) { AdPanel::Show(s, AdPanel::Kind::Interstitial, 5, [](bool) {}); }},
    {"Rewarded", [](Scene& s) { AdPanel::Show(s, AdPanel::Kind::Rewarded, 5, [](bool) {}); }},
    {"RateConfirmation", [](Scene& s) { RateConfirmation::Show(s, "Thanks for playing Cascade!"); }},
};

INSTANTIATE_TEST_SUITE_P(Panels, SdkPanels, ::testing::ValuesIn(kPanels),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cascade
