#pragma once
// MenuManager: the interface's top-level state. Each state has a menu (a canvas group and the
// raycaster that gives its controls touches); moving between states runs behind a circle wipe
// that grows from the pressed button, with an optional caption, while all interface input is
// off and inTransition refuses every other navigation. It also offers the plain full-screen
// fade that the results flow uses.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/manager_contracts.hpp"
#include "core/singleton.hpp"
#include "core/transition_button.hpp"
#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "persistence/data_source.hpp"
#include "persistence/serialization_result.hpp"
#include "persistence/vindle_player_data.hpp"

namespace vindle {

class MenuPopUp;

/// Where the player record is loaded from and saved to: a data source and its parameters.
struct PlayerRecordSource {
    std::shared_ptr<tallow::DataSource<VindlePlayerData>> source;
    std::shared_ptr<tallow::DataSourceParameters<VindlePlayerData>> parameters;
};

struct Menu {
    MenuState menuState = MenuState::Home;
    eng::Ref<eng::CanvasGroup> canvasGroup;
    eng::Ref<eng::GraphicRaycaster> graphicRaycaster;
};

/// The menu record of a canvas object, giving it a canvas group and a raycaster if it has none.
Menu MenuOf(MenuState state, eng::SceneObject& object);

/// Shows, hides and locks canvas groups; every menu goes through these. A missing group or
/// raycaster is skipped.
namespace UpdateCanvasGroup {
void ActivateCanvasGroup(eng::CanvasGroup* group, eng::GraphicRaycaster* raycaster);
void DeactivateCanvasGroup(eng::CanvasGroup* group, eng::GraphicRaycaster* raycaster);
void ActivateCanvasInteraction(eng::CanvasGroup* group, eng::GraphicRaycaster* raycaster);
void DeactivateCanvasInteraction(eng::CanvasGroup* group, eng::GraphicRaycaster* raycaster);
inline void ActivateCanvasGroup(const Menu& m) {
    ActivateCanvasGroup(m.canvasGroup.Get(), m.graphicRaycaster.Get());
}
inline void DeactivateCanvasGroup(const Menu& m) {
    DeactivateCanvasGroup(m.canvasGroup.Get(), m.graphicRaycaster.Get());
}
inline void ActivateCanvasInteraction(const Menu& m) {
    ActivateCanvasInteraction(m.canvasGroup.Get(), m.graphicRaycaster.Get());
}
inline void DeactivateCanvasInteraction(const Menu& m) {
    DeactivateCanvasInteraction(m.canvasGroup.Get(), m.graphicRaycaster.Get());
}
}  // namespace UpdateCanvasGroup

class MenuManager final : public Singleton<MenuManager>, public IGameMenus {
public:
    static constexpr float kWipeSeconds = 0.4f;
    static constexpr float kWipeHoldSeconds = 0.25f;
    static constexpr float kFadeSeconds = 0.15f;
    /// The caption grows and shrinks at this many scale units a second.
    static constexpr float kCaptionSpeed = 8.0f;
    static constexpr float kCaptionHideDelay = 0.15f;
    /// Entering play from a menu waits this long after the level is built.
    static constexpr float kEnterGameWait = 1.0f;

