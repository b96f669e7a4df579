/*
 * Finds the elements of the hub by path, stores pointers to them in two controllers and connects
 * the buttons to methods of those controllers and of the menu manager. BuildHub comes first and
 * also extends the manager's menu table; StartHub comes later and reaches the controllers through
 * their static instances. Components fetched with Need or ButtonOf throw when they are absent,
 * while those fetched with a plain GetComponent are stored as they come, null included.
 */
#include "menus/hub_canvas.hpp"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/localization.hpp"
#include "core/transition_button.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "menus/hub_controller.hpp"
#include "menus/level_selection.hpp"
#include "menus/menu_canvases.hpp"
#include "menus/menu_manager.hpp"
#include "menus/menu_widgets.hpp"

namespace vindle {

namespace {

using MenuTemplates::At;

// For a component the hub cannot do without. The result is a reference, so callers can store its
// address without a null check, and the path in the message tells which element of the template to
// look at.
template <class T>
T& Need(eng::SceneObject& root, std::string_view path) {
    T* component = At(root, path).GetComponent<T>();
    if (!component)
        throw std::runtime_error("The hub element " + std::string(path) + " lacks what it shows");
    return *component;
}

// For callers that already hold the object; the message therefore gives the object's name and no
// path.
eng::Button& ButtonOf(eng::SceneObject& object) {
    eng::Button* button = object.GetComponent<eng::Button>();
    if (!button)
        throw std::runtime_error("The hub element " + object.Name() + " is no button");
    return *button;
}

// Fills the controller in three steps: one group for each page and tab, then the settings page
// with its languages part, then the badge and pop-up for a new level pack.
void BuildTabs(MenuManager& menus, eng::SceneObject& hub, HubController& controller) {
    const eng::Json& look = eng::Templates::Data(MenuTemplates::kHub);
    controller.selectedIconColor =
        eng::ColorMemberOr(look, "SelectedIconColour", eng::Color::White());
    controller.defaultIconColor =
        eng::ColorMemberOr(look, "DefaultIconColour", eng::Color::White());
    controller.selectedButtonPosition = eng::MemberOr(look, "SelectedButtonPosition", -40.0f);
    controller.defaultButtonPosition = eng::MemberOr(look, "DefaultButtonPosition", -70.0f);
    const float secondary = eng::MemberOr(look, "SecondaryStartPoint", 1500.0f);

    struct Page {
        MenuState state;
        const char* page;
        const char* tab;
        void (HubController::*handler)();
    };
    // The order of the rows sets each group's index: Home 0, BallSelection 1, Leaderboard 2,
    // Settings 3, LevelSelection 4. Moving a row changes the index the controller receives. Both
    // paths are relative to the hub.
    const std::array<Page, 5> pages{{
        {MenuState::Home, "Home", "TabBar/HomeTab", &HubController::OnHomeHubButton},
        {MenuState::BallSelection, "BallSelection", "TabBar/BallsTab",
         &HubController::OnBallHubButton},
        {MenuState::Leaderboard, "Leaderboard", "TabBar/LeaderboardTab",
         &HubController::OnLeaderboardHubButton},
        {MenuState::Settings, "Settings", "TabBar/SettingsTab",
         &HubController::OnSettingsHubButton},
        {MenuState::LevelSelection, "LevelSelection", "TabBar/LevelsTab",
         &HubController::OnLevelsHubButton},
    }};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page& p = pages[i];
        eng::SceneObject& page = At(hub, p.page);
        // Home is in the table already: the manager's own buttons sit on it.
        if (p.state != MenuState::Home)
            menus.menus.push_back(MenuOf(p.state, page));
        eng::SceneObject& tab = At(hub, p.tab);
        HubGroup group;
        group.menuState = p.state;
        group.index = static_cast<int>(i);
        group.buttonTransform = tab.GetComponent<eng::RectTransform>();
        group.iconImage = &Need<eng::Image>(tab, "Icon");
        group.highlight = &At(tab, "Highlight");
        group.canvasTransform = page.GetComponent<eng::RectTransform>();
        std::vector<UIShimmer*> shimmers;
        page.GetComponentsInChildren(shimmers, true);
        group.buttonShimmerEffects.assign(shimmers.begin(), shimmers.end());
        // Just this page is asked for a "Secondary" element; the other groups keep what HubGroup
        // starts with in these two fields.
        if (p.state == MenuState::BallSelection) {
            group.secondaryTransform = At(page, "Secondary").GetComponent<eng::RectTransform>();
            group.secondaryStartPoint = secondary;
        }
        controller.hubGroups.push_back(group);
        // The lambda takes copies because the table and `p` are locals, gone by the time the tab
        // is clicked. The handler is a pointer to a member function, so it needs the controller
        // pointer to be called.
        HubController* c = &controller;
        const auto handler = p.handler;
        ButtonOf(tab).onClick.AddListener([c, handler] { (c->*handler)(); }, c);
    }

