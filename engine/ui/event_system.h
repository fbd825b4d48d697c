#pragma once

#include <vector>

#include "engine/core/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace cascade {

class GameObject;
class Graphic;
class Scene;

/// What a handler learns about one finger (or the mouse acting as finger 0).
struct PointerEventData {
    int pointerId = 0;
    Vec2 position;       ///< screen pixels, origin lower left
    Vec2 delta;          ///< moved since the previous event
    Vec2 pressPosition;  ///< where the finger went down
    /// The object whose graphic is under the pointer now (nullptr over nothing).
    GameObject* pointerCurrentRaycast = nullptr;
    /// The object that took the press (a pointer-down or click handler).
    GameObject* pointerPress = nullptr;
    /// The object that takes drag events.
    GameObject* pointerDrag = nullptr;
    bool dragging = false;
};

// Components implement these to hear the pointer. A press goes to the nearest handler on the
// touched object or its parents; objects below the topmost touched graphic hear nothing.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
/// A press and release on the same handler.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

/// One graphic under a screen point.
struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
};

/// Routes touches to the interface. Every frame it reads the touches of the frame's input and
/// sends pointer-down, pointer-up, click and drag events to the topmost graphic that is a raycast
/// target under each finger, then up its parents to the first component that handles the event.
/// A graphic that is a raycast target blocks everything below it, whether or not it handles the
/// event: a disabled button swallows the touch without clicking, and decorations that should let
/// touches through switch RaycastTarget off.
class EventSystem final : public Component {
public:
    /// The most recently enabled event system, or nullptr.
    static EventSystem* Current();

    /// Graphics under a screen point, topmost first.
    static std::vector<RaycastResult> RaycastAll(const Scene& scene, Vec2 screenPoint);
    /// Whether a finger (or, with -1, any finger) currently presses on the interface, so that
    /// game input can leave such touches alone.
    bool IsPointerOverUI(int pointerId = -1) const;

    /// Handles this frame's touches; called from Update, exposed for tools that drive frames.
    void Process();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { Process(); }

private:
    struct Pointer {
        int id = 0;
        PointerEventData data;
        Ref<GameObject> press;  // received pointer-down (or would take the click)
        Ref<GameObject> click;  // the click handler found at press time
        Ref<GameObject> drag;
        bool overUI = false;
    };
    Pointer* Find(int id);
    void Press(Pointer& p);
    void Move(Pointer& p);
    void Release(Pointer& p, bool canceled);

    std::vector<Pointer> _pointers;
};

}  // namespace cascade
