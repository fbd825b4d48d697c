#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cascade {
namespace {

TEST(Event, RaisesInSubscriptionOrder) {
    Event<int> e;
    std::vector<std::string> calls;
    e.Subscribe([&](int v) { calls.push_back(std::string("a").append(std::to_string(v))); });
    e.Subscribe([&](int v) { calls.push_back(std::string("b").append(std::to_string(v))); });
    e.Raise(1);
    e(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST(Event, HandlersMayUnsubscribeThemselvesAndOthersWhileRaised) {
    Event<> e;
    std::vector<char> calls;
    Event<>::Id a = 0, b = 0, c = 0;
    a = e.Subscribe([&] {
        calls.push_back('a');
        e.Unsubscribe(a);  // itself
    });
    b = e.Subscribe([&] {
        calls.push_back('b');
        e.Unsubscribe(c);  // one that has not run yet this time
    });
    c = e.Subscribe([&] { calls.push_back('c'); });
    e.Subscribe([&] {
        calls.push_back('d');
        e.Subscribe([&] { calls.push_back('n'); });  // first called by the next raise
    });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'b', 'd'}));
    calls.clear();
    e.Unsubscribe(b);
    e.Raise();
    EXPECT_EQ(calls, (std::vector<char>{'d', 'n'}));
}

TEST(Event, OnceHandlersAndConnectionsEndThemselves) {
    Event<int> e;
    int once = 0, scoped = 0;
    e.SubscribeOnce([&](int) { ++once; });
    {
        Connection link = e.Connect([&](int) { ++scoped; });
        e.Raise(0);
        e.Raise(0);
    }
    e.Raise(0);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(scoped, 2);
    EXPECT_EQ(e.Count(), 0u);
}

TEST(Event, ConnectionOutlivingItsEventIsHarmless) {
    Connection link;
    {
        Event<> e;
        link = e.Connect([] {});
    }
    link.Disconnect();
    EXPECT_FALSE(link.Connected());
}

}  // namespace
}  // namespace cascade
