// The splash's fades: each ends in its time even when the blend can never land exactly on its
// target alpha, so the start-up always begins.

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/log.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"
#include "menus/splash_screen.hpp"
#include "tests/core/hub_fixture.hpp"

namespace vindle::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(SplashScreenTest, ItsFadesEndInTheirTimeOnAlphasABlendCannotHitExactly) {
    struct Case {
        float hidden, shown;
    };
    // 0.01 + 1 x (0.05 - 0.01) is 0.049999997 in floats; 0 and 1 blend exactly.
    for (const Case c : {Case{0.01f, 0.05f}, Case{0.0f, 1.0f}, Case{0.3f, 0.7f}}) {
        SCOPED_TRACE(c.shown);
        ResetHubStatics();
        std::optional<eng::Engine> engine(std::in_place);
        engine->AddSystem<eng::UiSystem>();
        eng::LogCapture log;
        eng::SceneObject& root = eng::CreateUiObject("Splash");
        root.AddComponent<eng::Canvas>();
        eng::SceneObject& platformLogo = eng::CreateUiObject("PlatformLogo", &root.GetTransform());
        eng::SceneObject& studioLogo = eng::CreateUiObject("StudioLogo", &root.GetTransform());
        auto& splash = eng::CreateObject("SplashScreen").AddComponent<SplashScreen>();
        splash.splashGroup = &root;
        splash.velmora = &platformLogo.AddComponent<eng::Image>();
        splash.tallowLogo = &studioLogo.AddComponent<eng::CanvasGroup>();
        splash.enabledColour = {1, 1, 1, c.shown};
        splash.disabledColour = {1, 1, 1, c.hidden};
        splash.velmora->color = splash.enabledColour;
        splash.tallowLogo->alpha = c.hidden;
        int loads = 0;
        splash.loadGameScene = [&] { ++loads; };

        int frames = 0;
        float highest = 0;
        while (root.ActiveSelf() && frames < 600) {
            engine->Frame(kFrame);
            highest = std::max(highest, splash.tallowLogo->alpha);
            ++frames;
        }
        EXPECT_FALSE(root.ActiveSelf()) << "the splash never handed over";
        // 1 s, then four fades and holds of 1 s each.
        EXPECT_NEAR(frames, 5 * 60, 6);
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(highest, c.shown) << "shown at exactly its alpha";
        EXPECT_EQ(splash.tallowLogo->alpha, c.hidden);
        // The platform logo stops once within its tolerance of the hidden colour.
        EXPECT_NEAR(splash.velmora->color.a, c.hidden, 1e-5);
        engine.reset();
        ResetHubStatics();
    }
}

}  // namespace
}  // namespace vindle::test
