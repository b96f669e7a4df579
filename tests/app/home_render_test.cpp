// The Home menu as the window shows it, drawn by the software backend on two phone screens: the
// play button is drawn where the interface dump says it is, and pressing it (the mouse on one,
// a window script's press on the other) starts the current level.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/desktop_game.hpp"
#include "app/desktop_input_source.hpp"
#include "app/interface_dump.hpp"
#include "core/core_game_controller.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/screen.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/bitmap.hpp"
#include "engine/render/sdl/sdl_render_backend.hpp"
#include "engine/scene/engine.hpp"
#include "engine/ui/ui_system.hpp"
#include "levels/level.hpp"
#include "menus/menu_manager.hpp"
#include "tests/app/authored_menus.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

using HomeRenderTest = HeadlessTest;

// Takes component i of an authored colour, a JSON array of floats from 0 to 1, to the 0 to 255
// scale of a drawn pixel. It rounds rather than truncates, so 0.5 becomes 127.5 and then 128.
int Channel(const eng::Json& colour, int i) {
    return static_cast<int>(std::lround(colour[static_cast<std::size_t>(i)].get<float>() * 255));
}

/// Near the play button's authored colour.
bool IsButton(eng::Rgba8 p, const eng::Json& colour) {
    // Each channel may be off by up to 6 steps, so an authored 0.5, which is 128, accepts 122 to
    // 134. Alpha is not compared.
    return std::abs(p.r - Channel(colour, 0)) <= 6 && std::abs(p.g - Channel(colour, 1)) <= 6 &&
           std::abs(p.b - Channel(colour, 2)) <= 6;
}

std::string Show(eng::Rgba8 p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
           ")";
}

