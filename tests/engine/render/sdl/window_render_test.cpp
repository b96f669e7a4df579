#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.hpp"
#include "sdl_fixture.hpp"

using namespace eng;
using namespace render_sdl_test;

namespace {

// "dummy" has no accelerated renderer, so the backend falls back to software; "offscreen"
// gives a real OpenGL one through EGL, whose driver stack keeps allocations LeakSanitizer
// reports, so it is left out of sanitizer builds.
std::vector<const char*> Drivers() {
    std::vector<const char*> drivers{"dummy"};
#if !defined(__SANITIZE_ADDRESS__)
    drivers.push_back("offscreen");
#endif
    return drivers;
}

}  // namespace

// The window backend on SDL's display-less drivers: the same list, drawn into a window.
TEST(WindowRender, DrawsIntoAWindowOnADisplaylessDriver) {
    int tried = 0;
    for (const char* driver : Drivers()) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            continue;
        SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 180, 320, SDL_WINDOW_HIDDEN);
        if (!window) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            continue;
        }
        ++tried;
        {
            Screen::SetSize(180, 320);
            Engine engine;
            auto made = SdlRenderBackend::CreateForWindow(window, false);
            ASSERT_NE(made, nullptr) << driver;
            SdlRenderBackend& backend = *made;
            engine.AddSystem<RenderSystem>(std::move(made));
            SceneObject& cam = CreateObject("Main Camera");
            cam.GetTransform().SetPosition({0, 0, -15});
            cam.AddComponent<Camera>().SetBackgroundColor(kBackground);
            auto& ball = CreateObject("ball").AddComponent<SpriteRenderer>();
            ball.sprite = Sprite::Circle(2);
            ball.color = {0, 1, 0, 1};
            engine.Frame(1.0f / 60.0f);
            // Once shown, a window's back buffer is undefined: draw again and read before showing.
            backend.Draw(RenderSystem::Current()->LastDrawList());
            const Bitmap b = backend.ReadPixels();
            EXPECT_EQ(b.width, 180) << driver;
            EXPECT_TRUE(Near(b.At(90, 160), {0, 1, 0, 1})) << driver << " " << Show(b.At(90, 160));
            EXPECT_TRUE(Near(b.At(5, 5), kBackground)) << driver;
            EXPECT_FALSE(backend.RendererName().empty());
            backend.Present();
            Screen::ResetSize();
        }
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    unsetenv("SDL_VIDEODRIVER");
    if (tried == 0)
        GTEST_SKIP() << "SDL has none of its display-less video drivers";
}
