#pragma once
// LevelSelection: the hub's levels page. One grid of numbered level buttons per pack, the
// packs side by side 1000 apart and switched with the pack button's halves; each button open
// or locked by the player's progress, with its three medals. Choosing an open level opens the
// selected-level overlay (its number, medals, a hint, play), whose play button starts the level
// through the menu state machine.

#include <string>
#include <vector>

#include "core/localization.hpp"
#include "core/singleton.hpp"
#include "engine/anim/animation_curve.hpp"
#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "fx/ui_highlights.hpp"

namespace vindle {

class MenuBall;
class MenuContainer;
class TransitionButton;
class LevelButton;

/// The colours and sprites a level button shows itself with.
struct LevelButtonLook {
    eng::Color lockedColour = eng::Color::White();
    eng::Color unlockColour = eng::Color::White();
    eng::Color lockedTextColour = eng::Color::White();
    eng::Color unlockTextColour = eng::Color::White();
    /// A medal earned and one not yet earned.
    eng::Color star = eng::Color::White();
    eng::Color emptyStar = eng::Color::White();
};

class LevelButton final : public eng::Component {
public:
    eng::Ref<eng::Button> levelButton;
    eng::Ref<eng::Image> buttonImage;
    eng::Ref<eng::SceneObject> locked;
    eng::Ref<eng::Text> levelText;
    eng::Ref<eng::Image> completeStar;
    eng::Ref<eng::Image> noBoostersStar;
    eng::Ref<eng::Image> allCoinsStar;

    /// The level's name: the key of its file and of its saved progress.
    std::string Level;
    int levelIndex = 0;
    int levelPack = 0;
    bool isLocked = true;

    /// Raised with the button when it is clicked.
    eng::UiEvent<LevelButton*> OnLevelButtonClicked;

    void Initialize(const std::string& levelName, int index, int packIndex, const std::string& text,
                    bool locked, bool isComplete, bool boostersUsed, bool allCoinsCollected,
                    const LevelButtonLook& look);
    void OnButtonClicked();

protected:
    void Awake() override;
};

class LevelPackButton final : public eng::Component, public eng::IPointerUpHandler {
public:
    eng::Ref<eng::Image> leftArrow;
    eng::Ref<eng::Image> rightArrow;
    /// The pack number ("VALUE").
    eng::Ref<LocalizedText> levelParams;

    void UpdateLevelPackNumber(int pack);
    /// Alpha 1 when enabled, else 0.5; the colour is kept.
    static void EnableImage(bool enabled, eng::Image* image);

    void OnPointerUp(eng::PointerEventData& eventData) override;
};

class LevelSelection final : public Singleton<LevelSelection> {
public:
    static constexpr float kPackSpacing = 1000;
    static constexpr float kBounce = 80;
    static constexpr float kPlayShimmerDelay = 0.625f;

    struct LevelPackScrollViewContent {
        std::vector<eng::Ref<LevelButton>> buttons;
        eng::Ref<eng::RectTransform> contentArea;
        bool built = false;
    };

    /// A developer switch that opens every level.
    bool debugUnlockLevels = false;
    LevelButtonLook look;
    eng::Ref<eng::RectTransform> scrollContentParent;
    eng::Ref<eng::ScrollRect> scrollRect;
    eng::Ref<LevelPackButton> levelPackButton;
    /// One per pack.
    std::vector<LevelPackScrollViewContent> allLevelPackButtons =
        std::vector<LevelPackScrollViewContent>(2);
    int currentLevelPack = 0;
    /// Grid of the buttons inside a pack's area.
    int columns = 4;
    eng::Vec2 cellSize{200, 200};
    eng::Vec2 spacing{40, 50};

    // The selected-level overlay.
    eng::Ref<eng::Image> overlay;
    eng::Color overlayEnabled = eng::Color::Black();
    eng::Color overlayDisabled = eng::Color::Clear();
    eng::Ref<MenuContainer> selectedLevelContainer;
    eng::Ref<LocalizedText> levelParams;
    eng::Ref<eng::Image> completeStar;
    eng::Ref<eng::Image> noBoosterStar;
    eng::Ref<eng::Image> coinsStar;
    eng::Ref<eng::SceneObject> noBoosterText;
    eng::Ref<eng::SceneObject> tutorialText;
    eng::Ref<eng::RectTransform> playButtonTransform;
    /// The play button's shimmer as the overlay opens.
    eng::Ref<UIShimmer> playShimmmer;
    eng::Ref<MenuBall> menuBall;
    /// The ball's bump, the same as the results screen's.
    eng::AnimationCurve menuBallCurve = eng::AnimationCurve::EaseInOut(0, 0, 1, 1);

    /// Builds the grids (once), or refreshes them.
    void InitialiseLevelSelection();
    void UpdateLevelSelectionButtons();
    void UpdateLevelPackButton();
    /// Switches to the pack on the side of `screenX` against the pack button; -1 for "the next,
    /// wrapping" (a switch not made by a release on the button).
    void SwitchPack(float screenX, bool fromRelease);
    void OnLevelButtonClick(LevelButton* level);
    void CloseSelectedLevel();
    void PlayLevel(TransitionButton* transitionButton);

    eng::Routine LevelSelectedSequence(int levelIndex, std::string levelName, bool tutorial);
    eng::Routine CloseLevelSelectedSequence();

private:
    void BuildPack(int pack);
    void RefreshPack(int pack);
    void PlaceAreas(bool animate);
    eng::Routine HitMenuBall();
};

}  // namespace vindle
