// Multicast events: order, changes during a raise, dead owners, subscriptions, the locked twin.

#include "engine/scene/event.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include <gmock/gmock.h>

#include "engine/scene/sync_event.hpp"
#include "tests/engine/scene/scene_fixture.hpp"

using namespace eng;
using eng::test::SceneTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct Listener {
    std::string name;
    std::vector<std::string>* out;
    void Handler(int v) { out->push_back(name + std::to_string(v)); }
    void Other(int v) { out->push_back(name + "-other" + std::to_string(v)); }
};

TEST(Event, RunsListenersInJoinOrderAndRemovesTheMostRecentMatch) {
    std::vector<std::string> out;
    Listener a{"a", &out}, b{"b", &out};
    Event<int> e;
    e.Raise(0);  // nobody listens: nothing happens
    e.Add(&a, &Listener::Handler);
    e.Add(&b, &Listener::Handler);
    e.Add(&a, &Listener::Handler);
    e.Add(&a, &Listener::Other);
    Subscription s = e.Add([&](int v) { out.push_back("fn" + std::to_string(v)); });
    EXPECT_EQ(e.Count(), 5);

    e.Remove(&a, &Listener::Handler);  // the second join of a.Handler
    e.Remove(&b, &Listener::Other);    // never joined: nothing
    e.Raise(1);
    EXPECT_THAT(out, ElementsAre("a1", "b1", "a-other1", "fn1"));

    out.clear();
    e.Remove(&a, &Listener::Handler);  // "remove, then add" moves it to the end
    e.Add(&a, &Listener::Handler);
    e.Invoke(2);
    EXPECT_THAT(out, ElementsAre("b2", "a-other2", "fn2", "a2"));
}

TEST(Event, ChangesDuringARaiseCountFromTheNextRaiseExceptThatLeaversAreSkipped) {
    std::vector<std::string> out;
    Listener late{"late", &out}, victim{"victim", &out};
    Event<int> e;
    Subscription first = e.Add([&](int v) {
        out.push_back("first" + std::to_string(v));
        if (v == 1) {
            e.Add(&late, &Listener::Handler);
            e.Remove(&victim, &Listener::Handler);
        }
    });
    e.Add(&victim, &Listener::Handler);
    e.Raise(1);
    EXPECT_THAT(out, ElementsAre("first1"));
    out.clear();
    e.Raise(2);
    EXPECT_THAT(out, ElementsAre("first2", "late2"));
}

TEST(Event, ANestedRaiseAndAThrowingListenerLeaveTheListIntact) {
    std::vector<std::string> out;
    Event<int> e;
    Subscription a = e.Add([&](int v) {
        out.push_back("a" + std::to_string(v));
        if (v == 1)
            e.Raise(2);
    });
    Subscription thrower = e.Add([&](int v) {
        if (v == 3)
            throw std::runtime_error("listener failed");
    });
    Subscription b = e.Add([&](int v) { out.push_back("b" + std::to_string(v)); });
    e.Raise(1);
    EXPECT_THAT(out, ElementsAre("a1", "a2", "b2", "b1"));

    out.clear();
    EXPECT_THROW(e.Raise(3), std::runtime_error);  // and the rest of that raise is skipped
    EXPECT_THAT(out, ElementsAre("a3"));
    thrower.Reset();
    out.clear();
    e.Raise(4);
    EXPECT_THAT(out, ElementsAre("a4", "b4"));
}

TEST(Event, SubscriptionsLeaveOnResetDestructionAndMoveAndSurviveClear) {
    int calls = 0;
    auto event = std::make_unique<Event<>>();
    {
        Subscription scoped = event->Add([&] { ++calls; });
        event->Raise();
    }
    event->Raise();
    EXPECT_EQ(calls, 1);

    Subscription moved = event->Add([&] { ++calls; });
    Subscription target = std::move(moved);
    EXPECT_FALSE(moved);
    event->Raise();
    EXPECT_EQ(calls, 2);
    target = event->Add([&] { calls += 10; });  // assigning drops the old listener
    event->Raise();
    EXPECT_EQ(calls, 12);
    EXPECT_EQ(event->Count(), 1);

    event->Clear();
    EXPECT_FALSE(event->HasListeners());
    Subscription after = event->Add([&] { ++calls; });
    target.Reset();  // stale after Clear: must not remove the new listener
    event->Raise();
    EXPECT_EQ(calls, 13);

    event.reset();
    after.Reset();  // the event is gone
}

