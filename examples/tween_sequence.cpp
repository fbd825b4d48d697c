// A looping tween sequence, built like a tutorial hand's swipe gesture: the finger slides while a
// nested press sequence tilts, squeezes and fades it; the whole cycle loops without end, eased
// in-out, until it is killed. Runs headless and prints the finger every few frames.

#include <cstdio>

#include "engine/app/manual_frames.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/tween/sequence.h"
#include "engine/tween/transform_tweens.h"

using namespace cascade;

namespace {

/// The finger's image: just a colour here.
struct FingerImage {
    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    LifetimeWatch Watch() const { return lifetime.Watch(); }
    Color color = Color::White();
    Lifetime lifetime;
};

}  // namespace

int main() {
    Scene scene;
    Transform& finger = scene.CreateObject("finger").GetTransform();
    FingerImage image;
    const float d = 1.0f;  // one gesture

    int cycles = 0;
    Tween slide = TweenLocalPositionX(finger, 2.0f, d).SetFrom(-1.0f);  // jumps to the start now
    Sequence press =
        Sequence::Create(finger)
            .Append(TweenLocalRotation(finger, {0, 0, 20}, 0.25f * d))
            .Join(TweenScale(finger, 0.85f, 0.25f * d))
            .Append(TweenLocalRotation(finger, {0, 0, 0}, 0.75f * d))
            .Join(TweenScale(finger, 1.0f, 0.75f * d))
            .Insert(0.25f * d,
                    TweenColor(image, Color(1, 1, 1, 0), 0.25f * d).SetDelay(0.5f * d).OnComplete([&image] {
                        image.color = Color::White();
                    }))
            .AppendCallback([&cycles] { ++cycles; });
    Sequence gesture = Sequence::Create(finger)
                           .Append(slide)
                           .Join(press)
                           .OnKill([&finger] { finger.SetPosition(Vec3::Zero()); })
                           .SetLoops(-1, LoopType::Restart)
                           .SetEase(Ease::InOutQuad);

    std::printf("gesture of %.2f s, looping without end\n", gesture.Duration());
    for (int frame = 1; frame <= 150; ++frame) {
        ManualFrames::Step(1.0 / 60.0);
        if (frame % 10 == 0)
            std::printf("frame %3d  x %5.2f  tilt %5.1f  scale %4.2f  alpha %4.2f  cycles %d\n", frame,
                        finger.LocalPosition().x, finger.LocalEulerAngles().z, finger.LocalScale().x,
                        image.color.a, cycles);
    }
    gesture.Kill();
    std::printf("killed after %d cycles: finger back at x %.2f, gesture active: %s\n", cycles,
                finger.Position().x, gesture.IsActive() ? "yes" : "no");

    bool ok = cycles == 2 && !gesture.IsActive() && !slide.IsActive() && finger.Position().x == 0;
    ManualFrames::ResetAll();
    return ok ? 0 : 1;
}
