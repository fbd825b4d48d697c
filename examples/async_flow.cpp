// A coroutine flow on the frame loop: an endless loop of "levels" that slides a board in with a
// tween, waits in game time, and ends when its cancellation token is cancelled, the way the
// game loop ends when its scene goes. Runs headless and drives its own frames.

#include <cstdio>

#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "engine/async/waits.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/tween/transform_tweens.h"

using namespace cascade;

namespace {

int g_levels = 0;

void Say(const char* text) {
    std::printf("[frame %3lld, %5.2f s] %s\n", static_cast<long long>(Time::FrameCount()), Time::Elapsed(),
                text);
}

// One attempt: the board slides in from the right, the "player" needs 0.5 s, the level is won.
Task<> LevelAttempt(Transform& board, CancellationToken ct) {
    board.SetPosition({6, 0, 0});
    Say("level starts: the board slides in");
    co_await WaitForCompletion(TweenPosition(board, Vec3::Zero(), 0.4f).SetEase(Ease::OutBack), ct);
    Say("board in place");
    co_await Delay(0.5f, ct);
    ++g_levels;
    Say("level won");
}

// Runs until the token is cancelled; a cancellation ends the pending wait with OperationCanceled.
Task<> GameLoop(Transform& board, CancellationToken ct) {
    for (;;) {
        co_await LevelAttempt(board, ct);
        co_await Delay(0.25f, ct);  // the pause between levels
    }
}

// Ends the scene's token once two levels have been won.
Task<> EndAfterTwoLevels(CancellationTokenSource* scene) {
    auto twoWon = [] { return g_levels >= 2; };
    co_await WaitUntil(twoWon);
    Say("two levels won: the scene ends, its token is cancelled");
    scene->Cancel();
}

}  // namespace

int main() {
    Scene scene;
    Transform& board = scene.CreateObject("board").GetTransform();
    CancellationTokenSource sceneToken;

    bool ended = false;
    UnobservedErrors::SetHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const OperationCanceled& e) {
            std::printf("game loop ended: %s\n", e.what());
            ended = true;
        } catch (const std::exception& e) {
            std::printf("game loop failed: %s\n", e.what());
        }
    });

    GameLoop(board, sceneToken.Token()).Forget();  // launched without awaiting, as the game does
    Task<> watcher = EndAfterTwoLevels(&sceneToken);

    for (int frame = 0; frame < 600 && !ended; ++frame) ManualFrames::Step(1.0 / 60.0);

    bool ok = ended && g_levels == 2 && watcher.IsCompleted() && TaskScheduler::Main().ForgottenTasks() == 0;
    std::printf("%s: %d levels, flow %s\n", ok ? "ok" : "unexpected", g_levels,
                ended ? "ended" : "still running");
    ManualFrames::ResetAll();
    return ok ? 0 : 1;
}