    eng::SceneObject& home = At(hub, "Home");
    controller.levelParams = &Need<LocalizedText>(home, "PlayButton/PlayButtonText");
    eng::Button& daily = Need<eng::Button>(home, "DailyRunButton");
    // Null when the button carries no TransitionButton; OnEndlessMode then receives that null.
    TransitionButton* dailyWipe = daily.GetSceneObject().GetComponent<TransitionButton>();
    MenuManager* manager = &menus;
    daily.onClick.AddListener([manager, dailyWipe] { manager->OnEndlessMode(dailyWipe); }, manager);

    eng::SceneObject& settings = At(hub, "Settings");
    controller.settingsLabel = &Need<eng::Text>(settings, "SettingsLabel/SettingsLabelText");
    controller.settingsLabelContainer = &Need<eng::Image>(settings, "SettingsLabel");
    controller.settingsBall = &At(settings, "SettingsBall");
    controller.settingsButtons = &At(settings, "SettingsButtons");
    controller.languagesLabel = &Need<eng::Text>(settings, "LanguagesLabel/LanguagesLabelText");
    controller.languagesLabelContainer = &Need<eng::Image>(settings, "LanguagesLabel");
    controller.languagesBall = &At(settings, "LanguagesBall");
    controller.languagesButtons = &At(settings, "LanguagesButtons");
    controller.settingsEnabledColor =
        eng::ColorMemberOr(look, "SettingsEnabledColour", eng::Color::White());
    controller.settingsDisabledColor =
        eng::ColorMemberOr(look, "SettingsDisabledColour", eng::Color::White());
    controller.languagesEnabledColor =
        eng::ColorMemberOr(look, "LanguagesEnabledColour", eng::Color::White());
    controller.languagesDisabledColor =
        eng::ColorMemberOr(look, "LanguagesDisabledColour", eng::Color::White());
    HubController* c = &controller;
    // The label's object serves twice: its image was stored above as the container, and its button
    // is connected here. Both labels call the same method, with true for settings and false for
    // languages.
    Need<eng::Button>(settings, "SettingsLabel")
        .onClick.AddListener([c] { c->OnEnableSettingsButton(true); }, c);
    Need<eng::Button>(settings, "LanguagesLabel")
        .onClick.AddListener([c] { c->OnEnableSettingsButton(false); }, c);

