/*
 * Feeds hand-made SDL events and scripts into DesktopInputSource and checks the engine events that
 * each poll returns. Press and Release pass key events to the inner SDL source, and nothing is
 * seen until Poll runs, so each test alternates between the two. Held side keys, the mouse and
 * scripts all come out as fingers with separate codes, which is how the tests tell them apart. The
 * screen size is shared global state that the fixture sets and puts back.
 */
#include "app/desktop_input_source.hpp"
#include "app/desktop_game.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/screen.hpp"
#include "engine/input/scripted_input_source.hpp"

using namespace vindle::app;
using eng::InputEvent;
using eng::InputEventType;

namespace {

// Only the type and the key symbol are filled in; every other field stays zero.
SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Lists events as "type:code " pairs for failure messages, with the type as its enum number.
std::string Describe(const std::vector<InputEvent>& events) {
    std::string s;
    for (const InputEvent& e : events)
        s += std::to_string(static_cast<int>(e.type)) + ":" + std::to_string(e.code) + " ";
    return s;
}

// A 540 x 960 window: the left half's middle is (135, 480), the right half's (405, 480).
class DesktopInputTest : public ::testing::Test {
protected:
    // The finger positions the tests expect depend on this size, so it is set before each test and
    // reset afterwards to keep it from reaching other tests.
    DesktopInputTest() { eng::Screen::SetSize(540, 960); }
    ~DesktopInputTest() override { eng::Screen::ResetSize(); }

    void Press(SDL_Keycode key) { source.Sdl().Handle(Key(SDL_KEYDOWN, key)); }
    void Release(SDL_Keycode key) { source.Sdl().Handle(Key(SDL_KEYUP, key)); }

    /// Only the finger events of one poll.
    std::vector<InputEvent> Fingers() {
        // Each call is one whole poll: key events taken in it are dropped here, and a second call
        // sees only what is new since the first.
        std::vector<InputEvent> all, fingers;
        source.Poll(all);
        for (const InputEvent& e : all)
            if (e.IsFinger())
                fingers.push_back(e);
        return fingers;
    }

    DesktopInputSource source;
};

}  // namespace

TEST_F(DesktopInputTest, ArrowsAndADHoldAFingerOnTheirHalf) {
    struct Case {
        SDL_Keycode key;
        int finger;
        float x;
    };
    // The x values are a quarter and three quarters of the 540 width: 540 * 0.25 = 135 and 540 *
    // 0.75 = 405.
    const Case cases[] = {
        {SDLK_LEFT, DesktopInputSource::kLeftKeysFinger, 135},
        {SDLK_a, DesktopInputSource::kLeftKeysFinger, 135},
        {SDLK_RIGHT, DesktopInputSource::kRightKeysFinger, 405},
        {SDLK_d, DesktopInputSource::kRightKeysFinger, 405},
    };
    for (const Case& c : cases) {
        Press(c.key);
        auto down = Fingers();
        ASSERT_EQ(down.size(), 1u) << c.key;
        EXPECT_EQ(down[0].type, InputEventType::FingerDown);
        EXPECT_EQ(down[0].code, c.finger);
        EXPECT_FLOAT_EQ(down[0].position.x, c.x);
        EXPECT_FLOAT_EQ(down[0].position.y, 480);
        EXPECT_TRUE(Fingers().empty()) << "a held key is one touch, not a stream of them";

        Release(c.key);
        auto up = Fingers();
        ASSERT_EQ(up.size(), 1u) << c.key;
        EXPECT_EQ(up[0].type, InputEventType::FingerUp);
        EXPECT_EQ(up[0].code, c.finger);
    }
}

TEST_F(DesktopInputTest, TwoKeysOfOneSideAreOneFingerUntilBothLetGo) {
    Press(SDLK_a);
    Press(SDLK_LEFT);
    EXPECT_EQ(Fingers().size(), 1u);
    Release(SDLK_a);
    // Letting go of A gives no finger event while the left arrow is still down; only the last
    // release of a side ends its touch.
    EXPECT_TRUE(Fingers().empty()) << "the arrow still holds the left half";
    Release(SDLK_LEFT);
    const auto up = Fingers();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, InputEventType::FingerUp);

    // Both sides at once are two fingers.
    Press(SDLK_LEFT);
    Press(SDLK_RIGHT);
    const auto both = Fingers();
    ASSERT_EQ(both.size(), 2u) << Describe(both);
    EXPECT_EQ(both[0].code, DesktopInputSource::kLeftKeysFinger);
    EXPECT_EQ(both[1].code, DesktopInputSource::kRightKeysFinger);
}

TEST_F(DesktopInputTest, TheKeysStillReachTheGame) {
    Press(SDLK_RIGHT);
    Press(SDLK_ESCAPE);
    std::vector<InputEvent> events;
    source.Poll(events);
    // The right arrow gives its key event and then its finger, and Escape follows with a key event
    // alone, which makes three.
    ASSERT_EQ(events.size(), 3u) << Describe(events);
    EXPECT_EQ(events[0].type, InputEventType::KeyDown);
    EXPECT_EQ(events[0].code, static_cast<int>(eng::KeyCode::RightArrow));
    EXPECT_EQ(events[1].type, InputEventType::FingerDown);
    EXPECT_EQ(events[2].code, static_cast<int>(eng::KeyCode::Escape));
    EXPECT_FALSE(source.QuitRequested()) << "Escape is the game's, not a quit";
}

