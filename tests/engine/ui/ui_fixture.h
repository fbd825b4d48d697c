#pragma once

#include <gtest/gtest.h>

#include "engine/app/frame_loop.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace cascade {

/// A 400 x 800 headless screen with a canvas of scale 1 (canvas units are pixels) and an event
/// system, so positions in tests read as screen pixels.
class UiTest : public testing::Test {
protected:
    void SetUp() override {
        events = &scene.CreateObject("EventSystem").AddComponent<EventSystem>();
        GameObject& root = scene.CreateObject("Canvas");
        root.AddComponent<RectTransform>();
        canvas = &root.AddComponent<Canvas>();
    }

    /// An image with its lower-left corner at `min` from its parent's lower-left corner (screen
    /// pixels under the canvas) and a size.
    Image& AddImage(const std::string& name, Vec2 min, Vec2 size, Transform* parent = nullptr) {
        RectTransform& rt = Widgets::CreateObject(name, parent ? *parent : canvas->GetTransform());
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(min);
        return rt.GetGameObject().AddComponent<Image>();
    }

    void Tap(Vec2 at) {
        backend.TouchDown(at);
        loop.RunFrames(1);
        backend.TouchUp(at);
        loop.RunFrames(1);
    }

    HeadlessBackend backend{400, 800};
    Scene scene;
    FrameLoop loop{backend, scene};
    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace cascade
