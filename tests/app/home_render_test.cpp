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
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

using HomeRenderTest = HeadlessTest;

// The play button's authored colour (assets/Templates/Menus/Hub.json).
const eng::Rgba8 kButton{250, 194, 51, 255};

bool IsButton(eng::Rgba8 p) {
    return std::abs(p.r - kButton.r) <= 6 && std::abs(p.g - kButton.g) <= 6 &&
           std::abs(p.b - kButton.b) <= 6;
}

std::string Show(eng::Rgba8 p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
           ")";
}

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
    const Case cases[] = {{720, 1280, true}, {1080, 2400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        eng::Screen::SetSize(c.width, c.height);
        eng::Engine engine;
        auto input = std::make_unique<app::DesktopInputSource>();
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
        const app::GameScene scene = app::StartDesktopGame(settings, std::nullopt);
        engine.RunFrames(3, 1.0f / 60.0f);
        ASSERT_EQ(scene.menus->currentMenuState, MenuState::Home);

        const eng::Json dump = app::DescribeInterface(3);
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
        EXPECT_NEAR(w / h, 560.0f / 220.0f, 0.02f);

        const eng::Bitmap picture = backend.ReadPixels();
        const auto at = [&](float px, float py) {
            return picture.At(static_cast<int>(px), picture.height - 1 - static_cast<int>(py));
        };
        // Inside, beside the label: the button's colour. Just outside each side: not.
        for (const float fx : {0.08f, 0.92f})
            for (const float fy : {0.3f, 0.5f, 0.7f})
                EXPECT_TRUE(IsButton(at(x + fx * w, y + fy * h)))
                    << fx << ", " << fy << ": " << Show(at(x + fx * w, y + fy * h));
        const float gap = 0.05f * h;
        for (const auto& [px, py] :
             {std::pair{x - gap, y + h / 2}, std::pair{x + w + gap, y + h / 2},
              std::pair{x + w / 2, y - gap}, std::pair{x + w / 2, y + h + gap}})
            EXPECT_FALSE(IsButton(at(px, py))) << px << ", " << py << ": " << Show(at(px, py));

        // Pressed at its centre, the current level starts behind the wipe.
        std::string ready;
        const eng::Subscription watch = CoreGameController::OnLevelReady.Add(
            [&](Level* level) { ready = level && level->Data() ? level->Data()->Name() : "?"; });
        const int centreX = static_cast<int>(x + w / 2);
        const int centreY = c.height - 1 - static_cast<int>(y + h / 2);
        if (c.byMouse) {
            desktop.Sdl().Handle(Mouse(SDL_MOUSEBUTTONDOWN, centreX, centreY));
            engine.Frame(1.0f / 60.0f);
            desktop.Sdl().Handle(Mouse(SDL_MOUSEBUTTONUP, centreX, centreY));
        } else {
            // Down on the script's first frame, up on its second: the click.
            desktop.SetScript(app::ReadWindowScript("tap ui Home/PlayButton 1\n"));
            engine.Frame(1.0f / 60.0f);
        }
        engine.Frame(1.0f / 60.0f);
        EXPECT_TRUE(scene.menus->inTransition) << "the press did not start the wipe";
        for (int i = 0; i < 600 && ready.empty(); ++i)
            engine.Frame(1.0f / 60.0f);
        EXPECT_EQ(ready, "Level_1");
        EXPECT_EQ(scene.menus->currentMenuState, MenuState::Game);
    }
    eng::Screen::ResetSize();
}

}  // namespace
}  // namespace vindle::test
