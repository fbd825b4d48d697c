/*
 * Checks that the tween manager plays tweens from room reserved in advance. The global allocation
 * operators are replaced by ones that add to a counter, and a test compares the counter before and
 * after a stretch of play. The manager is one shared instance, so room must be reserved and the
 * scene built before the first reading. A second test goes beyond the reserved room and expects
 * growth instead of failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/app/manual_frames.h"
#include "engine/scene/scene.h"
#include "engine/tween/sequence.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"

// Every allocation of this test program is counted, so a test can tell whether a stretch of
// code allocated at all.
namespace {
// Atomic because operator new can be called from any thread, and constant-initialized, so it is
// ready for allocations made by other static initializers.
std::atomic<long> g_allocations{0};
}  // namespace

// malloc(0) may return null, which would look like failure here, so an empty request asks for one
// byte.
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once.
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Memory from the operators above comes from malloc, so each matching delete form has to hand it
// to free.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace cascade {
namespace {

class TweenCapacityTest : public ::testing::Test {
protected:
    /// 125 sequences of three tweens and a callback, and 125 plain tweens: 500 tweens in all.
    void StartAll(std::vector<Transform*>& transforms) {
        for (Transform* t : transforms) {
            Sequence::Create(*t)
                .Append(TweenLocalPosition(*t, {1, 0, 0}, 0.5f))
                .Join(TweenScale(*t, 2.0f, 0.5f))
                .AppendCallback([this] { ++callbacks; })
                .Append(TweenLocalRotation(*t, {0, 0, 90}, 0.25f))
                .SetEase(Ease::InOutQuad)
                .SetLoops(2, LoopType::Yoyo)
                .OnComplete([this] { ++callbacks; });
        }
        for (int i = 0; i < 125; ++i)
            TweenValue(*transforms[size_t(i) % transforms.size()], 0, 1, 1, [this](float v) {
                value = v;
            }).SetDelay(0.1f);
    }

    int callbacks = 0;
    float value = 0;
};

TEST_F(TweenCapacityTest, ReservedRoomPlaysFiveHundredTweensWithoutAllocating) {
    TweenManager& manager = TweenManager::Instance();
    manager.SetCapacity(500, 125);
    EXPECT_GE(manager.TweenCapacity(), 500u);
    EXPECT_GE(manager.SequenceCapacity(), 125u);
    Scene scene;
    std::vector<Transform*> transforms;
    for (int i = 0; i < 125; ++i) transforms.push_back(&scene.CreateObject("block").GetTransform());

    long before = g_allocations;
    StartAll(transforms);
    EXPECT_EQ(manager.ActiveTweens(), 500u);
    EXPECT_EQ(manager.ActiveSequences(), 125u);
    ManualFrames::Steps(120);  // two seconds: everything plays to its end
    EXPECT_EQ(manager.ActiveTweens(), 0u);
    // The first round has ended by now: sequences take 2 × 0.75 = 1.5 s, plain tweens 0.1 + 1 =
    // 1.1 s.
    StartAll(transforms);  // the freed slots are used again
    ManualFrames::Steps(10);
    long allocations = g_allocations - before;

    EXPECT_EQ(allocations, 0);
    // Per sequence, the callback at 0.5 s runs once forwards and once on the yoyo's way back, then
    // OnComplete adds one. The second round's ten frames are too few to reach a callback.
    EXPECT_EQ(callbacks, 125 * 3);
    EXPECT_GT(value, 0);
}

TEST_F(TweenCapacityTest, MoreThanReservedStillWorks) {
    TweenManager& manager = TweenManager::Instance();
    size_t capacity = manager.TweenCapacity();
    std::vector<Tween> tweens;
    // The tweens are all alive at once and outnumber the present capacity, whatever earlier tests
    // left it at.
    for (size_t i = 0; i < capacity + 100; ++i) tweens.push_back(UnboundTweenValue(0, 1, 0.1f, [](float) {}));
    EXPECT_GT(manager.TweenCapacity(), capacity);
    ManualFrames::Steps(10);
    for (const Tween& t : tweens) EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace cascade