    MenuState currentMenuState = MenuState::Home;
    /// Set by the results screen as it takes over from play.
    MenuState previousMenuState = MenuState::Home;
    std::vector<Menu> menus;
    /// The hub's own canvas group; it stays on under the hub's pages.
    Menu hub;
    /// While inactive no interface input reaches any control.
    eng::Ref<eng::SceneObject> eventSystem;
    /// Holds the wipe, the fade image and the caption.
    eng::Ref<eng::SceneObject> transitionCanvas;
    eng::Ref<eng::Image> transitionImage;
    eng::Color enabledColour = eng::Color::Black();
    eng::Color disabledColour = eng::Color::Clear();
    /// The circle; scale 1 covers the screen.
    eng::Ref<eng::RectTransform> transitionWipe;
    eng::Ref<eng::Image> transitionWipeImage;
    /// The caption, its term text and its level text ("Level N").
    eng::Ref<eng::RectTransform> transitionTextTransform;
    eng::Ref<eng::Text> transitionLocalize;
    eng::Ref<eng::Text> levelParams;
    /// The pause canvas, put away when play is left.
    eng::Ref<eng::SceneObject> pauseCanvas;
    /// The results' confetti, put away at every state change.
    eng::Ref<eng::SceneObject> confetti;
    eng::Ref<MenuPopUp> remasterPopUp;
    /// Describes the next wipe; none wipes from the centre in black.
    eng::Ref<TransitionButton> currentTransitionButton;
    /// Who the local copy is saved for: the player whose record is loaded, kept while the
    /// platform reports nobody.
    std::string currentPlayerId = "EDITOR_USER";
    bool inTransition = false;
    /// The loading indicator of the start-up and of a change of player.
    eng::Ref<eng::SceneObject> loader;
    /// On the loader: the spinning part, and what shows instead when the player record could
    /// not be loaded at start (with its retry button).
    eng::Ref<eng::SceneObject> loaderIndicator;
    eng::Ref<eng::SceneObject> loadFailed;
    /// From the start of InitialLogin until its last step.
    bool isInitialLogin = false;
    /// InitialLogin has ended: before, the start-up is still to load whoever plays.
    bool startUpEnded = false;
    /// Run where the engine's editor stands (the level editor, a run without the platform):
    /// the editor's player and the key-value source instead of the platform's player and
    /// cloud saves.
    bool inEditor = true;

    static constexpr std::string_view kEditorUserId = "EDITOR_USER";
    static constexpr std::string_view kSplashSceneName = "Splash";

    /// The start-up, begun by the splash: the player, both records, the managers that hang on
    /// saved data, the pool, then Home with input on.
    eng::Routine InitialLogin();
    /// What the start-up and a change of player share after the merge.
    eng::Routine Initialise();
    /// Begins unloading the scene and waits until it is gone.
    eng::Routine UnloadSceneRoutine(std::string sceneName);
    /// The player record's source inside the editor: the key-value store.
    static PlayerRecordSource GetEditorDataSource(const std::string& slotId);
    /// A failed player-record load at start-up stops it: raises the result's code.
    [[noreturn]] static void LoadErrorHandler(
        const tallow::SerializationResult<VindlePlayerData>& serializationResult);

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

    // Navigation: each does nothing during a transition; otherwise it takes the button as the
    // wipe's description, does its own work, starts the transition and plays the tap feedback.
    void OnEndlessMode(TransitionButton* button);
    void OnPlayButton(TransitionButton* button);
    void OnPlayNewLevelPackButton(TransitionButton* button);
    void OnBackButton(TransitionButton* button);
    void OnReplayButton(TransitionButton* button);
    void OnNextLevelButton(TransitionButton* button);
    void OnBallSelectionButton(TransitionButton* button);

    void ShowRemasterPopUp();
    void CloseRemasterPopUp();

    /// Puts play away: the pause menu, the camera back to the menus, the level cleared, the
    /// player and the booster bar reset.
    void LeavePlay();
    /// Input off behind the full transition screen, with the loader on it.
    void ShowLoading();
    /// The retry button of a start-up whose player record could not be loaded.
    void OnRetryLoadButton();
    /// The platform's access button, outside the editor.
    void ShowAccessButton(bool show);

    /// The state change behind the wipe; entering Game ends with the level-start sequence
    /// running on the level manager. A level that cannot be built does not leave the game
    /// frozen behind the wipe: the error is logged and the change goes Home instead.
    eng::Routine MenuStateTransition(MenuState nextState);
    /// The work between the two halves of the wipe.
    eng::Routine MenuStateEvents(MenuState menuState);
    eng::Routine CircleWipeIn() override;
    eng::Routine CircleWipeOut();
    eng::Routine EnableTransitionText(float delay);
    eng::Routine DisableTransitionText(float delay);
    /// The full-screen fade in; the image stays shown.
    eng::Routine TransitionIn() override;
    eng::Routine TransitionOut();

protected:
    void Awake() override;

private:
    void Navigate(MenuState target);
    void SetEventSystemActive(bool active);
    void SetWipeScale(float scale);
    float WipeScale() const;
    void SetCaptionScale(float scale);
    bool CaptionShown() const;
    eng::Routine Fade(eng::Color from, eng::Color to);
    /// Says the player record could not be loaded and waits for the retry button.
    eng::Routine WaitForRetry();

    bool retryAsked_ = false;
};

}  // namespace vindle
