// An offscreen screenshot: a small board of numbered blocks on the headless backend, one block
// bending on its bones while the frame loop runs, a tap found by a ray from the camera, and the
// last frame written as a PNG. Needs no display. Usage: example_offscreen_screenshot [FILE.png]

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/app/frame_loop.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/render/camera.h"
#include "engine/render/collider.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/showcase.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

using namespace cascade;

namespace {

// Rocks a block to and fro on its bend bone, the way a sliding block leans and springs back.
class Rocker : public Component {
public:
    explicit Rocker(showcase::Block& block) : _block(&block) {}

protected:
    void Update() override {
        float t = float(Time::Elapsed());
        _block->SetBend(0, -18.0f * std::sin(t * 5.0f) * std::exp(-t));
    }

private:
    showcase::Block* _block;
};

}  // namespace

int main(int argc, char** argv) {
    std::string out = (std::filesystem::temp_directory_path() / "cascade-offscreen-example.png").string();
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) != "--headless") out = argv[i];

    const Int2 board{3, 3};
    HeadlessBackend backend(540, 1170);  // also sets the screen size the camera reads
    std::string error;
    auto device = SdlRenderDevice::CreateOffscreen(540, 1170, &error);
    if (!device) {
        std::fprintf(stderr, "cannot draw offscreen: %s\n", error.c_str());
        return 1;
    }

    Scene scene;
    showcase::CreateCamera(board);
    GameObject& platform = showcase::CreatePlatform(board);
    const struct {
        int value;
        Int2 cell;
    } blocks[] = {{1, {0, 0}}, {2, {1, 1}}, {3, {2, 1}}, {12, {1, 2}}};
    showcase::Block* rocking = nullptr;
    for (const auto& b : blocks) {
        showcase::Block& block = showcase::CreateBlock(b.value, &platform.GetTransform());
        block.GetTransform().SetLocalPosition(showcase::CellPosition(board, b.cell));
        // Colliders make blocks tappable: a box around the body.
        block.GetGameObject().AddComponent<BoxCollider>(Vec3(0.86f, 0.96f, 0.86f), Vec3(0, 0.48f, 0));
        if (b.value == 2) rocking = &block;
    }
    scene.CreateObject("Rocker").AddComponent<Rocker>(*rocking);

    RenderPipeline pipeline(*device);
    FrameLoop loop(backend, scene);
    loop.SetRenderer([&] { pipeline.Render(scene); });
    loop.RunFrames(20);  // a third of a second at 60 frames per second

    // A tap at the screen point of the cell (2, 1) picks the block standing there.
    Vec3 screen =
        Camera::Main()->WorldToScreenPoint(showcase::CellPosition(board, {2, 1}) + Vec3(0, 0.96f, 0));
    RaycastHit hit;
    if (Physics::Raycast(Camera::Main()->ScreenPointToRay({screen.x, screen.y}), hit)) {
        auto* block = hit.collider->GetGameObject().GetComponent<showcase::Block>();
        std::printf("a tap at (%.0f, %.0f) hits the block %d\n", screen.x, screen.y,
                    block ? block->Value() : -1);
    }

    PixelImage frame = device->ReadPixels();
    if (!frame.SavePng(out, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    std::printf("%d frames drawn with %s; the last one is in %s\n", int(Time::FrameCount()),
                device->Name().c_str(), out.c_str());
    return 0;
}
