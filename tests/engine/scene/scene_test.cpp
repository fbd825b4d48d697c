/*
 * Runs a scene through a stand-alone frame loop and checks callback order, deferred destruction,
 * hierarchy searches, transform math and object templates. Recorder components append
 * "tag.Callback" strings to one shared log, and the tests compare the whole log or count single
 * entries in it. A frame is starts, then updates, then pending destruction, and the expected logs
 * depend on that order. Hooks on a Recorder let a test change the scene from inside a callback,
 * while the scene is still running its starts, updates or teardown.
 */
#include "engine/scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/template.h"

namespace cascade {
namespace {

// Shared by all Recorders and alive longer than any Scene here, so a callback that runs while a
// scene is torn down still has somewhere to write.
std::vector<std::string> gCalls;

// The log entry is written before the hook runs, so a callback shows up in the log ahead of
// whatever its hook causes.
class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : _tag(std::move(tag)) {}
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onDestroy;

protected:
    void Awake() override { gCalls.push_back(_tag + ".Awake"); }
    void OnEnable() override { gCalls.push_back(_tag + ".OnEnable"); }
    void Start() override {
        gCalls.push_back(_tag + ".Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        gCalls.push_back(_tag + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override { gCalls.push_back(_tag + ".FixedUpdate"); }
    void OnDisable() override { gCalls.push_back(_tag + ".OnDisable"); }
    void OnDestroy() override {
        gCalls.push_back(_tag + ".OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

private:
    std::string _tag;
};

// Compares whole entries: "a.Update" does not match "late.Update".
size_t Count(const std::string& call) {
    return size_t(std::count(gCalls.begin(), gCalls.end(), call));
}

// GoogleTest builds a new fixture for each test, so the scene starts empty by itself; only the
// global log needs clearing.
class SceneTest : public testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    // The frame loop's component phases and the end of the frame.
    void Frame() {
        // Starts come first so that a component gets Start before its first Update. Destruction
        // comes last so that objects destroyed during the frame stay valid until it ends.
        // FixedUpdate is not part of this and is called directly where a test needs it.
        scene.RunStarts();
        scene.Update();
        scene.DestroyPending();
    }
    Scene scene;
};

using Calls = std::vector<std::string>;

TEST_F(SceneTest, LifecycleRunsInOrder) {
    GameObject& o = scene.CreateObject("o");
    o.AddComponent<Recorder>("r");
    EXPECT_EQ(gCalls, (Calls{"r.Awake", "r.OnEnable"}));
    Frame();
    Frame();
    scene.FixedUpdate();
    o.SetActive(false);
    Frame();  // an inactive object gets no Update
    // Reactivation brings a second OnEnable but no second Awake or Start; those run once per
    // component.
    o.SetActive(true);
    Destroy(&o);
    EXPECT_EQ(scene.ObjectCount(), 1u) << "destruction waits for the end of the frame";
    Frame();
    // The two full frames give one Start and two Updates. Between the second OnEnable and the last
    // OnDisable there is no Update, because the object was already marked destroyed when the final
    // frame reached its update phase.
    EXPECT_EQ(gCalls, (Calls{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.Update", "r.FixedUpdate",
                             "r.OnDisable", "r.OnEnable", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(SceneTest, ComponentsOnInactiveObjectsWakeWhenActivated) {
    GameObject& parent = scene.CreateObject("parent");
    GameObject& child = scene.CreateObject("child", &parent.GetTransform());
    parent.SetActive(false);
    // The child's own active flag is still on; it is the inactive parent that holds Awake back.
    auto& r = child.AddComponent<Recorder>("c");
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FALSE(r.IsActiveAndEnabled());
    parent.SetActive(true);
    EXPECT_EQ(gCalls, (Calls{"c.Awake", "c.OnEnable"}));
    // Disabled after Awake but before the first RunStarts, so the component is enabled for no
    // start phase and the frame adds neither Start nor Update.
    r.SetEnabled(false);
    Frame();
    EXPECT_EQ(gCalls, (Calls{"c.Awake", "c.OnEnable", "c.OnDisable"})) << "a disabled component never starts";
}

TEST_F(SceneTest, ComponentAddedDuringUpdateStartsNextFrameBeforeItsUpdate) {
    GameObject& o = scene.CreateObject("o");
    auto& spawner = o.AddComponent<Recorder>("s");
    spawner.onUpdate = [&](Recorder& self) {
        self.onUpdate = nullptr;
        scene.CreateObject("late").AddComponent<Recorder>("n");
    };
    Frame();
    Frame();
    // In frame one the hook creates "n" in the middle of the update pass: Awake and OnEnable run
    // at once, but that pass does not update it. Frame two starts "n" first and then updates "s"
    // and "n" in creation order.
    EXPECT_EQ(gCalls, (Calls{"s.Awake", "s.OnEnable", "s.Start", "s.Update", "n.Awake", "n.OnEnable",
                             "n.Start", "s.Update", "n.Update"}));
}

TEST_F(SceneTest, DestroyIsDeferredAndWeakReferencesNoticeIt) {
    GameObject& parent = scene.CreateObject("parent");
    GameObject& child = scene.CreateObject("child", &parent.GetTransform());
    auto& r = child.AddComponent<Recorder>("c");
    Ref<GameObject> parentRef = parent;
    Ref<Recorder> componentRef = r;
    // The references cover the parent and the child's component, the watch covers the child
    // itself. Only the parent is destroyed explicitly, so the other two show that the whole
    // subtree goes.
    LifetimeWatch watch = child.Watch();

    Destroy(&parent);
    Destroy(&parent);  // twice is harmless
    EXPECT_TRUE(parentRef) << "still there until the frame ends";
    // The mark reaches descendants as soon as Destroy is called on the parent, although the memory
    // stays until DestroyPending.
    EXPECT_TRUE(child.Destroyed());
    scene.DestroyPending();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(componentRef.Get(), nullptr);
    EXPECT_FALSE(watch.Alive());
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_EQ(gCalls.back(), "c.OnDestroy");
}

// What is in a doomed subtree when Destroy() is called, or comes under it before the frame's
// end, goes at the end of the frame, each with one OnDestroy, wherever it has moved meanwhile.
TEST_F(SceneTest, EverythingOfADoomedSubtreeGoesOnceAndNothingKeepsPointingAtIt) {
    struct Case {
        const char* name;
        // Given the doomed parent, its child and a living object; runs in the frame.
        std::function<void(GameObject& parent, GameObject& child, GameObject& live)> act;
    };
    const Case cases[] = {
        {"child destroyed before its parent",
         [](GameObject& parent, GameObject& child, GameObject&) {
             // The child is doomed twice, by its own Destroy and through its parent, and must
             // still get a single OnDestroy.
             Destroy(&child);
             Destroy(&parent);
         }},
        {"child's component destroyed before its parent",
         [](GameObject& parent, GameObject& child, GameObject&) {
             Destroy(child.GetComponent<Recorder>());
             Destroy(&parent);
         }},
        {"child moved to a living object after the parent's Destroy",
         [](GameObject& parent, GameObject& child, GameObject& live) {
             // Leaving the subtree after Destroy does not rescue the child, and the new parent
             // must not keep a pointer to it once it is freed.
             Destroy(&parent);
             child.GetTransform().SetParent(&live.GetTransform());
         }},
        {"child moved to a living object in the parent's OnDestroy",
         [](GameObject& parent, GameObject& child, GameObject& live) {
             // The move happens in the middle of the teardown, when the parent's callback is
             // already running.
             parent.GetComponent<Recorder>()->onDestroy = [&](Recorder&) {
                 child.GetTransform().SetParent(&live.GetTransform());
             };
             Destroy(&parent);
         }},
        {"child moved to the root in the parent's OnDestroy",
         [](GameObject& parent, GameObject& child, GameObject&) {
             parent.GetComponent<Recorder>()->onDestroy = [&](Recorder&) {
                 child.GetTransform().SetParent(nullptr);
             };
             Destroy(&parent);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        {
            // Each case has its own scene inside this block, so anything logged by the scene's
            // destructor is in gCalls before the last check below.
            Scene s;
            GameObject& live = s.CreateObject("live");
            GameObject& parent = s.CreateObject("parent");
            parent.AddComponent<Recorder>("p");
            GameObject& child = s.CreateObject("child", &parent.GetTransform());
            child.AddComponent<Recorder>("c");
            Ref<GameObject> childRef = child;
            // Both components are started before the case acts, so a missing c.Update later comes
            // from the destruction and not from a missing Start.
            s.RunStarts();
            c.act(parent, child, live);
            // Runs between Destroy and DestroyPending, the phase in which a doomed but still
            // existing child could wrongly be updated.
            s.Update();
            s.DestroyPending();
            EXPECT_EQ(Count("p.OnDestroy"), 1u);
            EXPECT_EQ(Count("c.OnDestroy"), 1u);
            EXPECT_FALSE(childRef);
            EXPECT_EQ(s.ObjectCount(), 1u);
            EXPECT_EQ(live.GetTransform().ChildCount(), 0u) << "a freed child left in a living parent";
            EXPECT_EQ(s.RootObjects(), std::vector<GameObject*>{&live});
            // A second pass over the hierarchy after the child is freed; a leftover pointer to it
            // would be followed here.
            s.Update();
            s.DestroyPending();
        }
        EXPECT_EQ(Count("c.Update"), 0u) << "a doomed child updated after Destroy";
    }
}

TEST_F(SceneTest, WhatComesUnderADoomedObjectIsDoomedToo) {
    GameObject& parent = scene.CreateObject("parent");
    auto& dying = parent.AddComponent<Recorder>("p");
    Ref<GameObject> lateChild;
    // Creates a new object under the dying one while its OnDestroy runs, so the teardown has to
    // pick up a child that did not exist when it began.
    dying.onDestroy = [&](Recorder& self) {
        GameObject& late = scene.CreateObject("late", &self.GetTransform());
        late.AddComponent<Recorder>("late");
        lateChild = late;
    };
    GameObject& adopted = scene.CreateObject("adopted");
    adopted.AddComponent<Recorder>("a");
    // One normal frame first, so both components have started and updated once; that is the single
    // a.Update counted at the end.
    Frame();
    Destroy(&parent);
    adopted.GetTransform().SetParent(&parent.GetTransform());  // under a doomed object: doomed too
    EXPECT_TRUE(adopted.Destroyed());
    Frame();
    EXPECT_FALSE(lateChild);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_EQ(Count("late.Awake"), 0u) << "born doomed, it never wakes";
    EXPECT_EQ(Count("a.OnDestroy"), 1u);
    EXPECT_EQ(Count("a.Update"), 1u) << "only in the frame before";
}

TEST_F(SceneTest, StartSkipsWhatAnEarlierStartOfTheSameBatchDestroyed) {
    GameObject& first = scene.CreateObject("first");
    GameObject& second = scene.CreateObject("second");
    // Both Starts belong to the same RunStarts, and "a" goes first because it was added first. "b"
    // has already had Awake, so it still gets OnDestroy although it never starts.
    first.AddComponent<Recorder>("a").onStart = [&](Recorder&) { Destroy(&second); };
    second.AddComponent<Recorder>("b");
    Frame();
    EXPECT_EQ(Count("b.Start"), 0u);
    EXPECT_EQ(Count("b.Update"), 0u);
    EXPECT_EQ(Count("b.OnDestroy"), 1u);
}

TEST_F(SceneTest, DestroyingOneComponentKeepsTheObject) {
    GameObject& o = scene.CreateObject("o");
    auto& a = o.AddComponent<Recorder>("a");
    o.AddComponent<Recorder>("b");
    Ref<Recorder> ref = a;
    Destroy(&a);
    // Lookup skips a component from the moment it is marked, before the frame frees it.
    // Components() is checked only after the frame, when the entry itself is gone.
    EXPECT_EQ(o.GetComponents<Recorder>().size(), 1u) << "a destroyed component is no longer found";
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.Components().size(), 1u);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "a.OnDestroy"), 1);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "b.Update"), 1);
}

TEST_F(SceneTest, ComponentsAreFoundInHierarchyOrder) {
    // root(r) -> [a(a) -> [a1(a1)], b(b)]
    GameObject& root = scene.CreateObject("root");
    GameObject& a = scene.CreateObject("a", &root.GetTransform());
    GameObject& a1 = scene.CreateObject("a1", &a.GetTransform());
    GameObject& b = scene.CreateObject("b", &root.GetTransform());
    // Recorders are added in the order b, a1, a, root, which is the reverse of the expected
    // result, so a search that followed creation order would fail.
    for (auto [o, tag] : {std::pair{&b, "b"}, {&a1, "a1"}, {&a, "a"}, {&root, "r"}})
        o->AddComponent<Recorder>(tag);
    b.SetActive(false);
    // Inactive objects are left out by default, so "b" is missing and three remain; passing true
    // brings it back as the fourth.
    std::vector<Recorder*> active = root.GetComponentsInChildren<Recorder>();
    std::vector<Recorder*> all = root.GetComponentsInChildren<Recorder>(true);
    ASSERT_EQ(active.size(), 3u);
    ASSERT_EQ(all.size(), 4u);
    // The walk is depth first with a parent before its children: root, a, a1, then b. "a1" comes
    // before "b" although it lies deeper.
    EXPECT_EQ(all[0], root.GetComponent<Recorder>());
    EXPECT_EQ(all[1], a.GetComponent<Recorder>());
    EXPECT_EQ(all[2], a1.GetComponent<Recorder>());
    EXPECT_EQ(all[3], b.GetComponent<Recorder>());
    EXPECT_EQ(a.GetComponentInChildren<Recorder>(), a.GetComponent<Recorder>())
        << "the object itself comes first";
    // The upward search also begins at the object itself, not at its parent.
    EXPECT_EQ(a1.GetComponentInParent<Recorder>(), a1.GetComponent<Recorder>());
    EXPECT_EQ(scene.Find("a1"), &a1);
}

TEST_F(SceneTest, ReparentingKeepsWorldOrLocalValues) {
    GameObject& parent = scene.CreateObject("parent");
    Transform& p = parent.GetTransform();
    p.SetPosition({10, 0, 0});
    // After this yaw of 90 degrees the parent's forward is world +X and its right is world -Z.
    p.SetRotation(Quat::Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});

    GameObject& o = scene.CreateObject("o");
    Transform& t = o.GetTransform();
    t.SetPosition({10, 0, 5});
    // Keeps the world values. The offset from the parent is (0, 0, 5), which is -5 along its right
    // axis, and its scale of 2 makes that a local x of -2.5. The local scale becomes 1 / 2 = 0.5.
    t.SetParent(&p, true);
    EXPECT_TRUE(Approximately(t.Position(), {10, 0, 5}));
    EXPECT_TRUE(Approximately(t.LocalPosition(), {-2.5f, 0, 0})) << "5 forward is 2.5 to the parent's left";
    EXPECT_TRUE(Approximately(t.LocalScale(), {0.5f, 0.5f, 0.5f}));

    t.SetParent(nullptr, false);
    EXPECT_TRUE(Approximately(t.Position(), {-2.5f, 0, 0})) << "local values kept, now relative to the world";

    // The same numbers backwards: local x -2.5 times scale 2 is -5 along world -Z, so +5 in z from
    // (10, 0, 0).
    t.SetParent(&p, false);
    EXPECT_TRUE(Approximately(t.Position(), {10, 0, 5}));
    EXPECT_EQ(p.ChildCount(), 1u);
    t.SetParent(&t);  // a cycle is refused
    EXPECT_EQ(t.Parent(), &p);
}

TEST_F(SceneTest, RotateAroundSwingsPositionAndTurnsRotationInWorldSpace) {
    // A camera above the origin looking down, swung 10 degrees back about the world's right axis.
    Transform& camera = scene.CreateObject("camera").GetTransform();
    camera.SetPosition({0, 12, 0});
    camera.SetRotation(Quat::Euler(90, 0, 0));
    camera.RotateAround(Vec3::Zero(), Vec3::Right(), -10);
    const float r = 10 * 3.14159265f / 180;
    // The height of 12 turns into about 11.82 up and 2.08 back, and the pitch drops from 90 to 80
    // degrees.
    EXPECT_TRUE(Approximately(camera.Position(), {0, 12 * std::cos(r), -12 * std::sin(r)}));
    EXPECT_TRUE(Approximately(camera.EulerAngles(), {80, 0, 0}));
    EXPECT_TRUE(Approximately(camera.Forward(), (Vec3::Zero() - camera.Position()).Normalized()))
        << "still facing the point it turned around";

    // Under a moved, turned and scaled parent the point and axis are still the world's.
    Transform& parent = scene.CreateObject("parent").GetTransform();
    parent.SetPosition({3, 0, 0});
    parent.SetRotation(Quat::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    Transform& child = scene.CreateObject("child", &parent).GetTransform();
    child.SetPosition({5, 0, 0});
    // The offset from the point is (2, 0, 0), and a quarter turn about up makes it (0, 0, -2).
    // That is 2 along the parent's right axis, so scale 2 leaves a local x of 1.
    child.RotateAround({3, 0, 0}, Vec3::Up(), 90);
    EXPECT_TRUE(Approximately(child.Position(), {3, 0, -2})) << "2 right of the point swings to 2 back";
    EXPECT_TRUE(Approximately(child.EulerAngles(), {0, 180, 0})) << "the parent's quarter turn plus its own";
    EXPECT_TRUE(Approximately(child.LocalPosition(), {1, 0, 0}))
        << "(0, 0, -2) from a parent facing right, scaled 2";
}

TEST_F(SceneTest, ReparentingUnderAnInactiveParentDisables) {
    GameObject& off = scene.CreateObject("off");
    off.SetActive(false);
    GameObject& o = scene.CreateObject("o");
    o.AddComponent<Recorder>("r");
    o.GetTransform().SetParent(&off.GetTransform());
    // SetParent itself triggers OnDisable: no frame has run and SetActive was not called on this
    // object.
    EXPECT_EQ(gCalls, (Calls{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    EXPECT_FALSE(o.ActiveInHierarchy());
}

struct CounterData {
    int value = 0;
};
class Counter : public Component {
public:
    int value = 0;
    // Stays -1 until Awake runs, so a skipped Awake differs from one that saw the default value of
    // 0.
    int valueAtAwake = -1;

protected:
    void Awake() override { valueAtAwake = value; }
};

TEST_F(SceneTest, TemplatesBuildCompleteObjectsAndCarryEditedData) {
    auto source = std::make_shared<DataTemplate<CounterData>>(
        "Counter", CounterData{1},
        [](GameObject& o, const CounterData& d) { o.AddComponent<Counter>().value = d.value; });
    Resources::Register("Prefabs/Counter", source);
    auto loaded = Resources::Load<DataTemplate<CounterData>>("Prefabs/Counter");
    // Compares pointers: loading hands back the registered template itself, which is why the edit
    // below affects later instances.
    ASSERT_EQ(loaded, source);
    EXPECT_EQ(Resources::Load("Prefabs/Missing"), nullptr);

    GameObject& first = Instantiate(*loaded, scene);
    // The first instance keeps 1, because the builder copied the number into its Counter when it
    // ran.
    loaded->GetData().value = 7;  // a pool recolouring its template
    GameObject& second = Instantiate(*loaded, scene, {1, 2, 3}, Quat::Identity());
    EXPECT_EQ(first.Name(), "Counter");
    EXPECT_EQ(first.GetComponent<Counter>()->value, 1);
    EXPECT_EQ(second.GetComponent<Counter>()->value, 7);
    // The builder sets the value only after AddComponent returns. An Awake inside AddComponent
    // would have recorded 0, so the 7 shows that Instantiate holds Awake back until the builder is
    // done.
    EXPECT_EQ(second.GetComponent<Counter>()->valueAtAwake, 7)
        << "Awake runs after the builder filled the object";
    EXPECT_TRUE(Approximately(second.GetTransform().Position(), {1, 2, 3}));
    // The registry is reached through static functions and is not part of the fixture, so the
    // entry would otherwise remain for later tests in the same process.
    Resources::Clear();
}

}  // namespace
}  // namespace cascade
