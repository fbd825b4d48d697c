/*
 * Binds small services into containers and checks which instance a lookup finds, when it is made
 * and in what order instances start and end. Bindings come first, then Start runs the
 * initialisers, and a lookup that fails in a container goes on to its parent. Services take what
 * they need from the container in their constructor, or later in Initialize, and the tests turn on
 * that difference. Global pointers to a test's own list let the services record the order of their
 * calls.
 */
#include "engine/di/container.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"

namespace cascade {
namespace {

struct Store {
    int value = 7;
};
class IClock {
public:
    virtual ~IClock() = default;
    virtual int Now() const = 0;
};
class FixedClock final : public IClock {
public:
    int Now() const override { return 42; }
};
// Takes its collaborators in its constructor, as services do.
class Provider {
public:
    // Both lookups run before the body, so made counts finished instances: if either throws, the
    // count stays as it was.
    explicit Provider(const Services& s) : store(s.Get<Store>()), clock(s.Get<IClock>()) { ++made; }
    Store& store;
    IClock& clock;
    // Shared by all the tests in the process, so a test that counts sets it to 0 first.
    static inline int made = 0;
};

TEST(ContainerTest, AScenesLookupsFallBackToTheApplicationsAndItsOwnBindingsComeFirst) {
    Container application("application");
    Store appStore;
    application.BindInstance(appStore);
    application.BindInterface<IClock, FixedClock>();
    Container scene("scene 'Game'", &application);
    Store sceneStore{1};
    // This scene binds no Store of its own, so the lookup reaches the application's; the other
    // scene's own binding hides it.
    EXPECT_EQ(&scene.Get<Store>(), &appStore);
    Container other("scene 'Other'", &application);
    other.BindInstance(sceneStore);
    EXPECT_EQ(&other.Get<Store>(), &sceneStore);
    EXPECT_EQ(other.Get<IClock>().Now(), 42);
    // Find answers a missing binding with null, where Get throws.
    EXPECT_EQ(application.Find<Provider>(), nullptr);
}

TEST(ContainerTest, AnInterfaceAndItsImplementationShareOneInstance) {
    Container c("application");
    c.BindSingle<FixedClock>().As<IClock>();
    // The cast gives the address of the IClock part of the clock, so the two pointers can be
    // compared as the same type.
    EXPECT_EQ(static_cast<IClock*>(&c.Get<FixedClock>()), &c.Get<IClock>());
    Container onlyInterface("scene 'Game'");
    onlyInterface.BindInterface<IClock, FixedClock>();
    EXPECT_EQ(onlyInterface.Find<FixedClock>(), nullptr) << "bound under the interface alone";
    EXPECT_EQ(&onlyInterface.Get<IClock>(), &onlyInterface.Get<IClock>());
}

// Names the interface it is always found under, as a service of a higher layer does for a lower one.
class NamedClock final : public IClock {
public:
    using AlsoBoundAs = std::tuple<IClock>;
    int Now() const override { return 9; }
};

TEST(ContainerTest, ATypeIsAlsoFoundUnderTheInterfacesItNamesHoweverItIsBound) {
    NamedClock given;
    Container byInstance("scene 'Given'");
    // An instance passed by reference stays the caller's: given is a local declared before the
    // container and so outlives it.
    byInstance.BindInstance(given);
    EXPECT_EQ(&byInstance.Get<IClock>(), &given);
    Container bySingle("scene 'Made'");
    bySingle.BindSingle<NamedClock>();
    EXPECT_EQ(&bySingle.Get<IClock>(), static_cast<IClock*>(&bySingle.Get<NamedClock>()));
    Container plain("scene 'Plain'");
    plain.BindSingle<FixedClock>();
    EXPECT_EQ(plain.Find<IClock>(), nullptr) << "a type that names nothing is bound as itself alone";
}

TEST(ContainerTest, EagerInstancesAreMadeAtStartAndLazyOnesOnFirstRequestEachOnce) {
    Provider::made = 0;
    Container c("application");
    c.BindInstance(std::make_unique<Store>());
    c.BindInterface<IClock, FixedClock>();
    c.BindSingle<Provider>();
    // Start leaves a lazy binding unmade; the first Get makes it and the second returns the same
    // object.
    c.Start();
    EXPECT_EQ(Provider::made, 0) << "lazy";
    Provider& p = c.Get<Provider>();
    EXPECT_EQ(&c.Get<Provider>(), &p);
    EXPECT_EQ(Provider::made, 1);
    EXPECT_EQ(p.clock.Now(), 42);

    Provider::made = 0;
    Container eager("scene 'Game'");
    eager.BindSingle<Provider>().NonLazy();  // bound before what it needs: made only at Start
    eager.BindInstance(std::make_unique<Store>());
    eager.BindInterface<IClock, FixedClock>();
    EXPECT_EQ(Provider::made, 0);
    eager.Start();
    EXPECT_EQ(Provider::made, 1);
}

// Points at the running test's list; it must be set before Start runs an initialiser that writes
// through it.
std::vector<std::string>* gCalls = nullptr;
struct Installer final : IInitializable {
    // Keeps the container and looks nothing up yet, so the Store it reads in Initialize may be
    // bound after it.
    explicit Installer(const Services& s) : services(s) {}
    void Initialize() override {
        gCalls->push_back("installer sees " + std::to_string(services.Get<Store>().value));
    }
    const Services& services;
};
struct Manager {
    void Init() { gCalls->push_back("manager"); }
};

TEST(ContainerTest, InitialisablesRunOnceAfterEveryBindingInBindingOrder) {
    std::vector<std::string> calls;
    gCalls = &calls;
    Container c("scene 'Game'");
    c.BindSingle<Installer>();
    // Manager does not implement IInitializable, so the binding is told which method to call at
    // Start.
    c.BindSingle<Manager>().WithInitialize(&Manager::Init);
    c.BindInstance(std::make_unique<Store>(Store{9}));  // bound after the installer that reads it
    EXPECT_TRUE(calls.empty());
    c.Start();
    EXPECT_EQ(calls, (std::vector<std::string>{"installer sees 9", "manager"}));
    // A second Start throws before running any initialiser, which the unchanged count of two calls
    // shows.
    EXPECT_THROW(c.Start(), BindingError);
    EXPECT_EQ(calls.size(), 2u);
    gCalls = nullptr;
}

// Written by destructors, so it must point at a living list until the container is gone.
std::vector<std::string>* gEnds = nullptr;
struct Ledger {
    ~Ledger() { gEnds->push_back("ledger"); }
    std::vector<std::string> lines;
};
struct Clerk {
    ~Clerk() { gEnds->push_back("clerk"); }
};
// Takes the ledger only once everything is bound, and writes to it as it goes.
struct Auditor final : IInitializable {
    explicit Auditor(const Services& s) : services(s) {}
    // Writes to the ledger as it ends, so the ledger must still exist then. It also needs
    // Initialize to have run, since the pointer is null until that time.
    ~Auditor() override {
        ledger->lines.push_back("closed");
        gEnds->push_back("auditor");
    }
    void Initialize() override { ledger = &services.Get<Ledger>(); }
    const Services& services;
    Ledger* ledger = nullptr;
};

// Ending in the plain reverse of creation would not do: the ledger is made last, during the
// auditor's Initialize, and would go first, leaving the auditor to write to a dead object. The
// lookup itself has to put the auditor ahead of the ledger.
TEST(ContainerTest, AServiceThatResolvesAnotherInInitializeGoesFirst) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*bind)(Container&);
        std::vector<std::string> ends;
    };
    const Case cases[] = {
        {"both created, the ledger only when the auditor initialises",
         [](Container& c) {
             c.BindSingle<Clerk>().NonLazy();
             c.BindSingle<Auditor>();
             c.BindSingle<Ledger>();
         },
         {"auditor", "ledger", "clerk"}},
        {"the auditor given to own",
         [](Container& c) {
             // The auditor exists before the container gets it and before the ledger is bound, so
             // neither of those moments tells that it uses the ledger; the lookup in Initialize
             // does.
             c.BindInstance(std::make_unique<Auditor>(c));
             c.BindSingle<Ledger>();
         },
         {"auditor", "ledger"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ends;
        gEnds = &ends;
        {
            // The inner scope destroys the container while ends is still alive, so the list is
            // complete when it is compared.
            Container container("scene 'Game'");
            c.bind(container);
            container.Start();
        }
        EXPECT_EQ(ends, c.ends);
        gEnds = nullptr;
    }
}

// Copies store in Awake, so storeAtAwake stays null if the injection comes after the waking.
struct Needs : Component {
    void Inject(const Services& s) override { Construct(s.Get<Store>()); }
    void Construct(Store& s) { store = &s; }
    void Awake() override { storeAtAwake = store; }
    Store* store = nullptr;
    Store* storeAtAwake = nullptr;
};
struct Plain : Component {};

TEST(ContainerTest, InstantiatingATemplateInjectsEveryComponentThatAsksBeforeItWakes) {
    Scene scene;
    Container application("application");
    Store store;
    application.BindInstance(store);
    Container c("scene 'Game'", &application, &scene);
    FunctionTemplate board("Board", [](GameObject& o) {
        o.AddComponent<Plain>();
        o.AddComponent<Needs>();
        GameObject& row = GameObject::Create("row", &o.GetTransform());
        row.AddComponent<Needs>();
        GameObject& cell = GameObject::Create("cell", &row.GetTransform());
        cell.SetActive(false);  // inactive children are injected too
        cell.AddComponent<Needs>();
    });
    GameObject& object = c.Instantiate(board);
    // The argument true takes in inactive objects; without it the cell's component would be
    // missing from the three.
    std::vector<Needs*> all = object.GetComponentsInChildren<Needs>(true);
    ASSERT_EQ(all.size(), 3u);
    for (Needs* n : all) EXPECT_EQ(n->store, &store);
    EXPECT_EQ(all[0]->storeAtAwake, &store) << "Construct came before Awake";
    EXPECT_EQ(all[1]->storeAtAwake, &store);
    // This container was built without a scene and the call gives no parent, so the new object
    // would have nowhere to go.
    EXPECT_THROW(application.Instantiate(board), std::logic_error) << "neither a parent nor a scene";
}

TEST(ContainerTest, AMissingBindingNamesTheTypeAndTheContainer) {
    Container application("application");
    Container c("scene 'Game'", &application);
    try {
        c.Get<Store>();
        FAIL();
    } catch (const MissingService& e) {
        // The message names the container that was asked, although the lookup went on to the
        // application and failed there too.
        EXPECT_STREQ(e.what(), "cascade::(anonymous namespace)::Store is not provided by scene 'Game'");
    }
    c.BindSingle<Provider>();  // needs a Store nobody bound
    EXPECT_THROW(c.Get<Provider>(), MissingService);
    c.BindInstance(std::make_unique<Store>());
    c.BindInterface<IClock, FixedClock>();
    // The first failure came from inside Provider's constructor. It must leave neither a half-made
    // instance nor a mark that creation is under way, or this Get would fail as well.
    EXPECT_NO_THROW(c.Get<Provider>()) << "a failed creation is tried again";
}

// Asks for itself while it is being made; unless the container notices, the constructor would call
// itself without end.
struct Loop {
    explicit Loop(const Services& s) { s.Get<Loop>(); }
};

TEST(ContainerTest, ABindingMadeTwiceOrAfterStartOrNeedingItselfIsRefused) {
    Container c("application");
    Store a, b;
    c.BindInstance(a);
    try {
        c.BindInstance(b);
        FAIL();
    } catch (const BindingError& e) {
        EXPECT_NE(std::string(e.what()).find("Store is bound twice in application"), std::string::npos)
            << e.what();
    }
    c.BindSingle<FixedClock>().As<IClock>();
    // IClock is already taken by the As above. The extra parentheses keep the macro from splitting
    // the call at the comma between the template arguments.
    EXPECT_THROW((c.BindInterface<IClock, FixedClock>()), BindingError);
    // The refused second binding leaves the first in place.
    EXPECT_EQ(&c.Get<Store>(), &a);
    c.BindSingle<Loop>();
    EXPECT_THROW(c.Get<Loop>(), BindingError);
    c.Start();
    // The Store and IClock that Provider needs are bound, so its construction succeeds and the
    // error comes from binding after Start.
    EXPECT_THROW(c.BindInstance(std::make_unique<Provider>(c)), BindingError);
}

}  // namespace
}  // namespace cascade