// A level build re-joins every pooled object in the order it is initialised: leaving by the
// handed-back join must keep that order, while listeners left earlier stay gone and a
// most-recent Remove still finds its own join among the marked ones.
TEST(Event, JoinsLeftAndMadeAgainRunInTheirNewOrder) {
    std::vector<std::string> out;
    std::vector<Listener> objects;
    for (int i = 0; i < 40; ++i)
        objects.push_back({"o" + std::to_string(i), &out});
    Listener fixed{"fixed", &out};
    Event<int> e;
    e.Add(&fixed, &Listener::Handler);
    std::vector<Subscription> joins(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
        joins[i] = e.Join(&objects[i], &Listener::Handler);

    // Rebuild: odd objects first, then the even ones; o0 is not in the new level.
    std::vector<std::string> expected = {"fixed1"};
    for (int pass = 1; pass >= 0; --pass)
        for (std::size_t i = static_cast<std::size_t>(pass); i < objects.size(); i += 2) {
            joins[i].Reset();
            if (i == 0)
                continue;
            joins[i] = e.Join(&objects[i], &Listener::Handler);
            expected.push_back(objects[i].name + "1");
        }
    EXPECT_EQ(e.Count(), 40);
    e.Raise(1);
    EXPECT_EQ(out, expected);

    out.clear();
    e.Remove(&objects[3], &Listener::Handler);
    e.Remove(&fixed, &Listener::Handler);
    e.Raise(2);
    ASSERT_EQ(out.size(), 38u);
    EXPECT_EQ(out.front(),
              "o1"
              "2");
    EXPECT_EQ(std::count(out.begin(), out.end(),
                         "o3"
                         "2"),
              0);
}

class Owner : public Component {
public:
    void Handler(int v) { seen.push_back(v); }
    std::vector<int> seen;
};

TEST_F(SceneTest, ListenersOfDestroyedOwnersAreSkippedAndDropped) {
    Event<int> e;
    SceneObject& o = CreateObject("O");
    Owner& owner = o.AddComponent<Owner>();
    Owner& survivor = CreateObject("S").AddComponent<Owner>();
    e.Add(&owner, &Owner::Handler);
    e.Add(&survivor, &Owner::Handler);
    e.Raise(1);
    Destroy(o);  // the hooks run only at teardown, but the listener is already dead
    EXPECT_EQ(e.Count(), 1);
    e.Raise(2);
    EXPECT_THAT(owner.seen, ElementsAre(1));
    EXPECT_THAT(survivor.seen, ElementsAre(1, 2));
    Frame();  // the owner's memory goes; the event no longer names it
    e.Raise(3);
    EXPECT_THAT(survivor.seen, ElementsAre(1, 2, 3));
}

TEST(SyncEvent, ListenersMayLeaveFromInsideWhileOtherThreadsRaise) {
    SyncEvent<int> e;
    std::atomic<int> total{0};
    Subscription self;
    self = e.Add([&](int v) {
        total += v;
        self.Reset();  // leaves from inside its own call: no deadlock
    });
    Subscription steady = e.Add([&](int v) { total += v; });
    e.Raise(1);
    EXPECT_EQ(total.load(), 2);
    EXPECT_EQ(e.Count(), 1);

    std::vector<std::thread> raisers;
    for (int t = 0; t < 4; ++t)
        raisers.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                e.Raise(1);
        });
    for (int i = 0; i < 200; ++i) {
        Subscription churn = e.Add([](int) {});
    }
    for (auto& t : raisers)
        t.join();
    EXPECT_EQ(total.load(), 2 + 4000);
    EXPECT_EQ(e.Count(), 1);
}

}  // namespace
