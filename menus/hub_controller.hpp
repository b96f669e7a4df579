#pragma once
// HubController: the home hub, five full-screen pages (home, balls, ranks, settings, levels)
// under a tab bar. A tab slides its page in from the side of its place in the bar, without the
// circle wipe: the hub sets the menu state itself and holds inTransition while the old page
// leaves. It also writes the next level's number on the play button, shows the new level pack
// pop-up and badge once per pack count, and switches the settings page between its settings
// and languages halves.

#include <vector>

#include "core/localization.hpp"
#include "core/menu_state.hpp"
#include "core/singleton.hpp"
#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "fx/ui_highlights.hpp"

namespace vindle {

struct HubGroup {
    MenuState menuState = MenuState::Home;
    /// The page's place in the tab bar, left to right; decides the slide's direction.
    int index = 0;
    eng::Ref<eng::RectTransform> buttonTransform;
    eng::Ref<eng::Image> iconImage;
    eng::Ref<eng::SceneObject> highlight;
    eng::Ref<eng::RectTransform> canvasTransform;
    /// A second layer that slides with the page; none for most pages.
    eng::Ref<eng::RectTransform> secondaryTransform;
    /// The second layer's x off screen.
    float secondaryStartPoint = 0;
    /// The page's buttons that shimmer, in turn, once it has arrived.
    std::vector<eng::Ref<UIShimmer>> buttonShimmerEffects;
};

class HubController final : public Singleton<HubController> {
public:
    static constexpr float kPageOffset = 3000;
    static constexpr float kEnterSeconds = 0.6f;
    static constexpr float kLeaveSeconds = 0.3f;
    static constexpr float kPopUpHiddenX = 1500;
    static constexpr float kPopUpClosedX = -1500;
    static constexpr float kShimmerGapSeconds = 0.25f;

    std::vector<HubGroup> hubGroups;
    /// The page shown (an index into hubGroups).
    int currentHubGroup = 0;
    eng::Color selectedIconColor = eng::Color::White();
    eng::Color defaultIconColor = eng::Color::White();
    float defaultButtonPosition = -70;
    float selectedButtonPosition = -40;

    /// The play button's level number ("VALUE").
    eng::Ref<LocalizedText> levelParams;
    int levelIndex = 1;

    // The settings page's two halves.
    eng::Ref<eng::Text> settingsLabel;
    eng::Color settingsEnabledColor = eng::Color::White();
    eng::Color settingsDisabledColor = eng::Color::White();
    eng::Ref<eng::Image> settingsLabelContainer;
    eng::Ref<eng::SceneObject> settingsBall;
    eng::Ref<eng::SceneObject> settingsButtons;
    eng::Ref<eng::Text> languagesLabel;
    eng::Color languagesEnabledColor = eng::Color::White();
    eng::Color languagesDisabledColor = eng::Color::White();
    eng::Ref<eng::Image> languagesLabelContainer;
    eng::Ref<eng::SceneObject> languagesBall;
    eng::Ref<eng::SceneObject> languagesButtons;

    eng::Ref<eng::SceneObject> newLevelBadge;
    eng::Ref<eng::RectTransform> newLevelPackPopup;

    // The tab buttons.
    void OnHomeHubButton();
    void OnBallHubButton();
    void OnLeaderboardHubButton();
    void OnSettingsHubButton();
    void OnLevelsHubButton();

    void OnEnableSettingsButton(bool enableSettings);
    void CloseNewLevelPackPopUp();
    /// The hub laid out on its home page.
    void ResetHub();
    /// The hub laid out on its ball page.
    void ResetBallSelectionHub();
    void UpdateNewLevelPackPopUps();
    /// The next level of the saved pack on the play button, at most the pack's level count.
    void UpdateLevelButtonText();

    /// The page slide after a tab changed the menu state.
    eng::Routine HubScrollSequence();
    /// Each shimmer in turn, a quarter second apart.
    eng::Routine PlayShimmerEffects(std::vector<eng::Ref<UIShimmer>> effects);

    /// The group of a state, or none.
    HubGroup* GroupOf(MenuState state);

protected:
    void OnEnable() override;

private:
    void OnTab(MenuState state);
    void LayOut(MenuState page);
};

}  // namespace vindle
