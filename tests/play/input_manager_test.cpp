/*
 * Drives an InputManager with scripted touches, one frame at a time, and checks the exact sequence
 * of what it raises. The finger helpers queue events for the coming frame; Step then clears the
 * log, runs that frame and returns the log. Tap events and drag calls are written to the same log,
 * so the order between the two is checked as well. A finger stays down over later steps until it
 * is lifted or cancelled, so a test must lift it before reusing it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_system.hpp"
#include "engine/input/screen.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "play/input_manager.hpp"
#include "tests/core/hub_fixture.hpp"

namespace vindle::test {
namespace {

using ::testing::ElementsAre;
using Events = std::vector<std::string>;

std::string Name(TapSides side) {
    return side == TapSides::Left ? "L" : side == TapSides::Right ? "R" : "N";
}

/// Writes what it is told into the shared log, prefixed with its name.
class DragRecorder : public eng::Component, public IDragListener {
public:
    // Must be set before the first drag call, as the handlers use it unchecked; Listener does this
    // before it registers the recorder.
    Events* log = nullptr;
    std::string name = "drag";
    // Runs inside the begin call, so a test can change the set of listeners while the manager is
    // still telling them.
    std::function<void()> onBegin;

    void OnBeginDrag(eng::Vec2 p) override {
        // The cast drops the fraction, so log lines compare as plain text: 150.0 gives "150".
        log->push_back(name + " begin " + std::to_string(static_cast<int>(p.x)));
        if (onBegin)
            onBegin();
    }
    void OnDrag(eng::Vec2 p) override {
        log->push_back(name + " drag " + std::to_string(static_cast<int>(p.x)));
    }
    void OnEndDrag(eng::Vec2 p) override {
        log->push_back(name + " end " + std::to_string(static_cast<int>(p.x)));
    }
};

class InputManagerTest : public HubTest {
protected:
    InputManagerTest() {
        auto source = std::make_unique<eng::ScriptedInputSource>();
        // Taken before the move below hands the source over; the fixture keeps only this plain
        // pointer to script it.
        script_ = source.get();
        system_ = &Engine().AddSystem<eng::InputSystem>(std::move(source));
        manager_ = &eng::CreateObject("InputManager").AddComponent<InputManager>();
        subscriptions_.push_back(manager_->OnTapDown.Add(
            [this](TapSides side) { frame_.push_back("down " + Name(side)); }));
        subscriptions_.push_back(
            manager_->OnTapRelease.Add([this] { frame_.push_back("release"); }));
        subscriptions_.push_back(manager_->OnHoldDown.Add(
            [this](TapSides side) { frame_.push_back("hold " + Name(side)); }));
    }
    // The screen size is shared by all tests, so one that changes it must not leave it changed for
    // the next.
    ~InputManagerTest() override { eng::Screen::ResetSize(); }

    /// Schedules events for the next frame.
    void Down(int finger, float x) {
        // The height is fixed at 300, since only x matters to the sides and to the log.
        script_->Add(script_->Frame() + 1, eng::InputEvent::FingerDown(finger, {x, 300}));
    }
    void Move(int finger, float x) {
        script_->Add(script_->Frame() + 1, eng::InputEvent::FingerMove(finger, {x, 300}));
    }
    void Up(int finger) { script_->Add(script_->Frame() + 1, eng::InputEvent::FingerUp(finger)); }
    void Cancel(int finger) {
        script_->Add(script_->Frame() + 1, eng::InputEvent::FingerCancel(finger));
    }

    /// Runs one frame and returns what the manager raised in it.
    Events Step() {
        frame_.clear();
        Engine().RunFrames(1, 1.0f / 60.0f);
        return frame_;
    }

    /// A recorder, registered with the manager unless `join` is false.
    DragRecorder& Listener(std::string name, bool join = true) {
        // The name is copied here and moved from on the next line, so these two must stay in this
        // order.
        auto& r = eng::CreateObject(name).AddComponent<DragRecorder>();
        r.name = std::move(name);
        r.log = &frame_;
        if (join)
            manager_->AddDragListener(r);
        return r;
    }

    eng::ScriptedInputSource* script_ = nullptr;
    eng::InputSystem* system_ = nullptr;
    InputManager* manager_ = nullptr;
    Events frame_;
    // Declared after frame_ and so destroyed before it, as the handlers write to that log.
    std::vector<eng::Subscription> subscriptions_;
};

TEST_F(InputManagerTest, FingerSideFollowsTheScreensMiddleWhichCountsAsRight) {
    struct Case {
        float x;
        const char* expected;
    };
    // The virtual screen is 1080 wide: the middle is 540.
    for (const Case c :
         {Case{0, "down L"}, Case{539.9f, "down L"}, Case{540, "down R"}, Case{1079, "down R"}}) {
        Down(0, c.x);
        EXPECT_THAT(Step(), ElementsAre(c.expected)) << "x " << c.x;
        // The finger must be lifted and the frame run, or the next case's finger 0 would still be
        // down and could not begin a new touch.
        Up(0);
        Step();
    }
}

// The same two places are tried in both orders, which shows that the order of the fingers decides
// and not the side.
TEST_F(InputManagerTest, TwoFingersBeganTogetherTapOnlyTheLaterOnesSide) {
    Down(0, 100);
    Down(1, 900);
    EXPECT_THAT(Step(), ElementsAre("down R"));
    Up(0);
    Up(1);
    Step();
    Down(0, 900);
    Down(1, 100);
    EXPECT_THAT(Step(), ElementsAre("down L"));
}

TEST_F(InputManagerTest, HeldFingerHoldsEveryFrameButTapsOnce) {
    Down(0, 900);
    EXPECT_THAT(Step(), ElementsAre("down R"));
    EXPECT_THAT(Step(), ElementsAre("hold R"));
    Move(0, 950);
    EXPECT_THAT(Step(), ElementsAre("hold R"));
    EXPECT_THAT(Step(), ElementsAre("hold R"));
}

TEST_F(InputManagerTest, TwoHeldHalvesHoldOnlyTheLaterFingersSide) {
    // One held side per frame, the later touch deciding, as for taps.
    Down(0, 100);
    Step();
    Down(1, 900);
    // Finger 0 is already held, so it gives the hold, while finger 1 has just begun and gives the
    // tap. From the next frame both are held and the later one, on the right, wins.
    EXPECT_THAT(Step(), ElementsAre("hold L", "down R"));
    EXPECT_THAT(Step(), ElementsAre("hold R"));
}

TEST_F(InputManagerTest, ReleaseOnlyOnFramesWithNoFingerDown) {
    EXPECT_THAT(Step(), ElementsAre("release"));
    Down(0, 100);
    Down(1, 900);
    Step();
    Up(0);
    EXPECT_THAT(Step(), ElementsAre("hold R")) << "one of two fingers lifted";
    Up(1);
    // A lifted finger is still reported for one frame as ended: that is neither a hold nor an
    // empty screen, so the first release comes a frame later.
    EXPECT_THAT(Step(), ElementsAre()) << "the last finger's ended frame";
    EXPECT_THAT(Step(), ElementsAre("release"));
    EXPECT_THAT(Step(), ElementsAre("release"));
}

TEST_F(InputManagerTest, TapWhoseFirstFingerIsOverTheInterfaceEndsTheFrame) {
    constexpr int kOverUi = 7;
    system_->SetPointerOverUIPredicate([](int finger) { return finger == kOverUi; });
    Listener("drag");

    // A lone tap on a button: no tap, and no drag begins.
    Down(kOverUi, 100);
    EXPECT_THAT(Step(), ElementsAre());
    // The interface check stops the tap in the frame the touch begins, but the same finger still
    // counts as a hold afterwards.
    EXPECT_THAT(Step(), ElementsAre("hold L"));
    Up(kOverUi);
    // Two frames: one in which the finger has ended and one with no finger, so the cases below
    // start from an empty screen.
    Step();
    Step();

    struct Case {
        const char* name;
        float heldX;
        float tapX;
        Events expected;
    };
    const Case cases[] = {
        // The held finger is the first touch; the left tap stops before its left hold.
        {"left tap", 100, 300, {}},
        // The right tap stops after the left hold, before the right tap and the drag.
        {"right tap", 100, 900, {"hold L"}},
    };
    for (const Case& c : cases) {
        Down(kOverUi, c.heldX);
        Step();
        // The first frame only begins the touch; the second makes the finger a held one before the
        // tap is added.
        Step();
        Down(1, c.tapX);
        // Finger 1 is not over the interface itself; the frame stops because the first touch,
        // finger 7, is. With the tap at 300 nothing is logged, with the tap at 900 the left hold
        // has already been raised.
        EXPECT_EQ(Step(), c.expected) << c.name;
        Up(kOverUi);
        Up(1);
        Step();
        Step();
    }
}

TEST_F(InputManagerTest, SingleTouchDragsFromItsBeganFrameToItsEndedFrame) {
    Listener("drag");
    Down(0, 100);
    EXPECT_THAT(Step(), ElementsAre("down L", "drag begin 100"));
    Move(0, 150);
    EXPECT_THAT(Step(), ElementsAre("hold L", "drag drag 150"));
    EXPECT_THAT(Step(), ElementsAre("hold L", "drag drag 150")) << "stationary";
    // A second finger suspends the drag calls without ending the drag.
    Down(1, 900);
    EXPECT_THAT(Step(), ElementsAre("hold L", "down R"));
    Up(1);
    // The lifted second finger still counts in its ended frame, so the drag call is missing here
    // too and comes back a frame later.
    EXPECT_THAT(Step(), ElementsAre("hold L"));
    Move(0, 200);
    EXPECT_THAT(Step(), ElementsAre("hold L", "drag drag 200"));
    Up(0);
    // The end call carries the last known place, 200, as lifting brings no position of its own.
    EXPECT_THAT(Step(), ElementsAre("drag end 200"));
    EXPECT_FALSE(manager_->IsDragging());
}

TEST_F(InputManagerTest, CancelledTouchEndsItsDragSoTheNextOneBegins) {
    Listener("drag");
    Down(0, 100);
    Step();
    Cancel(0);
    // A cancel ends the drag just as lifting does, at the last place. If the drag stayed open, the
    // next touch could not log a begin.
    EXPECT_THAT(Step(), ElementsAre("drag end 100"));
    Down(0, 300);
    EXPECT_THAT(Step(), ElementsAre("down L", "drag begin 300"));
}

TEST_F(InputManagerTest, ListenerAddedDuringBeginHearsFromTheNextFrame) {
    DragRecorder& first = Listener("first");
    DragRecorder& late = Listener("late", false);
    first.onBegin = [&] { manager_->AddDragListener(late); };
    Down(0, 100);
    EXPECT_THAT(Step(), ElementsAre("down L", "first begin 100"));
    // The late listener missed the begin, so the first call it gets is a drag: a listener can't
    // count on a begin coming first.
    EXPECT_THAT(Step(), ElementsAre("hold L", "first drag 100", "late drag 100"));
}

// Both orders of the two calls are tried, and removal wins in each, even when the add came last.
TEST_F(InputManagerTest, ListenerAddedAndRemovedBeforeOneCheckEndsUpRemoved) {
    for (bool addFirst : {true, false}) {
        DragRecorder& r = Listener(addFirst ? "added first" : "removed first", false);
        if (addFirst) {
            manager_->AddDragListener(r);
            manager_->RemoveDragListener(r);
        } else {
            manager_->RemoveDragListener(r);
            manager_->AddDragListener(r);
        }
        Down(0, 100);
        EXPECT_THAT(Step(), ElementsAre("down L")) << r.name;
        Up(0);
        Step();
    }
}

TEST_F(InputManagerTest, DestroyedListenerIsDropped) {
    DragRecorder& gone = Listener("gone");
    Listener("kept");
    Down(0, 100);
    Step();
    eng::Destroy(gone.GetSceneObject());
    // Nothing removed the listener by hand; destroying its object is enough, and the other
    // listener goes on undisturbed.
    EXPECT_THAT(Step(), ElementsAre("hold L", "kept drag 100"));
}

TEST_F(InputManagerTest, ThresholdIsTakenWhenTheManagerWakes) {
    eng::Screen::SetSize(400, 800);
    Down(0, 300);
    // The manager was created by the fixture at a width of 1080, so its middle stays 540 and 300
    // is left. Measured against the new width of 400, the middle would be 200 and 300 would be
    // right.
    EXPECT_THAT(Step(), ElementsAre("down L")) << "still measured against the 1080 screen";
}

}  // namespace
}  // namespace vindle::test
