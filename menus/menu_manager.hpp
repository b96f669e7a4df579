#pragma once
// MenuManager: the interface's top-level state. Each state has a menu (a canvas group: shown or
// hidden, taking touches or not); moving between states runs behind a circle wipe while all
// interface input is off and inTransition refuses every other navigation. It also offers the
// plain full-screen fade that the results flow uses.
//
// So far the menus are their records: a menu's object and its alpha, interactable and
// touch-blocking flags; drawing them comes with the menus themselves.

#include <string>
#include <vector>

#include "core/manager_contracts.hpp"
#include "core/singleton.hpp"
#include "core/transition_button.hpp"
#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace vindle {

/// A canvas group and its touch raycaster, reduced to their state.
struct CanvasGroupState {
    eng::Ref<eng::SceneObject> object;
    float alpha = 0;
    bool interactable = false;
    bool blocksRaycasts = false;
    bool raycasterEnabled = false;
};

struct Menu {
    MenuState menuState = MenuState::Home;
    CanvasGroupState canvasGroup;
};

/// Shows, hides and locks canvas groups; every menu goes through these.
namespace UpdateCanvasGroup {
void ActivateCanvasGroup(CanvasGroupState& group);
void DeactivateCanvasGroup(CanvasGroupState& group);
void ActivateCanvasInteraction(CanvasGroupState& group);
void DeactivateCanvasInteraction(CanvasGroupState& group);
}  // namespace UpdateCanvasGroup

class MenuManager final : public Singleton<MenuManager>, public IGameMenus {
public:
    static constexpr float kWipeSeconds = 0.4f;
    static constexpr float kWipeHoldSeconds = 0.25f;
    static constexpr float kFadeSeconds = 0.15f;
    /// Entering play from a menu waits this long after the level is built.
    static constexpr float kEnterGameWait = 1.0f;

    MenuState currentMenuState = MenuState::Home;
    /// Set by the results screen as it takes over from play.
    MenuState previousMenuState = MenuState::Home;
    std::vector<Menu> menus;
    /// While inactive no interface input reaches any control.
    eng::Ref<eng::SceneObject> eventSystem;
    eng::Ref<eng::SceneObject> transitionCanvas;
    eng::Ref<eng::SceneObject> transitionImage;
    eng::Color transitionImageColour = eng::Color::Clear();
    eng::Color enabledColour = eng::Color::Black();
    eng::Color disabledColour = eng::Color::Clear();
    /// The circle; scale 1 covers the screen.
    eng::Ref<eng::Transform> transitionWipe;
    eng::Color transitionWipeColour = eng::Color::Black();
    /// The pause canvas, put away when play is left.
    eng::Ref<eng::SceneObject> pauseCanvas;
    /// Describes the next wipe; none wipes from the centre in black.
    eng::Ref<TransitionButton> currentTransitionButton;
    bool inTransition = false;

    /// The first menu of that state, or none.
    Menu* FindMenu(MenuState menuState);
    void EnableMenu(MenuState menuState);
    void DisableMenu(MenuState menuState) override;
    void EnableMenuInteraction(MenuState menuState) override;
    void DisableMenuInteraction(MenuState menuState) override;
    /// Alpha 0 and nothing else.
    void HideMenu(MenuState menuState) override;
    void SetTransitionButton(TransitionButton* button) override {
        currentTransitionButton = button;
    }

    /// The state change behind the wipe; entering Game ends with the level-start sequence
    /// running on the level manager. A level that cannot be built does not leave the game
    /// frozen behind the wipe: the error is logged and the change goes Home instead.
    eng::Routine MenuStateTransition(MenuState nextState);
    /// The work between the two halves of the wipe.
    eng::Routine MenuStateEvents(MenuState menuState);
    eng::Routine CircleWipeIn() override;
    eng::Routine CircleWipeOut();
    /// The full-screen fade in; the image stays shown.
    eng::Routine TransitionIn() override;
    eng::Routine TransitionOut();

protected:
    void Awake() override;

private:
    void SetEventSystemActive(bool active);
    void SetWipeScale(float scale);
    float WipeScale() const;
};

}  // namespace vindle
