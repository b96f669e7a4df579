/*
 * Feeds hand-built SDL events to an SdlInputSource and checks the engine events that come out:
 * types, codes and positions. Small builders fill in the SDL structs, a test queues them in `fed`,
 * and Drain passes them to Handle in order before a single Poll collects the result. The fixture
 * sets a screen twice the window's size, so a missing scale or vertical flip shows up in the
 * expected positions.
 */
#include "engine/input/sdl/sdl_input_source.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/screen.hpp"

using namespace eng;

namespace {

// `which` names the device: 0 stands for an ordinary mouse here, while SDL_TOUCH_MOUSEID marks a
// mouse event that SDL made out of a touch.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives touch positions as fractions of the window from 0 to 1, not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

// For a size change `a` and `b` are the new width and height; a focus event leaves them at 0.
SDL_Event Window(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(1080, 1920);
        source.SetWindowSize(540, 960);  // half size: positions double
    }
    // The screen size is static and outlives the fixture, so it is put back for the tests that
    // follow.
    void TearDown() override { Screen::ResetSize(); }

    /// Feeds the queued events through Handle (the seam for recorded events), then polls;
    /// SDL's own queue is empty without SDL_Init.
    std::vector<InputEvent> Drain() {
        for (const SDL_Event& e : fed)
            source.Handle(e);
        // Emptied so that a second Drain in the same test delivers just what was queued since the
        // first.
        fed.clear();
        std::vector<InputEvent> out;
        source.Poll(out);
        return out;
    }

    SdlInputSource source;
    std::vector<SDL_Event> fed;
};

}  // namespace

TEST_F(SdlInputTest, TheLeftButtonIsFingerZeroInScreenPixelsFromTheBottom) {
    fed = {MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 0), MouseMotion(110, 959),
           MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 959)};
    const auto events = Drain();
    std::vector<std::pair<InputEventType, int>> fingerEvents;
    for (const InputEvent& e : events)
        if (e.IsFinger())
            fingerEvents.push_back({e.type, e.code});
    ASSERT_EQ(fingerEvents.size(), 3u);
    EXPECT_EQ(fingerEvents[0], std::make_pair(InputEventType::FingerDown, 0));
    EXPECT_EQ(fingerEvents[1], std::make_pair(InputEventType::FingerMove, 0));
    EXPECT_EQ(fingerEvents[2], std::make_pair(InputEventType::FingerUp, 0));
    // Row 0 is the top of the window: the top of the screen.
    EXPECT_EQ(events[1].position.x, 200);
    // Mouse rows are flipped within the window and then doubled: row 0 gives (959 - 0) * 2 = 1918
    // and row 959 gives 0.
    EXPECT_EQ(events[1].position.y, 959 * 2);
    EXPECT_EQ(events[4].position.y, 0);
}

TEST_F(SdlInputTest, TouchesTakeTheLowestFreeIdsAndTouchMadeMouseEventsAreDropped) {
    fed = {Finger(SDL_FINGERDOWN, 77, 0.25f, 0.0f), Finger(SDL_FINGERDOWN, 91, 0.75f, 1.0f),
           MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID),
           Finger(SDL_FINGERUP, 77, 0.25f, 0.0f), Finger(SDL_FINGERDOWN, 12, 0.5f, 0.5f)};
    const auto events = Drain();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].code, 0);
    // Touch fractions scale straight to the screen: 0.25 * 1080 = 270, and the top edge 0.0
    // becomes the full height 1920.
    EXPECT_EQ(events[0].position.x, 270);
    EXPECT_EQ(events[0].position.y, 1920);
    EXPECT_EQ(events[1].code, 1);
    EXPECT_EQ(events[2].type, InputEventType::FingerUp);
    EXPECT_EQ(events[2].code, 0);
    EXPECT_EQ(events[3].code, 0);  // freed by the lift
}

TEST_F(SdlInputTest, KeysAreTranslatedAndRepeatsDropped) {
    fed = {Key(SDL_KEYDOWN, SDLK_SPACE), Key(SDL_KEYDOWN, SDLK_SPACE, 1), Key(SDL_KEYUP, SDLK_c),
           Key(SDL_KEYDOWN, SDLK_RIGHT), Key(SDL_KEYDOWN, SDLK_CAPSLOCK)};
    const auto events = Drain();
    // Five events go in and three come out: the repeated Space and the Caps Lock press leave
    // nothing behind.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, static_cast<int>(KeyCode::Space));
    EXPECT_EQ(events[1].type, InputEventType::KeyUp);
    EXPECT_EQ(events[1].code, static_cast<int>(KeyCode::C));
    EXPECT_EQ(events[2].code, static_cast<int>(KeyCode::RightArrow));
}

TEST_F(SdlInputTest, LosingFocusCancelsWhatIsHeld) {
    fed = {MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10),
           Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), Window(SDL_WINDOWEVENT_FOCUS_LOST)};
    auto events = Drain();
    int cancels = 0, ups = 0;
    for (const InputEvent& e : events) {
        cancels += e.type == InputEventType::FingerCancel ? 1 : 0;
        ups += e.type == InputEventType::MouseUp ? 1 : 0;
    }
    // One cancel is for the finger made by the left button and one for the touch; the held button
    // also gets its MouseUp.
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(ups, 1);
    // A later release of the cancelled finger is not a second end.
    fed = {Finger(SDL_FINGERUP, 5, 0.5f, 0.5f)};
    EXPECT_TRUE(Drain().empty());
}

TEST_F(SdlInputTest, QuitAndResizesAreNoted) {
    // The resize comes before the click because it changes the scale to 1: x stays 100, where the
    // old window size would give 200.
    fed = {Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1080, 1920),
           MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 1919)};
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    fed.push_back(quit);
    const auto events = Drain();
    ASSERT_EQ(events.size(), 1u);  // a right click is no finger
    EXPECT_EQ(events[0].code, 1);
    EXPECT_EQ(events[0].position.x, 100);
    EXPECT_EQ(events[0].position.y, 0);
    EXPECT_TRUE(source.QuitRequested());
}
