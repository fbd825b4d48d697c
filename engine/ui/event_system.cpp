/*
 * Turns the touches of a frame into handler calls on scene objects. Process keeps one Pointer per
 * finger in _pointers: a new finger goes through Press, which raycasts and remembers who takes the
 * press, the click and the drag; a changed position goes through Move, and a lift or a vanished
 * finger through Release. Handlers run in the middle of this and may change _pointers, so entries
 * are looked up again by id after such calls and are removed before Release runs. Enabled systems
 * share one static list, whose last entry is the current one.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_scene.h"

namespace cascade {
namespace {

// Kept in order of enabling, so when the newest system is disabled the one enabled before it
// becomes current again.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

/// The nearest component implementing H on the object or its parents, active and enabled.
template <typename H>
H* FindHandler(GameObject* object, GameObject** owner = nullptr) {
    // Disabled components are skipped, so the search can pass a disabled handler and end at an
    // enabled one further up. The owner is written only on success, which is why HandlerObject
    // presets it to nullptr.
    for (Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent()) {
        for (auto& c : t->GetGameObject().Components())
            if (c->IsActiveAndEnabled())
                if (auto* h = dynamic_cast<H*>(c.get())) {
                    if (owner) *owner = &t->GetGameObject();
                    return h;
                }
    }
    return nullptr;
}

template <typename H>
GameObject* HandlerObject(GameObject* object) {
    GameObject* owner = nullptr;
    FindHandler<H>(object, &owner);
    return owner;
}

/// Handler of type H on exactly this object.
template <typename H>
H* HandlerOn(GameObject* object) {
    if (!object) return nullptr;
    for (auto& c : object->Components())
        if (c->IsActiveAndEnabled())
            if (auto* h = dynamic_cast<H*>(c.get())) return h;
    return nullptr;
}

}  // namespace

EventSystem* EventSystem::Current() {
    return Systems().empty() ? nullptr : Systems().back();
}

void EventSystem::OnEnable() {
    Systems().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(Systems(), this);
    _pointers.clear();
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Scene& scene, Vec2 point) {
    UIScene ui = UIScene::Collect(scene);
    std::vector<RaycastResult> hits;
    // Walked from the end, since what is drawn last lies on top; Press and Release use only the
    // first hit.
    for (auto it = ui.graphics.rbegin(); it != ui.graphics.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->RaycastTarget() || !ui.ClipContains(it->clip, point)) continue;
        RectTransform& rect = g->GetRectTransform();
        // Geometry already in screen pixels doesn't fit a test in local space, so the rectangle
        // alone decides here and HitTest is not asked.
        if (g->GeometryInScreenSpace()) {
            if (!rect.ContainsScreenPoint(point)) continue;
        } else if (!g->HitTest(rect.ScreenToLocal(point))) {
            continue;
        }
        hits.push_back({&g->GetGameObject(), g});
    }
    return hits;
}

// Reads what Press recorded: a finger that went down on a graphic counts until its entry is
// removed, even after sliding off, and one that slid on later doesn't count.
bool EventSystem::IsPointerOverUI(int pointerId) const {
    for (const Pointer& p : _pointers)
        if ((pointerId < 0 || p.id == pointerId) && p.overUI) return true;
    return false;
}

EventSystem::Pointer* EventSystem::Find(int id) {
    for (Pointer& p : _pointers)
        if (p.id == id) return &p;
    return nullptr;
}

void EventSystem::Process() {
    std::vector<Touch> touches;
    for (int i = 0; i < Input::TouchCount(); ++i) touches.push_back(Input::GetTouch(i));
    for (const Touch& t : touches) {
        Pointer* p = Find(t.fingerId);
        bool lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // An unknown finger that is first seen as Ended gets its entry and Press here, skips Move
        // because its position is unchanged, and reaches Release below in the same pass.
        if (t.phase == TouchPhase::Began || (!p && lifted)) {
            // A finger that came down again without a lift we saw ends its old press first; a
            // tap that began and ended within one frame still presses and releases.
            if (p) {
                // A copy, because the erase destroys the entry p points to.
                Pointer old = *p;
                std::erase_if(_pointers, [&](const Pointer& q) { return q.id == old.id; });
                Release(old, true);
            }
            _pointers.push_back({});
            p = &_pointers.back();
            p->id = t.fingerId;
            p->data.pointerId = t.fingerId;
            p->data.position = p->data.pressPosition = t.position;
            Press(*p);
            p = Find(t.fingerId);  // handlers may have touched the list
            if (!p) continue;
        }
        if (!p) continue;  // down before this system started listening
        // A lift can carry a new position. Passing it through Move first brings a drag to its last
        // point: from (10, 10) to (14, 10) the handler gets delta (4, 0) before the release.
        if (t.phase == TouchPhase::Moved ||
            ((t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) &&
             t.position != p->data.position)) {
            p->data.delta = t.position - p->data.position;
            p->data.position = t.position;
            Move(*p);
            p = Find(t.fingerId);
            if (!p) continue;
        }
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            Pointer done = *p;
            std::erase_if(_pointers, [&](const Pointer& q) { return q.id == done.id; });
            Release(done, t.phase == TouchPhase::Canceled);
        }
    }
    // Fingers the input no longer reports (focus lost, input reset) end without a click.
    std::vector<Pointer> gone;
    // Collected first, because Release calls handlers that may change _pointers during the walk.
    for (const Pointer& p : _pointers)
        if (std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == p.id; }))
            gone.push_back(p);
    for (Pointer& p : gone) {
        std::erase_if(_pointers, [&](const Pointer& q) { return q.id == p.id; });
        Release(p, true);
    }
}

void EventSystem::Press(Pointer& p) {
    auto hits = RaycastAll(GetGameObject().GetScene(), p.data.position);
    GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject;
    p.overUI = hit != nullptr;
    p.data.pointerCurrentRaycast = hit;
    GameObject* pressObject = nullptr;
    IPointerDownHandler* down = FindHandler<IPointerDownHandler>(hit, &pressObject);
    GameObject* clickObject = HandlerObject<IPointerClickHandler>(hit);
    // Without a pointer-down handler the click object counts as pressed, so it can still receive
    // pointer-up.
    if (!pressObject) pressObject = clickObject;
    GameObject* dragObject = HandlerObject<IDragHandler>(hit);
    p.press = Ref<GameObject>(pressObject);
    p.click = Ref<GameObject>(clickObject);
    p.drag = Ref<GameObject>(dragObject);
    p.data.pointerPress = pressObject;
    p.data.pointerDrag = dragObject;
    int id = p.id;
    PointerEventData data = p.data;
    if (down) down->OnPointerDown(data);
    // A handler may set dragging in its copy of the data. Carried back, it makes Move skip
    // OnBeginDrag and Release still send OnEndDrag. The saved id is used because p may dangle by
    // now.
    if (Pointer* again = Find(id)) again->data.dragging = data.dragging;
}

void EventSystem::Move(Pointer& p) {
    // Copied because p may dangle once OnBeginDrag has run; for the same reason the flag in p.data
    // is set before that call.
    Ref<GameObject> drag = p.drag;
    if (!drag) return;
    PointerEventData data = p.data;
    data.pointerPress = p.press.Get();
    data.pointerDrag = drag.Get();
    if (!data.dragging) {
        data.dragging = true;
        p.data.dragging = true;
        if (auto* h = HandlerOn<IBeginDragHandler>(drag.Get())) h->OnBeginDrag(data);
    }
    if (auto* h = HandlerOn<IDragHandler>(drag.Get())) h->OnDrag(data);
}

void EventSystem::Release(Pointer& p, bool canceled) {
    PointerEventData data = p.data;
    data.pointerPress = p.press.Get();
    data.pointerDrag = p.drag.Get();
    if (GameObject* press = p.press.Get())
        if (auto* up = HandlerOn<IPointerUpHandler>(press)) up->OnPointerUp(data);
    if (!canceled) {
        auto hits = RaycastAll(GetGameObject().GetScene(), data.position);
        GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject;
        data.pointerCurrentRaycast = hit;
        GameObject* clickNow = HandlerObject<IPointerClickHandler>(hit);
        // Press and release may hit different graphics, say a button's label and then its
        // background, and still click if both lead up to the same handler.
        if (clickNow && clickNow == p.click.Get())
            if (auto* h = HandlerOn<IPointerClickHandler>(clickNow)) h->OnPointerClick(data);
    }
    if (data.dragging)
        if (GameObject* drag = p.drag.Get())
            if (auto* h = HandlerOn<IEndDragHandler>(drag)) h->OnEndDrag(data);
}

}  // namespace cascade
