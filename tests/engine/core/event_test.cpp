/*
 * Pins down what happens when an Event's handlers come and go, above all while it is being raised.
 * Subscribe and SubscribeOnce return a Connection that owns the subscription: disconnecting or
 * destroying it ends the calls, and moving it hands them to a new owner. The tests record calls in
 * lists and counters and compare them with a traced order.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cascade {
namespace {

TEST(Event, RaisesInSubscriptionOrder) {
    Event<int> e;
    std::vector<std::string> calls;
    // Kept in a variable because the subscription lasts only as long as its Connection;
    // SubscribeForever needs none.
    Connection a = e.Subscribe([&](int v) { calls.push_back(std::string("a").append(std::to_string(v))); });
    e.SubscribeForever([&](int v) { calls.push_back(std::string("b").append(std::to_string(v))); });
    e.Raise(1);
    e(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST(Event, HandlersMayDisconnectThemselvesAndOthersWhileRaised) {
    Event<> e;
    std::vector<char> calls;
    // Declared ahead of the handlers, which capture these by reference and use them only once the
    // event is raised.
    Connection a, b, c, d, n;
    a = e.Subscribe([&] {
        calls.push_back('a');
        a.Disconnect();  // itself
    });
    b = e.Subscribe([&] {
        calls.push_back('b');
        c.Disconnect();  // one that has not run yet this time
    });
    c = e.Subscribe([&] { calls.push_back('c'); });
    d = e.Subscribe([&] {
        calls.push_back('d');
        // The check keeps the second raise from subscribing again and replacing n.
        if (!n.Connected()) n = e.Subscribe([&] { calls.push_back('n'); });  // first called by the next raise
    });
    e.Raise();
    // c is missing because b cut it off before its turn, and n because it joined during this
    // raise.
    EXPECT_EQ(calls, (std::vector<char>{'a', 'b', 'd'}));
    calls.clear();
    b.Disconnect();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<char>{'d', 'n'}));
    EXPECT_FALSE(a.Connected());
    EXPECT_TRUE(d.Connected());
}

TEST(Event, OnceHandlersAndConnectionsEndThemselves) {
    Event<int> e;
    int once = 0, scoped = 0, droppedOnce = 0, nested = 0;
    Connection first = e.SubscribeOnce([&](int v) {
        ++once;
        // Only the value 0 raises again, so the nesting stops after one level. If the one-shot
        // were removed after its call, once would reach 2.
        if (v == 0) e.Raise(1);  // raised again from inside: the one-shot is gone already
    });
    Connection nestedLink = e.Subscribe([&](int) { ++nested; });
    {
        Connection link = e.Subscribe([&](int) { ++scoped; });
        Connection never = e.SubscribeOnce([&](int) { ++droppedOnce; });
        never.Disconnect();
        e.Raise(0);
        e.Raise(0);
    }
    EXPECT_FALSE(first.Connected());
    nestedLink.Disconnect();
    e.Raise(0);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(droppedOnce, 0);
    // The first Raise(0) reaches this handler twice, through the nested raise and then directly,
    // and the second once. The last raise comes after the scope has dropped the link.
    EXPECT_EQ(scoped, 3);  // the nested raise counts
    EXPECT_EQ(nested, 3);
    EXPECT_EQ(e.Count(), 0u);
}

TEST(Event, ConnectionsEndWithTheirOwnerAndOutliveTheirEventHarmlessly) {
    struct Listener {
        explicit Listener(Event<int>& e, std::shared_ptr<int> seen)
            : seen(std::move(seen)), link(e.Subscribe([this](int v) { *this->seen += v; })) {}
        // Must stay declared before link: it is then set before the handler can run, and link is
        // destroyed first, ending the calls while seen still exists.
        std::shared_ptr<int> seen;
        Connection link;
    };
    Event<int> e;
    auto seen = std::make_shared<int>(0);
    auto listener = std::make_unique<Listener>(e, seen);
    e.Raise(2);
    Connection moved = std::move(listener->link);  // the link follows its new owner
    EXPECT_FALSE(listener->link.Connected());
    listener.reset();
    // The handler still holds a pointer to the listener just freed, and moved now keeps it
    // subscribed, so this must come before the next raise.
    moved.Disconnect();
    e.Raise(5);  // under ASan: nothing reaches the freed listener
    EXPECT_EQ(*seen, 2);

    Connection outliving;
    {
        Event<> gone;
        outliving = gone.Subscribe([] {});
        EXPECT_TRUE(outliving.Connected());
    }
    EXPECT_FALSE(outliving.Connected());
    // Disconnecting after the event is gone must do nothing.
    outliving.Disconnect();
}

}  // namespace
}  // namespace cascade
