// Linked into every test program: each test starts and ends with the default frame context fresh
// (no flows, waits or tweens, time at frame 0, no input), so no fixture resets it by hand. The
// reset after a test runs once its fixture is gone; a fixture whose flows or tweens reach its own
// members still ends them in its TearDown.
#include <gtest/gtest.h>

#include "engine/app/frame_context.h"

namespace cascade {
namespace {

class FreshContextPerTest final : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { FrameContext::Default().Reset(); }
    void OnTestEnd(const testing::TestInfo&) override { FrameContext::Default().Reset(); }
};

class FrameContextEnvironment final : public testing::Environment {
public:
    void SetUp() override {
        if (_listening) return;  // SetUp runs again on every --gtest_repeat
        testing::UnitTest::GetInstance()->listeners().Append(new FreshContextPerTest);
        _listening = true;
    }

private:
    bool _listening = false;
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new FrameContextEnvironment);

}  // namespace
}  // namespace cascade
