/*
 * Plays the splash as one routine started by Start, and builds the splash and loader objects out
 * of menu templates. The sequence asks for the game scene first, so loading overlaps the logo
 * fades, and it ends by starting the login on the menu manager. CreateSplash sets the logo colours
 * and alphas that the fades later start from. BuildLoader fills in the menu manager's own loader
 * fields and is independent of the sequence.
 */
#include "menus/splash_screen.hpp"

#include <stdexcept>

#include "core/vindle_consts.hpp"
#include "core/yielders.hpp"
#include "engine/core/log.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/time.hpp"
#include "menus/menu_canvases.hpp"
#include "menus/menu_manager.hpp"

namespace vindle {

namespace {

constexpr float kReachedSq = 1e-10f;

float DistanceSq(eng::Color a, eng::Color b) {
    const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
    return r * r + g * g + bl * bl + al * al;
}

}  // namespace

void SplashScreen::Start() {
    StartRoutine(SplashSequence(), "SplashSequence");
}

// Moves the alpha linearly over one second: from 0 to 1, a timer of 0.25 gives 0.25. A logo
// already at the target ends the fade at once, without taking a frame.
eng::Routine SplashScreen::FadeStudioLogo(float from, float to) {
    float timer = 0;
    for (;;) {
        // Fetched again on each pass, because the logo may be gone by the time the routine
        // resumes.
        eng::CanvasGroup* logo = tallowLogo.Get();
        // A blend need not land on the target exactly: the fade ends with its time.
        if (!logo || logo->alpha == to || timer >= 1) {
            if (logo)
                logo->alpha = to;
            co_return;
        }
        timer += eng::Time::DeltaTime();
        logo->alpha = timer >= 1 ? to : from + eng::Clamp01(timer) * (to - from);
        co_await eng::NextFrame{};
    }
}

eng::Routine SplashScreen::SplashSequence() {
    if (loadGameScene)
        loadGameScene();
    else
        eng::SceneManager::LoadScene(VindleConsts::GAME_SCENE_NAME, eng::LoadSceneMode::Additive);
    co_await Yielders::Get(kWaitSeconds);

    float timer = 0;
    // Ends when the logo is gone or its colour has arrived. Once the timer reaches 1 the exact
    // target is written, so the next pass is sure to break out.
    while (eng::Image* logo = velmora.Get()) {
        if (DistanceSq(logo->color, disabledColour) < kReachedSq)
            break;
        timer += eng::Time::DeltaTime();
        logo->color = timer >= 1 ? disabledColour : eng::Lerp(enabledColour, disabledColour, timer);
        co_await eng::NextFrame{};
    }

    co_await FadeStudioLogo(disabledColour.a, enabledColour.a);
    co_await Yielders::Get(kWaitSeconds);
    co_await FadeStudioLogo(enabledColour.a, disabledColour.a);

    // Without a menu manager the login cannot start, but the splash is still hidden. The login
    // runs as the menu manager's routine and is not awaited here.
    MenuManager* menus = MenuManager::Instance();
    if (!menus)
        eng::Log::Error("The splash found no menu manager to start the game");
    else
        menus->StartRoutine(menus->InitialLogin(), "InitialLogin");
    if (splashGroup)
        splashGroup->SetActive(false);
}

SplashScreen& CreateSplash() {
    if (!eng::Templates::Find(MenuTemplates::kSplash))
        MenuTemplates::Register();
    eng::SceneObject* root = eng::Instantiate(MenuTemplates::kSplash);
    if (!root)
        throw std::runtime_error("The splash template is missing");
    auto& splash = root->AddComponent<SplashScreen>();
    eng::SceneObject& group = MenuTemplates::At(*root, "Group");
    splash.splashGroup = &group;
    splash.velmora = MenuTemplates::At(group, "PlatformLogo").GetComponent<eng::Image>();
    splash.tallowLogo = &MenuTemplates::At(group, "StudioLogo").AddComponent<eng::CanvasGroup>();
    const eng::Json& look = eng::Templates::Data(MenuTemplates::kSplash);
    splash.enabledColour = eng::ColorMemberOr(look, "EnabledColour", splash.enabledColour);
    splash.disabledColour = eng::ColorMemberOr(look, "DisabledColour", splash.disabledColour);
    // The starting look has to match the first fades: a studio logo already at its shown alpha
    // would make the fade-in end at once.
    if (splash.velmora)
        splash.velmora->color = splash.enabledColour;
    splash.tallowLogo->alpha = splash.disabledColour.a;
    return splash;
}

void BuildLoader(MenuManager& menus) {
    eng::SceneObject& loader = MenuTemplates::Make(MenuTemplates::kLoader, menus.GetTransform());
    menus.loader = &loader;
    menus.loaderIndicator = &MenuTemplates::At(loader, "Indicator");
    menus.loadFailed = &MenuTemplates::At(loader, "Failed");
    MenuManager* target = &menus;
    MenuTemplates::ButtonAt(loader, "Failed/Panel/RetryButton")
        .onClick.AddListener([target] { target->OnRetryLoadButton(); }, target);
    // Hidden only after the button is wired; VelmoraManager::LoadData hides the same object when a
    // reload ends.
    loader.SetActive(false);
}

}  // namespace vindle
