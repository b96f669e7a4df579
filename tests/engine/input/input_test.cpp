/*
 * Plays scripted touches, keys and mouse events through an engine and checks what Input reports on
 * each frame. The script goes to a ScriptedInputSource, which an InputSystem owned by the engine
 * reads as frames run; the tests then query the static Input functions. Script frames count from
 * 1, so the first Step serves frame 1. Other tests use the source without an engine to check its
 * errors and closed frames, and the last covers the size of the virtual screen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/screen.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/scene/engine.hpp"

using namespace eng;

namespace {

/// An engine whose input comes from a script; Step() runs a frame and returns its touches.
class InputTest : public ::testing::Test {
protected:
    // Call this before the first Step. The engine owns the system, and the system owns the source.
    void Script(const std::string& text) {
        engine.AddSystem<InputSystem>(std::make_unique<ScriptedInputSource>(text));
    }
    // Returns a copy, so a test can keep the touches of one frame while later frames run.
    std::vector<Touch> Step() {
        engine.Frame(1.0f / 60.0f);
        const auto touches = Input::Touches();
        return {touches.begin(), touches.end()};
    }

    // Declared before the engine and so destroyed after it, which lets it capture until the engine
    // is gone.
    LogCapture log;
    Engine engine;
};

struct Expected {
    int finger;
    TouchPhase phase;
    Vec2 position;
    Vec2 delta;
};

// The size check leaves only this function, before got is indexed past its end; the calling test
// goes on with its next frame.
void ExpectTouches(const std::vector<Touch>& got, const std::vector<Expected>& want, int frame) {
    ASSERT_EQ(got.size(), want.size()) << "frame " << frame;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].fingerId, want[i].finger) << "frame " << frame << " touch " << i;
        EXPECT_EQ(got[i].phase, want[i].phase) << "frame " << frame << " touch " << i;
        EXPECT_EQ(got[i].position.x, want[i].position.x) << "frame " << frame;
        EXPECT_EQ(got[i].position.y, want[i].position.y) << "frame " << frame;
        EXPECT_EQ(got[i].deltaPosition.x, want[i].delta.x) << "frame " << frame;
        EXPECT_EQ(got[i].deltaPosition.y, want[i].delta.y) << "frame " << frame;
    }
}

using P = TouchPhase;

}  // namespace

TEST_F(InputTest, OneFingerGoesThroughEveryPhaseAndIsListedOnTheFrameItEnds) {
    Script(R"(
        1 down 0 100 200
        2 move 0 130 190
        # frame 3: nothing happens, the finger rests
        4 move 0 130 190   # a move to the same place is no movement
        5 up 0 150 190
    )");
    // One row per frame. The delta is measured from the frame before: the finger lifts at x 150
    // after resting at 130, which gives 20. The empty last row shows that an ended finger is
    // listed once and then dropped.
    const std::vector<std::vector<Expected>> frames = {
        {{0, P::Began, {100, 200}, {0, 0}}},      {{0, P::Moved, {130, 190}, {30, -10}}},
        {{0, P::Stationary, {130, 190}, {0, 0}}}, {{0, P::Stationary, {130, 190}, {0, 0}}},
        {{0, P::Ended, {150, 190}, {20, 0}}},     {},
    };
    for (std::size_t f = 0; f < frames.size(); ++f)
        ExpectTouches(Step(), frames[f], static_cast<int>(f + 1));
}

TEST_F(InputTest, ATapWithinOneFrameIsSeenBeganThenEnded) {
    Script(R"(
        1 down 3 500 500
        1 move 3 510 500
        1 up 3 520 500
    )");
    // The move is folded into the first report, so the touch begins at 510 with no delta. The lift
    // waits for the next frame and brings its own movement, 520 - 510 = 10; otherwise Began would
    // not be seen.
    ExpectTouches(Step(), {{3, P::Began, {510, 500}, {0, 0}}}, 1);
    ExpectTouches(Step(), {{3, P::Ended, {520, 500}, {10, 0}}}, 2);
    ExpectTouches(Step(), {}, 3);
}

TEST_F(InputTest, AFingerReusedOnTheFrameItEndsStartsAgainNextFrame) {
    Script(R"(
        1 down 0 10 10
        3 up 0
        3 down 0 900 10
        3 move 0 910 10
    )");
    Step();
    Step();
    // An up without coordinates ends at the last known place. The new down on the same frame is
    // held back, because one finger can't be reported as ended and begun at once, and its move is
    // merged into it, hence 910.
    ExpectTouches(Step(), {{0, P::Ended, {10, 10}, {0, 0}}}, 3);
    ExpectTouches(Step(), {{0, P::Began, {910, 10}, {0, 0}}}, 4);
    ExpectTouches(Step(), {{0, P::Stationary, {910, 10}, {0, 0}}}, 5);
}

TEST_F(InputTest, TwoFingersAreListedInTheOrderTheyWentDown) {
    Script(R"(
        1 down 1 900 100
        1 down 0 100 100
        2 move 0 120 100
        3 up 1
        4 cancel 0
    )");
    // Finger 1 comes first although its id is higher: the order is that of going down, and it
    // stays so in later frames.
    ExpectTouches(Step(), {{1, P::Began, {900, 100}, {}}, {0, P::Began, {100, 100}, {}}}, 1);
    ExpectTouches(Step(), {{1, P::Stationary, {900, 100}, {}}, {0, P::Moved, {120, 100}, {20, 0}}},
                  2);
    ExpectTouches(Step(), {{1, P::Ended, {900, 100}, {}}, {0, P::Stationary, {120, 100}, {}}}, 3);
    ExpectTouches(Step(), {{0, P::Canceled, {120, 100}, {}}}, 4);
    ExpectTouches(Step(), {}, 5);
}

// Neither an entry nor an exception results from such events.
TEST_F(InputTest, EventsForFingersThatAreNotDownAreIgnored) {
    Script(R"(
        1 move 4 10 10
        1 up 4 10 10
        2 cancel 2
    )");
    ExpectTouches(Step(), {}, 1);
    ExpectTouches(Step(), {}, 2);
}

TEST_F(InputTest, KeysReadDownHeldAndUpOnTheRightFrames) {
    Script(R"(
        1 key_down space
        3 key_up Space
        4 key_down C
        4 key_up c
        5 key_down RightArrow
        5 key_down RightArrow   # a repeat is not a second press
    )");
    struct Row {
        bool down, held, up;
    };
    // The rows stand for frames from 1 on. C goes down and up within frame 4, so both edges read
    // true while held is false; a key tap is not spread over two frames as a touch is. Key names
    // in scripts are read without regard to case.
    const std::vector<std::pair<KeyCode, std::vector<Row>>> keys = {
        {KeyCode::Space,
         {{true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}}},
        {KeyCode::C,
         {{false, false, false},
          {false, false, false},
          {false, false, false},
          {true, false, true}}},
    };
    for (int frame = 1; frame <= 5; ++frame) {
        Step();
        for (const auto& [key, rows] : keys) {
            // The tables cover four frames and the loop runs five, the last one for RightArrow
            // below.
            if (frame > static_cast<int>(rows.size()))
                continue;
            const Row& r = rows[static_cast<std::size_t>(frame - 1)];
            EXPECT_EQ(Input::GetKeyDown(key), r.down) << KeyCodeName(key) << " frame " << frame;
            EXPECT_EQ(Input::GetKey(key), r.held) << KeyCodeName(key) << " frame " << frame;
            EXPECT_EQ(Input::GetKeyUp(key), r.up) << KeyCodeName(key) << " frame " << frame;
        }
    }
    // Still looks at frame 5, the last one stepped. One frame later the press is over but the key
    // is held, as no key_up came.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::RightArrow));
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::RightArrow));
    EXPECT_TRUE(Input::GetKey(KeyCode::RightArrow));
}

TEST_F(InputTest, MouseButtonsAndPosition) {
    Script(R"(
        1 mouse_move 10 20
        2 mouse_down 0 30 40
        3 mouse_up 0 35 45
    )");
    Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Moving sets the position with no button pressed; the down and up events carry a position of
    // their own.
    EXPECT_EQ(Input::MousePosition().x, 10);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition().y, 45);
    EXPECT_FALSE(Input::GetMouseButton(7));  // no such button
}

TEST_F(InputTest, ThePointerOverUIHookIsAskedPerFinger) {
    Script("1 down 2 10 10\n");
    auto* system = InputSystem::Current();
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(Input::IsPointerOverUI(2));  // no interface layer yet
    // Until a predicate is set the answer is no for all fingers. Afterwards the finger id is
    // passed on to it.
    system->SetPointerOverUIPredicate([](int finger) { return finger == 2; });
    Step();
    EXPECT_TRUE(Input::IsPointerOverUI(Input::GetTouch(0).fingerId));
    EXPECT_FALSE(Input::IsPointerOverUI(0));
}

TEST_F(InputTest, ReadingATouchThatIsNotThereThrows) {
    // An empty script is valid and gives frames without input.
    Script("");
    Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
    EXPECT_THROW(Input::GetTouch(-1), std::out_of_range);
}

// Uses no fixture and creates no engine, so there is no input system to ask; the queries must
// answer with nothing instead of failing.
TEST(InputWithoutSystem, ReadsAsNothing) {
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::IsPointerOverUI(0));
}

TEST(ScriptedInputSource, RefusesWhatItCannotReadAndNamesTheLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0 down 0 1 1", "line 1: frames count from 1"},
        {"x down 0 1 1", "line 1: bad frame"},
        {"\n\n2 dwn 0 1 1", "line 3: unknown command 'dwn'"},
        {"1 down 0 1", "missing y"},
        {"1 down -1 1 1", "finger ids are 0 or more"},
        {"1 down 0 1 nan", "bad y"},
        {"1 key_down Sapce", "unknown key 'Sapce'"},
        {"1 mouse_down 3 0 0", "mouse buttons are 0, 1 and 2"},
        {"1 up 0 5 5 5", "unexpected text"},
        {"1 up 0 5", "missing y"},
    };
    for (const auto& [script, message] : cases) {
        try {
            ScriptedInputSource source(script);
            ADD_FAILURE() << "accepted: " << script;
        } catch (const std::invalid_argument& e) {
            // Looks for the text anywhere in the message, since some cases leave out the line
            // number in front.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                << script << " -> " << e.what();
        }
    }
}

TEST(ScriptedInputSource, AFailedScriptAddsNothingAndServedFramesAreClosed) {
    ScriptedInputSource source("2 down 0 1 1\n");
    // The first line is valid, but it must not be kept when the second one fails: a script is
    // added whole or not at all.
    EXPECT_THROW(source.AddScript("3 down 1 1 1\n3 bogus"), std::invalid_argument);
    std::vector<InputEvent> out;
    // Each Poll serves one frame and appends to out, so the event of frame 2 is still there after
    // the third call.
    source.Poll(out);
    source.Poll(out);
    source.Poll(out);
    ASSERT_EQ(out.size(), 1u);  // only the first script's event
    EXPECT_TRUE(source.Finished());
    // Frame 3 has been served and an event added to it would be lost, so it is refused. Frame 4 is
    // the next to come, and adding to it makes the source unfinished again.
    EXPECT_THROW(source.Add(3, InputEvent::FingerUp(0)), std::invalid_argument);
    source.Add(4, InputEvent::FingerUp(0));
    EXPECT_FALSE(source.Finished());
}

TEST(Screen, IsVirtualByDefaultAndRefusesEmptySizes) {
    LogCapture log;
    // The size is shared by the process, so it is reset here and again at the end for the tests
    // that follow.
    Screen::ResetSize();
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 1920);
    // A refused size leaves the old one in place and logs one error.
    Screen::SetSize(0, 100);
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "refused"), 1);
    Screen::SetSize(720, 1280);
    EXPECT_EQ(Screen::Height(), 1280);
    Screen::ResetSize();
}
