// The publisher SDK's advertisements over the board: a rewarded video that is watched to its end,
// an interstitial that can be closed once its countdown has run out, and the rate step's note.
// Run with --headless: it checks what each did; with --screenshot FILE.png it writes the rewarded
// panel mid-countdown to FILE.png, and FILE-interstitial.png and FILE-rate.png beside it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/app/frame_loop.h"
#include "engine/platform/headless_backend.h"
#include "engine/publisher/velto_sdk.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/showcase.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"
#include "examples/example_support.h"

using namespace cascade;

namespace {

constexpr Int2 kBoard{4, 5};

void BuildBoard() {
    showcase::CreateCamera(kBoard);
    Transform& platform = showcase::CreatePlatform(kBoard).GetTransform();
    const int values[] = {1, 2, 3, 1, 4, 2};
    const Int2 cells[] = {{0, 0}, {2, 0}, {1, 1}, {3, 2}, {0, 3}, {2, 4}};
    for (size_t i = 0; i < std::size(values); ++i) {
        showcase::Block& b = showcase::CreateBlock(values[i], &platform);
        b.GetTransform().SetLocalPosition(showcase::CellPosition(kBoard, cells[i]));
    }
}

std::string Beside(const std::string& path, const char* suffix) {
    std::filesystem::path p(path);
    return (p.parent_path() / (p.stem().string() + suffix + p.extension().string())).string();
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> flag =
        example::ScreenshotFlag(argc, argv, "ad_panels [--headless] [--screenshot FILE.png]");
    if (!flag) return 0;
    const std::string screenshot = *flag;
    HeadlessBackend backend(example::kWidth, example::kHeight);
    auto device = example::CreateDevice("ad_panels");
    if (!device) return 2;
    Scene scene;
    FrameLoop loop(backend, scene);
    RenderPipeline pipeline(*device);
    UIRenderer::Attach(pipeline, scene);
    loop.SetRenderer([&] { pipeline.Render(scene); });
    BuildBoard();

    VeltoSdk::Options options;  // no data folder: nothing is written
    options.ads = AdAvailability::Always;
    options.pauseAfterRewarded = 0;  // the pictures show one panel right after the other
    VeltoSdk sdk(options);
    sdk.init({});
    auto shot = [&](const std::string& path) {
        return screenshot.empty() || example::SaveScreenshot(*device, path, "ad_panels");
    };

    // Rewarded: watched to the end earns the reward.
    int rewardedCalls = 0;
    bool earned = false;
    sdk.showRewarded("ad_rewarded_skip", [&](bool e) {
        ++rewardedCalls;
        earned = e;
    });
    loop.RunFor(options.rewardedSeconds * 0.4);
    if (!shot(screenshot)) return 1;
    loop.RunFor(options.rewardedSeconds * 0.6 + AdPanel::kEarnedPause + 0.2);

    // Interstitial: closed with its button once allowed.
    int interstitialCalls = 0;
    sdk.showInterstitial("ad_interstitial_afterWin", [&] { ++interstitialCalls; });
    AdPanel* panel = sdk.ShowingAd();
    if (!panel) {
        std::fprintf(stderr, "ad_panels: the interstitial was not shown\n");
        return 1;
    }
    loop.RunFor(options.interstitialSeconds + 0.3);
    if (!shot(Beside(screenshot, "-interstitial"))) return 1;
    Vec2 close = panel->CloseButton().GetGameObject().GetComponent<RectTransform>()->WorldRect().Center();
    backend.TouchDown(close);
    loop.RunFrames(2);
    backend.TouchUp(close);
    loop.RunFrames(2);

    sdk.showCustomRateAppPopup(0);
    loop.RunFor(0.4);
    if (!shot(Beside(screenshot, "-rate"))) return 1;

    std::printf("rewarded called back %d time(s), earned %s; interstitial called back %d time(s)\n",
                rewardedCalls, earned ? "yes" : "no", interstitialCalls);
    return rewardedCalls == 1 && earned && interstitialCalls == 1 ? 0 : 1;
}
