// Objects built from templates: the build context, Inject before the first Awake, and builds
// that fail leaving nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/scene/services.h"
#include "engine/scene/template.h"

namespace cascade {
namespace {

// A stand-in for the injection container: services by type.
class TestServices final : public Services {
public:
    // The key is the type T of the argument as the caller's code sees it, so lookup is by exact
    // type: a service bound through a derived reference is not found under its base. Only the
    // address is stored, so the bound object must outlive this container, and binding the same
    // type again replaces the earlier entry.
    template <typename T>
    void Bind(T& service) {
        _bound[std::type_index(typeid(T))] = &service;
    }
    std::string Name() const override { return "test services"; }

protected:
    void* FindService(std::type_index type) const override {
        auto it = _bound.find(type);
        // A missing type is reported as null here. The base class turns that into a null from Find
        // and a MissingService from Get.
        return it == _bound.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::type_index, void*> _bound;
};

// The 3 differs from the -1 a Wired starts with, so "at 3" in a log line proves that injection ran
// before Awake.
struct Settings {
    int volume = 3;
};
struct Unbound {};

using Calls = std::vector<std::string>;
// Shared by the components below, which have no link to the fixture. It outlives each test, so
// SetUp clears it, and tests that loop over cases clear it again per case.
Calls gCalls;

// Gets its settings through Inject and a partner through the Ref its builder sets.
class Wired : public Component {
public:
    explicit Wired(std::string tag) : _tag(std::move(tag)) {}
    Ref<Wired> partner;
    int volume = -1;

protected:
    // The entry is logged after Get has returned, so an injection that throws leaves no ".Inject"
    // line behind.
    void Inject(const Services& services) override {
        Construct(services.Get<Settings>());
        gCalls.push_back(_tag + ".Inject");
    }
    // Writes what the component can see at this moment. With partner set and volume injected it
    // gives "root.Awake with child at 3"; with an empty partner it gives "leaf.Awake at 3".
    void Awake() override {
        gCalls.push_back(_tag + ".Awake" + (partner ? " with " + partner->_tag : "") + " at " +
                         std::to_string(volume));
    }
    void OnEnable() override { gCalls.push_back(_tag + ".OnEnable"); }
    void OnDestroy() override { gCalls.push_back(_tag + ".OnDestroy"); }

private:
    void Construct(Settings& settings) { volume = settings.volume; }
    std::string _tag;
};

// Its Inject throws, because the fixture binds Settings and nothing else. The Awake entry exists
// to be noticed: "needy.Awake" in the log would mean that a component whose injection failed was
// woken.
class NeedsUnbound : public Component {
protected:
    void Inject(const Services& services) override { services.Get<Unbound>(); }
    void Awake() override { gCalls.push_back("needy.Awake"); }
};

class BuildTest : public testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        services.Bind(settings);
    }
    // Runs the scene's part of a frame by hand: starts, updates, then the freeing of destroyed
    // objects. After a failed build it gives leftovers a chance to show themselves in the log.
    void Frame() {
        scene.RunStarts();
        scene.Update();
        scene.DestroyPending();
    }
    // Members are destroyed in reverse order, so the scene and its components go first, while the
    // services and settings they were given still exist.
    Settings settings;
    TestServices services;
    Scene scene;
};

TEST_F(BuildTest, ServicesAreFoundByTypeAndAMissingOneIsNamed) {
    EXPECT_EQ(&services.Get<Settings>(), &settings);
    EXPECT_EQ(services.Find<Unbound>(), nullptr);
    EXPECT_EQ(Services::None().Find<Settings>(), nullptr);
    // A try block is used in place of EXPECT_THROW so that the fields of the exception can be
    // checked as well as its type.
    try {
        services.Get<Unbound>();
        ADD_FAILURE() << "an unbound service was returned";
    } catch (const MissingService& e) {
        EXPECT_EQ(e.Type(), "cascade::(anonymous namespace)::Unbound");
        EXPECT_EQ(e.Provider(), "test services");
        EXPECT_STREQ(e.what(), "cascade::(anonymous namespace)::Unbound is not provided by test services");
    }
}

// A nested Instantiate injects its own objects when its builder returns, so "leaf.Inject" comes
// first, and it is not repeated when the outer build injects root, child and hud. Waking waits for
// the outermost build and then follows the hierarchy: root, child, the leaf under child, and last
// the separate hud.
TEST_F(BuildTest, EverythingABuildMadeIsInjectedInHierarchyOrderThenWakes) {
    FunctionTemplate leaf("Leaf", [](GameObject& o) { o.AddComponent<Wired>("leaf"); });
    FunctionTemplate board("Board", [&](GameObject& o, const BuildContext& context) {
        auto& root = o.AddComponent<Wired>("root");
        GameObject& child = context.scene.CreateObject("child", &o.GetTransform());
        // On a live object this assignment would come too late, since Awake would already have run
        // inside AddComponent.
        root.partner = child.AddComponent<Wired>("child");  // set after AddComponent, seen by Awake
        Instantiate(leaf, context, &child.GetTransform());
        context.scene.CreateObject("hud").AddComponent<Wired>("hud");  // beside it, still the build's
        // At this point the nested build has finished but the outer one has not, so the leaf's
        // injection is the one thing that may have happened.
        EXPECT_TRUE(gCalls == Calls{"leaf.Inject"}) << "woke inside the build";
    });
    GameObject& made = Instantiate(board, {scene, &services});
    EXPECT_EQ(gCalls,
              (Calls{"leaf.Inject", "root.Inject", "child.Inject", "hud.Inject", "root.Awake with child at 3",
                     "root.OnEnable", "child.Awake at 3", "child.OnEnable", "leaf.Awake at 3",
                     "leaf.OnEnable", "hud.Awake at 3", "hud.OnEnable"}));
    EXPECT_FALSE(made.UnderConstruction());
    // The four are the object of the board template, its child, the leaf's object under that
    // child, and the hud.
    EXPECT_EQ(scene.ObjectCount(), 4u);
}

// Awake runs inside AddComponent exactly when the object is live and active, whoever calls it.
TEST_F(BuildTest, AwakeInsideAddComponentDependsOnlyOnWhetherTheObjectIsLive) {
    struct Case {
        const char* name;
        // Adds a Wired to some object and tells whether its Awake ran before AddComponent returned.
        std::function<bool(Scene&, const BuildContext&)> add;
        bool awakeInside;
    };
    // Looks at the log straight after AddComponent returns. On a live object the last entry is
    // already "w.OnEnable"; inside a build nothing has been logged yet, and the empty check keeps
    // back() from being called on an empty vector.
    auto addTo = [](GameObject& o) {
        o.AddComponent<Wired>("w");
        return !gCalls.empty() && gCalls.back() == "w.OnEnable";
    };
    // Turns a check made inside a builder into the form the case table needs. The add function is
    // captured by value because the returned lambda outlives this call's parameter.
    auto inBuild = [](std::function<bool(GameObject&, const BuildContext&)> add) {
        return [add](Scene& s, const BuildContext& context) {
            // Starts as true, so a builder that never ran would fail the cases that expect false.
            bool inside = true;
            // Capturing the locals by reference works because Instantiate runs the builder before
            // it returns.
            FunctionTemplate t("T", [&](GameObject& o, const BuildContext& c) { inside = add(o, c); });
            Instantiate(t, context);
            // Postponed must not mean lost or doubled: after Instantiate returns, the component
            // has been enabled exactly once.
            EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "w.OnEnable"), 1) << "awake once built";
            (void)s;
            return inside;
        };
    };
    const Case cases[] = {
        {"a live object", [&](Scene& s, const BuildContext&) { return addTo(s.CreateObject("o")); }, true},
        {"a live object's new child",
         [&](Scene& s, const BuildContext&) {
             return addTo(s.CreateObject("c", &s.CreateObject("p").GetTransform()));
         },
         true},
        {"the object a template builds",
         inBuild([&](GameObject& o, const BuildContext&) { return addTo(o); }), false},
        {"a child a template builds", inBuild([&](GameObject& o, const BuildContext& c) {
             return addTo(c.scene.CreateObject("c", &o.GetTransform()));
         }),
         false},
        {"another object a template's build makes",
         inBuild([&](GameObject&, const BuildContext& c) { return addTo(c.scene.CreateObject("other")); }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        // A new scene for each case keeps the objects of one case out of the next.
        Scene s;
        EXPECT_EQ(c.add(s, BuildContext(s, &services)), c.awakeInside);
    }
}

TEST_F(BuildTest, AFailedBuildLeavesNothingAndRunsNoCallback) {
    GameObject& board = scene.CreateObject("board");
    // Each case points this at an object of its own failed build. A Ref tests false once its
    // object is destroyed, so it can be checked afterwards where a plain reference would dangle.
    Ref<GameObject> halfBuilt;
    FunctionTemplate broken("Broken", [](GameObject&) { throw std::runtime_error("no mesh"); });
    struct Case {
        const char* name;
        std::function<void(GameObject&, const BuildContext&)> build;
        std::string error;
    };
    const Case cases[] = {
        {"the builder throws after adding components and children",
         [&](GameObject& o, const BuildContext& c) {
             o.AddComponent<Wired>("root");
             GameObject& child = c.scene.CreateObject("child", &o.GetTransform());
             child.AddComponent<Wired>("child");
             halfBuilt = child;
             // The cleanup then meets an object that was already marked destroyed during the
             // build, and must cope with it as well as with live ones.
             Destroy(&child);
             // This object has no parent in the half-built tree, so removing the template's root
             // and its children would not be enough to get rid of it.
             c.scene.CreateObject("beside").AddComponent<Wired>("beside");
             throw std::runtime_error("bad data");
         },
         "bad data"},
        {"a nested template throws",
         [&](GameObject& o, const BuildContext& c) {
             o.AddComponent<Wired>("root");
             halfBuilt = o;
             // The inner failure passes through the outer build unchanged, and the outer object,
             // finished up to here, has to go too.
             Instantiate(broken, c, &o.GetTransform());
         },
         "no mesh"},
        {"a component asks for a service nothing provides",
         [&](GameObject& o, const BuildContext& c) {
             o.AddComponent<Wired>("root");
             halfBuilt = c.scene.CreateObject("needy", &o.GetTransform());
             // The builder itself succeeds here. The error comes later, in the injection step, by
             // which time "root.Inject" may already be in the log. The message gains the asking
             // component and its object's name.
             halfBuilt->AddComponent<NeedsUnbound>();
         },
         "cascade::(anonymous namespace)::Unbound is not provided by test services (asked for by "
         "cascade::(anonymous namespace)::NeedsUnbound on 'needy')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        FunctionTemplate source("Source", c.build);
        try {
            Instantiate(source, {scene, &services}, &board.GetTransform());
            ADD_FAILURE() << "the error did not reach the caller";
        } catch (const std::exception& e) {
            // The right side is a std::string, so the text is compared and not the pointers.
            EXPECT_EQ(e.what(), c.error);
        }
        EXPECT_FALSE(halfBuilt);
        // The one object left is the board, which was made before the build and must survive it.
        EXPECT_EQ(scene.ObjectCount(), 1u);
        EXPECT_EQ(board.GetTransform().ChildCount(), 0u);
        Frame();
        // Injection may have begun before a failure, so ".Inject" entries are allowed, while an
        // Awake, OnEnable or OnDestroy is not. An empty log also passes, as when the builder
        // throws before injection starts.
        EXPECT_THAT(gCalls, testing::Each(testing::EndsWith(".Inject")))
            << "a callback of the half-built object ran";
    }
    // The scene still builds.
    FunctionTemplate fine("Fine", [](GameObject& o) { o.AddComponent<Wired>("fine"); });
    Instantiate(fine, {scene, &services});
    EXPECT_EQ(scene.ObjectCount(), 2u);
}

// A plain TEST is used because the fixture has a scene as a member, and this check needs a time
// when no scene is active. The outcome depends on the build: with NDEBUG a logic_error is thrown,
// without it the process dies with the message.
TEST(BuildWithoutScene, CreatingAnObjectWithNoSceneIsAProgrammerError) {
    ASSERT_EQ(Scene::Active(), nullptr);
#ifdef NDEBUG
    EXPECT_THROW(GameObject::Create("orphan"), std::logic_error);
#else
    EXPECT_DEATH(GameObject::Create("orphan"), "no parent and no active scene");
#endif
}

}  // namespace
}  // namespace cascade