TEST_F(DesktopInputTest, QOrClosingTheWindowAsksToQuit) {
    Press(SDLK_q);
    // The result is not needed; the poll is what lets the source act on the Q.
    Fingers();
    EXPECT_TRUE(source.QuitRequested());

    // A second source is needed because the first has already been asked to quit, so it could not
    // show that closing the window does the same.
    DesktopInputSource other;
    SDL_Event close{};
    close.type = SDL_QUIT;
    other.Sdl().Handle(close);
    std::vector<InputEvent> events;
    other.Poll(events);
    EXPECT_TRUE(other.QuitRequested());
}

TEST_F(DesktopInputTest, FocusLossLetsGoOfHeldKeys) {
    int windowEvents = 0;
    source.SetWindowEventHandler([&](const SDL_Event&) { ++windowEvents; });
    Press(SDLK_d);
    Fingers();
    source.Sdl().Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    const auto lost = Fingers();
    ASSERT_EQ(lost.size(), 1u) << Describe(lost);
    // A cancel and not an up, so losing focus can be told apart from the player letting go.
    EXPECT_EQ(lost[0].type, InputEventType::FingerCancel);
    EXPECT_EQ(lost[0].code, DesktopInputSource::kRightKeysFinger);
    EXPECT_EQ(windowEvents, 1) << "the window layer still hears about it";

    // The key-up that arrives afterwards ends nothing more.
    Release(SDLK_d);
    EXPECT_TRUE(Fingers().empty());
    // And the key works again from scratch.
    Press(SDLK_d);
    EXPECT_EQ(Fingers().size(), 1u);
}

TEST_F(DesktopInputTest, AScriptIsScaledToTheScreenAndKeepsToItsOwnFingers) {
    source.SetScript(
        std::make_unique<eng::ScriptedInputSource>("1 down 0 900 960\n"
                                                   "2 move 0 540 480\n"
                                                   "2 key_down LeftArrow\n"
                                                   "3 up 0\n"
                                                   "3 key_down Q\n"));
    // The mouse holds finger 0 at the same time.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 10;
    click.button.y = 10;
    source.Sdl().Handle(click);

    auto first = Fingers();
    ASSERT_EQ(first.size(), 2u) << Describe(first);
    EXPECT_EQ(first[0].code, 0) << "the mouse";
    // The script's finger 0 is moved up to kScriptFingerBase, which keeps it apart from the
    // mouse's finger 0. Its position is halved for this window: (900, 960) becomes (450, 480).
    EXPECT_EQ(first[1].code, DesktopInputSource::kScriptFingerBase);
    EXPECT_FLOAT_EQ(first[1].position.x, 450);
    EXPECT_FLOAT_EQ(first[1].position.y, 480);

    auto second = Fingers();
    ASSERT_EQ(second.size(), 2u) << Describe(second);
    EXPECT_EQ(second[0].type, InputEventType::FingerMove);
    EXPECT_FLOAT_EQ(second[0].position.x, 270);
    EXPECT_FLOAT_EQ(second[0].position.y, 240);
    EXPECT_EQ(second[1].code, DesktopInputSource::kLeftKeysFinger) << "scripted keys hold sides";

    // The script presses Q only in the third poll, so asking before that poll must still give no.
    EXPECT_FALSE(source.QuitRequested());
    auto third = Fingers();
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].type, InputEventType::FingerUp);
    EXPECT_EQ(third[0].code, DesktopInputSource::kScriptFingerBase);
    EXPECT_TRUE(source.QuitRequested());
}

// The game's own script lines hold sides by name; in a window of any size they land on its halves.
TEST_F(DesktopInputTest, AScriptsHeldSidesLandOnTheWindowsHalves) {
    source.SetScript(ReadWindowScript("hold right 1 3\nhold left 2 3\n"));
    EXPECT_EQ(eng::Screen::Width(), 540) << "reading the script leaves the screen as it was";
    const auto first = Fingers();
    ASSERT_EQ(first.size(), 1u) << Describe(first);
    EXPECT_GE(first[0].position.x, 270) << "the right half";
    const auto second = Fingers();
    // Only the new left hold reports here: the right one began in the first poll and is still
    // down, so it has nothing to add.
    ASSERT_EQ(second.size(), 1u) << Describe(second);
    EXPECT_LT(second[0].position.x, 270) << "the left half";
    EXPECT_NE(second[0].code, first[0].code);
    // A side that is neither left nor right is refused, and the width check after it shows that
    // the screen size survives the failed read too.
    EXPECT_THROW(ReadWindowScript("hold middle 1 2\n"), std::invalid_argument);
    EXPECT_EQ(eng::Screen::Width(), 540);
}