// SDL_Event is a union whose type field is shared by its members, so filling in the button fields
// afterwards leaves the type in place. x and y are window pixels, counted from the top left.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST_F(HomeRenderTest, ThePlayButtonIsDrawnWhereTheDumpSaysAndPressingItStartsTheLevel) {
    struct Case {
        int width, height;
        bool byMouse;
    };
    // The two screens differ in shape as well as size, 16:9 and 20:9, so the layout is checked at
    // two aspect ratios. Each also covers one way of pressing.
    const Case cases[] = {{720, 1280, true}, {1080, 2400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Both passes run in one process, so static state left by the first is cleared before the
        // second builds its engine.
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        eng::Screen::SetSize(c.width, c.height);
        eng::Engine engine;
        auto input = std::make_unique<app::DesktopInputSource>();
        // The input source is about to be moved into the engine. This reference is kept so the
        // test can still feed it events or a script, and it is good only while this pass's engine
        // lives.
        app::DesktopInputSource& desktop = *input;
        desktop.Sdl().SetWindowSize(c.width, c.height);
        engine.AddSystem<eng::InputSystem>(std::move(input));
        engine.AddSystem<eng::UiSystem>();
        engine.AddSystem<eng::PhysicsWorld>();
        engine.AddSystem<eng::AudioSystem>();
        auto made = eng::SdlRenderBackend::CreateSoftware(c.width, c.height);
        ASSERT_NE(made, nullptr) << "no software renderer";
        eng::SdlRenderBackend& backend = *made;
        engine.AddSystem<eng::RenderSystem>(std::move(made));

        app::GameSceneSettings settings;
        settings.sounds = false;
        settings.timeServer.host.clear();
        app::GameScene scene;
        app::StartDesktopGame(settings, std::nullopt, false,
                              [&scene](const app::GameScene& loaded) { scene = loaded; });
        // The splash, then the start-up, until Home takes touches.
        const auto homeUp = [&scene] {
            // The menus pointer stays null until the loading callback fills in the scene, so it
            // has to be tested before the other conditions follow it.
            return scene.menus && scene.menus->startUpEnded &&
                   scene.menus->eventSystem->ActiveSelf() &&
                   !scene.menus->transitionCanvas->ActiveSelf();
        };
        // At most 900 frames of 1/60 s, which is 15 simulated seconds. The loop also ends on a
        // timeout, so the condition is asserted again after it.
        for (int i = 0; i < 900 && !homeUp(); ++i)
            engine.Frame(1.0f / 60.0f);
        ASSERT_TRUE(homeUp()) << "the start-up did not end on Home";
        ASSERT_EQ(scene.menus->currentMenuState, MenuState::Home);

        const eng::Json dump = app::DescribeInterface(3);
        // Points into the dump, which therefore has to outlive it. Should two elements share the
        // path, the later one is used.
        const eng::Json* play = nullptr;
        for (const eng::Json& e : dump.at("elements"))
            if (e.at("path") == "Hub/Home/PlayButton")
                play = &e;
        ASSERT_NE(play, nullptr) << dump.dump(2);
        ASSERT_TRUE(play->at("interactable").get<bool>());
        const eng::Json& r = play->at("rect");
        const float x = r.at("x").get<float>(), y = r.at("y").get<float>();
        const float w = r.at("width").get<float>(), h = r.at("height").get<float>();
        // The button keeps its authored shape, scaled with the screen.
        const eng::Json authored = AuthoredElement("Templates/Menus/Hub", "PlayButton");
        ASSERT_FALSE(authored.is_null());
        const eng::Json& colour = authored.at("Colour");
        // Only the ratio of width to height is compared, because the size in pixels changes with
        // the screen.
        EXPECT_NEAR(w / h,
                    authored.at("Size")[0].get<float>() / authored.at("Size")[1].get<float>(),
                    0.02f);

        // No frame runs between the dump and this read, so the rectangle and the pixels describe
        // the same moment.
        const eng::Bitmap picture = backend.ReadPixels();
        const auto at = [&](float px, float py) {
            // The dump measures y upwards from the bottom while the bitmap's rows run downwards
            // from the top. With a height of 1280, a y of 100.7 reads row 1179.
            return picture.At(static_cast<int>(px), picture.height - 1 - static_cast<int>(py));
        };
        // Inside, beside the label: the button's colour. Just outside each side: not.
        for (const float fx : {0.08f, 0.92f})
            for (const float fy : {0.3f, 0.5f, 0.7f})
                EXPECT_TRUE(IsButton(at(x + fx * w, y + fy * h), colour))
                    << fx << ", " << fy << ": " << Show(at(x + fx * w, y + fy * h));
        // The margin is 5% of the button's height on all four sides, so a button 100 pixels high
        // is probed 5 pixels outside its edges.
        const float gap = 0.05f * h;
        for (const auto& [px, py] :
             {std::pair{x - gap, y + h / 2}, std::pair{x + w + gap, y + h / 2},
              std::pair{x + w / 2, y - gap}, std::pair{x + w / 2, y + h + gap}})
            EXPECT_FALSE(IsButton(at(px, py), colour))
                << px << ", " << py << ": " << Show(at(px, py));

        // Pressed at its centre, the current level starts behind the wipe.
        std::string ready;
        // A level without data is recorded as "?", which ends the wait below and fails the name
        // comparison, instead of looking like a level that never came.
        const eng::Subscription watch = CoreGameController::OnLevelReady.Add(
            [&](Level* level) { ready = level && level->Data() ? level->Data()->Name() : "?"; });
        const int centreX = static_cast<int>(x + w / 2);
        // The same flip as for the picture, since mouse events count from the top: on the 1280
        // screen a centre at y 340 is sent as 939.
        const int centreY = c.height - 1 - static_cast<int>(y + h / 2);
        if (c.byMouse) {
            desktop.Sdl().Handle(Mouse(SDL_MOUSEBUTTONDOWN, centreX, centreY));
            // A frame has to pass between down and up so that the press is taken in before its
            // release.
            engine.Frame(1.0f / 60.0f);
            desktop.Sdl().Handle(Mouse(SDL_MOUSEBUTTONUP, centreX, centreY));
        } else {
            // Down on the script's first frame, up on its second: the click.
            desktop.SetScript(app::ReadWindowScript("tap ui Home/PlayButton 1\n"));
            engine.Frame(1.0f / 60.0f);
        }
        // Completes the click on both paths: it takes in the mouse release, or runs the second
        // frame of the script.
        engine.Frame(1.0f / 60.0f);
        EXPECT_TRUE(scene.menus->inTransition) << "the press did not start the wipe";
        for (int i = 0; i < 600 && ready.empty(); ++i)
            engine.Frame(1.0f / 60.0f);
        EXPECT_EQ(ready, "Level_1");
        EXPECT_EQ(scene.menus->currentMenuState, MenuState::Game);
    }
    // The screen size is static and would otherwise carry over into later tests in this process.
    eng::Screen::ResetSize();
}

}  // namespace
}  // namespace vindle::test
