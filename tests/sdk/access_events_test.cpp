// Access events: typing the platform's messages, and handing them from platform threads to
// the main thread's tick in arrival order.

#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "sdk/access/android_access_api.hpp"
#include "sdk/access/event_parser.hpp"
#include "sdk/core/android_java_converter.hpp"
#include "sdk/core/platform_sdk.hpp"

namespace vindle::sdk {
namespace {

using Type = PlayerAccessEventType;

// The type follows from which sides hold a non-empty player id. Two ids give PlayerSwitched, even
// when they are equal; a current id alone gives AccessGained; no current id gives AccessLost, even
// for an empty object. A side that is missing, null, empty or has an empty id counts as absent.
TEST(EventFromString, TypesTheMessage) {
    struct Case {
        const char* message;
        Type type;
        // A nullptr here, or in the column below, means that side of the event must be an empty
        // optional, not a player with an empty id.
        const char* current;
        const char* previous;
    };
    const Case cases[] = {
        {R"({"current":{"playerId":"a"},"previous":{"playerId":"b"}})", Type::PlayerSwitched, "a",
         "b"},
        {R"({"current":{"playerId":"a"},"previous":{"playerId":"a"}})", Type::PlayerSwitched, "a",
         "a"},
        {R"({"current":{"playerId":"a"},"previous":{}})", Type::AccessGained, "a", nullptr},
        {R"({"current":{"playerId":"a"},"previous":null})", Type::AccessGained, "a", nullptr},
        {R"({"current":{"playerId":"a"}})", Type::AccessGained, "a", nullptr},
        // An empty current id is a player leaving, whatever the previous side holds.
        {R"({"current":{"playerId":""},"previous":{"playerId":"b"}})", Type::AccessLost, nullptr,
         "b"},
        {R"({"current":{},"previous":{"playerId":"b"}})", Type::AccessLost, nullptr, "b"},
        {R"({"current":{"playerId":""},"previous":{"playerId":""}})", Type::AccessLost, nullptr,
         nullptr},
        {R"({})", Type::AccessLost, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        PlayerAccessEvent event = EventParser::EventFromString(c.message);
        EXPECT_EQ(event.EventType(), c.type);
        EXPECT_EQ(event.Current.has_value(), c.current != nullptr);
        EXPECT_EQ(event.Previous.has_value(), c.previous != nullptr);
        if (c.current) {
            EXPECT_EQ(event.Current->PlayerId, c.current);
        }
        if (c.previous) {
            EXPECT_EQ(event.Previous->PlayerId, c.previous);
        }
    }
}

// A side may be missing or null, but one that is present must be an object with a text id: the
// string "a" and the number 5 both throw. So do empty text and a root that is an array.
TEST(EventFromString, RefusesMalformedMessages) {
    for (const char* message :
         {"", "not json", "[1]", R"({"current":"a"})", R"({"current":{"playerId":5}})"}) {
        EXPECT_THROW(EventParser::EventFromString(message), VelmoraParseError) << message;
    }
}

// The message travels as text inside the outer JSON, so a payload is serialised twice and has to
// be parsed twice. That lets a test give a sound envelope around a broken message.
std::string Event(const std::string& id, const std::string& msg = "") {
    return eng::Json{{"eventId", id}, {"eventMsg", msg}}.dump();
}

// Without a previous side, this reads as AccessGained for a non-empty id.
std::string UserStateChange(const std::string& current) {
    return Event("onUserStateChange", eng::Json{{"current", {{"playerId", current}}}}.dump());
}

class AccessDispatchTest : public ::testing::Test {
protected:
    // Declared before the api, which is built from it, so it is constructed first and destroyed
    // last.
    PlatformSdk root;
    AndroidAccessApi api{root, JavaObject()};
    std::vector<std::string> raised;
    std::vector<std::thread::id> raisedOn;

    void SetUp() override {
        // The handlers below keep copies of this lambda, because the local one is gone once SetUp
        // returns.
        auto note = [this](std::string what) {
            raised.push_back(std::move(what));
            raisedOn.push_back(std::this_thread::get_id());
        };
        api.OnVelmoraUIShown().Add([note] { note("shown"); });
        api.OnVelmoraUIHidden().Add([note] { note("hidden"); });
        api.OnPlayerAccessChanged().Add([note](const PlayerAccessEvent& e) {
            note("access " + (e.Current ? e.Current->PlayerId : std::string("-")));
        });
    }

    // Joining before the return means the texts are queued in the given order by the time a test
    // goes on. It also makes the capture by reference sound, and leaves no race on what the
    // handlers note.
    void QueueFromPlatformThread(std::vector<std::string> texts) {
        std::thread platform([&] {
            for (const auto& text : texts)
                api.AddVelmoraEvent(text);
        });
        platform.join();
    }
};

TEST_F(AccessDispatchTest, RaisesOnTheTickInArrivalOrder) {
    QueueFromPlatformThread(
        {UserStateChange("p1"), Event("onVelmoraUiVisible"), Event("onVelmoraUiHidden")});
    EXPECT_TRUE(raised.empty());  // nothing on the platform thread

    api.Tick();
    EXPECT_EQ(raised, (std::vector<std::string>{"access p1", "shown", "hidden"}));
    for (auto id : raisedOn)
        EXPECT_EQ(id, std::this_thread::get_id());

    // A second round shows that the tick emptied the queue: three events from before plus this one
    // make four, so nothing is raised twice.
    QueueFromPlatformThread({UserStateChange("p2")});
    api.Tick();
    EXPECT_EQ(raised.back(), "access p2");
    EXPECT_EQ(raised.size(), 4u);
}

// The unknown event is logged and used up, and it ends that tick. The event behind it stays
// queued, so "shown" comes with the second tick instead of being lost.
TEST_F(AccessDispatchTest, AnUnknownIdEndsTheTick) {
    eng::LogCapture log;
    QueueFromPlatformThread(
        {Event("onVelmoraUiHidden"), Event("onSomethingNew"), Event("onVelmoraUiVisible")});
    api.Tick();
    EXPECT_EQ(raised, (std::vector<std::string>{"hidden"}));
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "onSomethingNew"), 1);