    controller.newLevelBadge = &At(hub, "TabBar/LevelsTab/NewBadge");
    eng::SceneObject& popUp = At(hub, "NewLevelPackPopup");
    controller.newLevelPackPopup = popUp.GetComponent<eng::RectTransform>();
    Need<eng::Button>(popUp, "CloseButton")
        .onClick.AddListener([c] { c->CloseNewLevelPackPopUp(); }, c);
}

// Each fallback is the value LevelButtonLook starts with, so a colour absent from the data keeps
// the default of that type.
LevelButtonLook ButtonLook() {
    const eng::Json& look = eng::Templates::Data(MenuTemplates::kLevelButton);
    LevelButtonLook out;
    out.lockedColour = eng::ColorMemberOr(look, "LockedColour", out.lockedColour);
    out.unlockColour = eng::ColorMemberOr(look, "UnlockColour", out.unlockColour);
    out.lockedTextColour = eng::ColorMemberOr(look, "LockedTextColour", out.lockedTextColour);
    out.unlockTextColour = eng::ColorMemberOr(look, "UnlockTextColour", out.unlockTextColour);
    out.star = eng::ColorMemberOr(look, "StarColour", out.star);
    out.emptyStar = eng::ColorMemberOr(look, "EmptyStarColour", out.emptyStar);
    return out;
}

// Wires the levels page first and the overlay second. The scroll rect, the mask, the pack button
// and the overlay's panel are added here in code, so the templates need to bring the objects they
// sit on but not these components.
void BuildLevelPage(MenuManager& menus, eng::SceneObject& hub, LevelSelection& selection) {
    eng::SceneObject& page = At(hub, "LevelSelection");
    selection.look = ButtonLook();
    eng::SceneObject& view = At(page, "ScrollView");
    auto& scroll = view.AddComponent<eng::ScrollRect>();
    scroll.horizontal = false;
    // The view is its own viewport, so its rectangle bounds the list and no separate child is
    // needed for that.
    scroll.viewport = view.GetComponent<eng::RectTransform>();
    view.AddComponent<eng::Mask>();
    selection.scrollRect = &scroll;
    selection.scrollContentParent = At(view, "Content").GetComponent<eng::RectTransform>();

    eng::SceneObject& packButton = At(page, "PackButton");
    auto& pack = packButton.AddComponent<LevelPackButton>();
    pack.leftArrow = &Need<eng::Image>(packButton, "LeftArrow");
    pack.rightArrow = &Need<eng::Image>(packButton, "RightArrow");
    pack.levelParams = &Need<LocalizedText>(packButton, "Label");
    // The left arrow points the other way.
    pack.leftArrow->GetTransform().SetLocalRotation(eng::Quat::Euler(0, 0, 90));
    // Turns of 90 and -90 degrees about z are half a turn apart, so two arrows with the same image
    // point in opposite directions.
    pack.rightArrow->GetTransform().SetLocalRotation(eng::Quat::Euler(0, 0, -90));
    selection.levelPackButton = &pack;

    // The overlay of a chosen level, a canvas of its own over the hub.
    eng::SceneObject* overlayCanvas =
        eng::Instantiate(MenuTemplates::kSelectedLevel, &menus.GetTransform());
    // A failed Instantiate shows as a null result, so the error is raised here, before the overlay
    // enters the menu table.
    if (!overlayCanvas)
        throw std::runtime_error("The menu template " + std::string(MenuTemplates::kSelectedLevel) +
                                 " is missing");
    // The hub build adds five entries in all: four pages from BuildTabs, which leaves out Home,
    // and this overlay.
    menus.menus.push_back(MenuOf(MenuState::SelectedLevel, *overlayCanvas));
    const eng::Json& look = eng::Templates::Data(MenuTemplates::kSelectedLevel);
    selection.overlay = &Need<eng::Image>(*overlayCanvas, "Overlay");
    selection.overlayEnabled = eng::ColorMemberOr(look, "OverlayEnabled", eng::Color::Black());
    selection.overlayDisabled = eng::ColorMemberOr(look, "OverlayDisabled", eng::Color::Clear());
    eng::SceneObject& container = At(*overlayCanvas, "Container");
    auto& panel = container.AddComponent<MenuContainer>();
    panel.containerTransform = container.GetComponent<eng::RectTransform>();
    selection.selectedLevelContainer = &panel;
    eng::SceneObject& content = At(container, "Content");
    selection.levelParams = &Need<LocalizedText>(content, "Title");
    selection.completeStar = &Need<eng::Image>(content, "CompleteStar");
    selection.coinsStar = &Need<eng::Image>(content, "CoinsStar");
    selection.noBoosterStar = &Need<eng::Image>(content, "NoBoosterStar");
    selection.noBoosterText = &At(content, "NoBoosterText");
    selection.tutorialText = &At(content, "TutorialText");
    eng::SceneObject& play = At(content, "Buttons/PlayButton");
    // Neither of these two look-ups is checked, so the pointers may be null; the button on the
    // same object is checked by ButtonOf further down.
    selection.playButtonTransform = play.GetComponent<eng::RectTransform>();
    selection.playShimmmer = play.GetComponent<UIShimmer>();
    selection.menuBall = &MenuTemplates::AddMenuBall(At(container, "MenuBall"));
    // The curve comes from the data of the level-complete template, not of this overlay, so a
    // change there also changes the ball here. Without one, the selection keeps the curve it
    // already has.
    selection.menuBallCurve =
        MenuTemplates::CurveOr(eng::Templates::Data(MenuTemplates::kLevelComplete), "MenuBallCurve",
                               selection.menuBallCurve);

    LevelSelection* s = &selection;
    // Looked up once and captured, so a TransitionButton added to the play button later is not
    // picked up.
    TransitionButton* wipe = play.GetComponent<TransitionButton>();
    ButtonOf(play).onClick.AddListener([s, wipe] { s->PlayLevel(wipe); }, s);
    Need<eng::Button>(content, "CloseButton")
        .onClick.AddListener([s] { s->CloseSelectedLevel(); }, s);
}

}  // namespace

// Both controllers sit on the hub object itself. BuildTabs runs first, so the pages come before
// the overlay in the menu table. Call this once for a hub: there is no check for an earlier call,
// and a second one would add the components and the table entries again.
void BuildHub(MenuManager& menus, eng::SceneObject& hub) {
    auto& controller = hub.AddComponent<HubController>();
    BuildTabs(menus, hub, controller);
    auto& selection = hub.AddComponent<LevelSelection>();
    BuildLevelPage(menus, hub, selection);
}

}  // namespace vindle

namespace vindle {

void StartHub() {
    // The level selection is set up before the hub is reset, so the reset finds it ready. A
    // controller that has no instance is skipped, and with neither present the call does nothing.
    if (LevelSelection* selection = LevelSelection::Instance())
        selection->InitialiseLevelSelection();
    if (HubController* hub = HubController::Instance())
        hub->ResetHub();
}

}  // namespace vindle
