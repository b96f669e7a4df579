/*
 * Builds the pause menu and the settings switches from templates, then wires their buttons to the
 * Pause and Settings objects. Child objects are found by path, so the names in the templates and
 * the strings here must change together. Each listener keeps a plain pointer to its target, which
 * is also passed to AddListener beside it. The hub and the game menu come first: the settings page
 * is placed inside the hub, and the pause button is looked up in the game menu.
 */
#include "menus/pause_settings_canvases.hpp"

#include <stdexcept>
#include <string>

#include "core/transition_button.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "menus/menu_canvases.hpp"
#include "menus/menu_manager.hpp"
#include "menus/pause.hpp"
#include "menus/settings.hpp"

#if VINDLE_DEVELOPER_TOOLS
#include "engine/core/json.hpp"
#include "engine/platform/resources.hpp"
#endif

namespace vindle {

namespace {

using MenuTemplates::At;
using MenuTemplates::ButtonAt;

// The transition component sits on the button's own object. It is looked up once, while the menu
// is built, and handed to Pause at each click.
TransitionButton* TransitionOf(eng::Button& button) {
    return button.GetSceneObject().GetComponent<TransitionButton>();
}

// Adds the SettingsButton component to a row's switch and fills in its parts. For the row "Sound"
// it takes the button and image from "Sound/Switch", the moving part from the "Knob" below that,
// and the text from "Sound/Label".
SettingsButton& SwitchAt(eng::SceneObject& page, const std::string& row) {
    eng::SceneObject& object = At(page, row + "/Switch");
    auto& button = object.AddComponent<SettingsButton>();
    button.button = object.GetComponent<eng::Button>();
    button.buttonImage = object.GetComponent<eng::Image>();
    button.buttonSwitch = At(object, "Knob").GetComponent<eng::RectTransform>();
    button.label = At(page, row + "/Label").GetComponent<eng::Text>();
    return button;
}

#if VINDLE_DEVELOPER_TOOLS
void AddDeveloperSwitches(Settings& settings, eng::SceneObject& page) {
    constexpr std::string_view kPath = "Templates/Menus/SettingsDeveloper";
    const auto text = eng::Resources::LoadText(kPath);
    if (!text)
        throw std::runtime_error("The developer switches' template is missing");
    eng::SceneObject& row =
        MenuTemplates::BuildElement(eng::ParseJson(*text, kPath), &page.GetTransform());
    Settings* target = &settings;
    eng::Button& unlock = ButtonAt(row, "DebugUnlockButton");
    // Kept so that DebugUnlockAllLevels can hide the button after its use.
    settings.debugUnlockButton = &unlock.GetSceneObject();
    unlock.onClick.AddListener([target] { target->DebugUnlockAllLevels(); }, target);
    ButtonAt(row, "DebugNotificationsButton")
        .onClick.AddListener([target] { target->DebugTestNotifications(); }, target);
}
#endif

}  // namespace

void BuildPauseCanvas(Pause& pause, MenuManager& menus) {
    eng::SceneObject& canvas = MenuTemplates::Make(MenuTemplates::kPause, menus.GetTransform());
    eng::SceneObject& menu = At(canvas, "Menu");
    // Pause and the menu manager both refer to this one object: Pause through its canvas group,
    // the manager directly.
    pause.pauseCanvas = &menu.AddComponent<eng::CanvasGroup>();
    menus.pauseCanvas = &menu;
    // The countdown is a sibling of "Menu", not a child, so it stays visible when
    // CountdownSequence switches the menu off.
    pause.countdownText = At(canvas, "Countdown").GetComponent<eng::Text>();

    Pause* target = &pause;
    // The same call as the play screen's pause button: PauseGame starts the countdown when the
    // game is already paused.
    ButtonAt(menu, "Panel/ResumeButton")
        .onClick.AddListener([target] { target->PauseGame(); }, target);
    eng::Button& restart = ButtonAt(menu, "Panel/RestartButton");
    TransitionButton* restartWipe = TransitionOf(restart);
    restart.onClick.AddListener([target, restartWipe] { target->OnRestartLevel(restartWipe); },
                                target);
    eng::Button& quit = ButtonAt(menu, "Panel/QuitButton");
    TransitionButton* quitWipe = TransitionOf(quit);
    quit.onClick.AddListener([target, quitWipe] { target->OnQuitLevel(quitWipe); }, target);

    // Without a game menu or its canvas group this step is skipped: `pauseButtonImage` stays as it
    // was and no pause button is bound.
    if (const Menu* game = menus.FindMenu(MenuState::Game); game && game->canvasGroup) {
        eng::Button& button = ButtonAt(game->canvasGroup->GetSceneObject(), "PauseButton");
        pause.pauseButtonImage = button.GetSceneObject().GetComponent<eng::Image>();
        button.onClick.AddListener([target] { target->PauseGame(); }, target);
    }
    menu.SetActive(false);
    pause.countdownText->GetSceneObject().SetActive(false);
}

void BuildSettingsPage(Settings& settings, MenuManager& menus) {
    // Registers the templates if the settings one is not there yet, as its data is read right
    // below.
    if (!eng::Templates::Find(MenuTemplates::kSettings))
        MenuTemplates::Register();
    const eng::Json& look = eng::Templates::Data(MenuTemplates::kSettings);
    // The current values are passed as the fallbacks for members the template leaves out.
    settings.onColour = eng::ColorMemberOr(look, "OnColour", settings.onColour);
    settings.offColour = eng::ColorMemberOr(look, "OffColour", settings.offColour);
    settings.onPosition = MenuTemplates::Vec2MemberOr(look, "OnPosition", settings.onPosition);
    settings.offPosition = MenuTemplates::Vec2MemberOr(look, "OffPosition", settings.offPosition);
    const auto rows = look.find("Rows");
    // Checked before any object is made, so a throw here leaves no half-built page in the hub.
    if (rows == look.end() || !menus.hub.canvasGroup)
        throw std::runtime_error("The settings switches have no rows or no hub to sit in");

    // Inside the hub's settings page, in the half its settings label opens.
    eng::SceneObject& page = At(menus.hub.canvasGroup->GetSceneObject(), "Settings");
    eng::SceneObject& holder = At(page, "SettingsButtons");
    eng::SceneObject& panel = MenuTemplates::BuildElement(*rows, &holder.GetTransform());
    Settings* target = &settings;
    // Ties one row to its slot in Settings and to a click method. The listener copies `target` and
    // `click` because it outlives this function, whose locals the outer lambda only refers to.
    const auto bind = [&](eng::Ref<SettingsButton>& slot, const std::string& row,
                          void (Settings::*click)()) {
        SettingsButton& button = SwitchAt(panel, row);
        slot = &button;
        button.button->onClick.AddListener([target, click] { (target->*click)(); }, target);
    };
    bind(settings.soundButton, "Sound", &Settings::OnSoundButtonClick);
    bind(settings.musicButton, "Music", &Settings::OnMusicButtonClick);
    bind(settings.hapticButton, "Haptics", &Settings::OnHapticButtonClick);
    bind(settings.notificationsButton, "Reminders", &Settings::OnNotificationsButtonClick);
#if VINDLE_DEVELOPER_TOOLS
    AddDeveloperSwitches(settings, holder);
#endif
    // Puts the switches in line with the current flags; false because nothing has changed that
    // needs saving.
    settings.UpdateSettingsButtons(false);
}

}  // namespace vindle