    api.Tick();
    EXPECT_EQ(raised, (std::vector<std::string>{"hidden", "shown"}));
}

// Texts fail at two stages. The first two have no readable envelope and are dropped while being
// added, so two errors are logged before the tick. The third has a sound envelope around a broken
// message, so it is queued and fails only when the tick parses it.
TEST_F(AccessDispatchTest, MalformedTextsAreLoggedAndDropped) {
    eng::LogCapture log;
    QueueFromPlatformThread({"{not json", R"({"eventId": 3})",
                             Event("onUserStateChange", "{broken"), UserStateChange("p1")});
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "Dropped a platform event"), 2);
    EXPECT_NO_THROW(api.Tick());
    // The broken message is dropped; the event behind it still comes in the same tick.
    EXPECT_EQ(raised, (std::vector<std::string>{"access p1"}));
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "onUserStateChange"), 1);
}

TEST_F(AccessDispatchTest, AThrowingSubscriberDoesNotStopTheDispatch) {
    // Added beside the fixture's own handler for the same event, so "shown" must still be noted,
    // and the later "hidden" must still be raised.
    api.OnVelmoraUIShown().Add([] { throw std::runtime_error("handler bug"); });
    eng::LogCapture log;
    QueueFromPlatformThread({Event("onVelmoraUiVisible"), Event("onVelmoraUiHidden")});
    EXPECT_NO_THROW(api.Tick());
    EXPECT_EQ(raised, (std::vector<std::string>{"shown", "hidden"}));
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "handler bug"), 1);
}

TEST(AccessDispatch, WithoutSubscribersNothingHappens) {
    PlatformSdk root;
    AndroidAccessApi api{root, JavaObject()};
    api.AddVelmoraEvent(UserStateChange("p1"));
    // The capture starts after the event is queued, so the line counted below comes from the tick.
    eng::LogCapture log;
    api.Tick();
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "OnPlayerAccessChanged AccessGained"), 1);
}

}  // namespace
}  // namespace vindle::sdk
