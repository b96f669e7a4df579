#pragma once
// SplashScreen: the first scene's only work. It loads scene "Game" on top of itself, fades the
// platform logo out and the studio logo in and out, then hands over to the menu manager's
// start-up and hides itself. The start-up unloads the splash scene.

#include <functional>

#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"

namespace vindle {

class MenuManager;

class SplashScreen final : public eng::Component {
public:
    static constexpr float kWaitSeconds = 1.0f;

    /// The splash's whole interface; hidden at the hand-over.
    eng::Ref<eng::SceneObject> splashGroup;
    /// The studio logo; its alpha is faded.
    eng::Ref<eng::CanvasGroup> tallowLogo;
    /// The platform logo; its colour is faded.
    eng::Ref<eng::Image> velmora;
    /// Shown: the platform logo's start colour; its alpha is the studio logo's shown alpha.
    eng::Color enabledColour = eng::Color::White();
    /// Hidden: the platform logo's end colour; its alpha is the studio logo's hidden alpha.
    eng::Color disabledColour = eng::Color::Clear();
    /// Loads scene "Game" on top of the splash; unset, the registered scene as it is.
    std::function<void()> loadGameScene;

    eng::Routine SplashSequence();

protected:
    void Start() override;

private:
    eng::Routine FadeStudioLogo(float from, float to);
};

/// The splash from its template (Menus/Splash) as a root of the scene being built.
SplashScreen& CreateSplash();
/// The start-up's loading indicator (Menus/Loader) under the menu manager, hidden.
void BuildLoader(MenuManager& menus);

}  // namespace vindle
