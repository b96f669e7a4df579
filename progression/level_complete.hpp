#pragma once
// LevelComplete: the results screen after a won level and after a daily run. What it decides and
// records: the three medals of a level (complete, all coins, no boosters) and the stars the new
// ones give, the coins added to the saved total, the unlock of the next level, the level's saved
// progress, the progress towards the next ball of the catalogue, the daily run's score; then
// the local save and the switch of the menus to the results. Its presentation (the cloud save,
// confetti, the coin count-up, the medal reveals, the flying stars, the new ball, the buttons,
// the review counter) runs on scaled time in level_complete_sequence.cpp.
//
// Every view reference may be unset (a test's bare screen): the rules and the saves run the
// same, the presentation skips what it cannot show.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/localization.hpp"
#include "core/manager_contracts.hpp"
#include "core/singleton.hpp"
#include "engine/anim/animation_curve.hpp"
#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/routine/task.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "progression/ball_list.hpp"

namespace vindle {

class MenuBall;
class MenuContainer;
class CircleWipeGroup;

/// The view of one medal.
struct LevelCompleteStar {
    eng::Ref<eng::SceneObject> emptyStar;
    eng::Ref<eng::SceneObject> star;
    /// The tick or cross beside the medal's line.
    eng::Ref<eng::Image> completeIcon;
    eng::Ref<eng::RectTransform> starTransform;
};

/// One star that flies to the next ball's panel when its medal was earned for the first time.
struct LevelCompleteStarMovement {
    eng::Ref<eng::RectTransform> starTransform;
    bool isActive = false;
};

class LevelComplete final : public Singleton<LevelComplete>, public IResults {
public:
    /// Medal order: complete, all coins, no boosters.
    static constexpr int kComplete = 0;
    static constexpr int kAllCoins = 1;
    static constexpr int kNoBoosters = 2;

    // The presentation's fixed places and times.
    static constexpr float kTotalsShownX = -54.9f;
    static constexpr float kTotalsHiddenX = 700;
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kCountStepSeconds = 0.15f;
    static constexpr float kPanelStartY = 1500;
    static constexpr float kPanelShownY = 450;
    static constexpr float kPanelDropSeconds = 0.275f;
    static constexpr float kButtonHiddenX = -1000;
    static constexpr float kButtonShownX = -130;
    static constexpr float kButtonGapSeconds = 0.15f;
    static constexpr float kBallRestX = 200;
    static constexpr float kBallHitX = 275;
    /// Seconds a flying star or the coin badge takes to land.
    static constexpr float kFlightSeconds = 0.5f;
    /// Arcade results screens between two review requests.
    static constexpr int kReviewThreshold = 10;

    // --- panel
    eng::Ref<MenuContainer> menuContainer;
    eng::Ref<eng::SceneObject> confetti;
    eng::Ref<MenuBall> menuBall;
    /// The ball's bump; level selection's overlay bumps its ball the same way.
    eng::AnimationCurve menuBallCurve = eng::AnimationCurve::EaseInOut(0, 0, 1, 1);

    // --- coins
    eng::AnimationCurve newCoinsAnimCurve = eng::AnimationCurve::EaseInOut(0, 0, 1, 1);
    eng::Ref<eng::RectTransform> newCoinsTransform;
    eng::Ref<eng::Text> newCoinsText;
    eng::Ref<eng::RectTransform> totalCoinTransform;
    eng::Ref<eng::Text> totalCoinsText;
    /// Where the flying coins land.
    eng::Ref<eng::RectTransform> totalCoinsImageTransform;

    // --- next ball
    eng::AnimationCurve starProgressAnimCurve = eng::AnimationCurve::EaseInOut(0, 0, 1, 1);
    eng::Ref<eng::RectTransform> starProgressParent;
    /// The stars still needed ("PROGRESS").
    eng::Ref<LocalizedText> starParams;
    eng::Ref<eng::Image> starProgressBar;
    eng::Ref<eng::Text> newBallText;
    eng::Color defaultBarColour = eng::Color::White();
    /// Where flying stars travel inside the panel.
    eng::Ref<eng::RectTransform> starParent;
    eng::Ref<eng::SceneObject> ballLock;
    eng::Ref<eng::SceneObject> newBall;
    eng::Ref<eng::SceneObject> newBallGlow;
    eng::Ref<CircleWipeGroup> circles;

    // --- stars
    std::array<LevelCompleteStarMovement, 3> starMovements{};
    eng::Ref<eng::RectTransform> totalStarsTransform;
    eng::Ref<eng::Text> totalStarsText;

    // --- level
    eng::Ref<eng::SceneObject> levelsParent;
    /// The title's level number ("VALUE").
    eng::Ref<LocalizedText> levelParams;
    std::array<LevelCompleteStar, 3> levelCompleteStars{};
    std::vector<eng::Ref<eng::RectTransform>> levelButtons;
    /// Shown instead of levelButtons after a pack's last level.
    std::vector<eng::Ref<eng::RectTransform>> lastLevelButtons;
    eng::Color complete = eng::Color::White();
    eng::Color failed = eng::Color::White();
    eng::Ref<eng::SceneObject> noBoosterText;
    eng::Ref<eng::SceneObject> tutorialText;

    // --- endless
    std::vector<std::string> celebrationTerms;
    eng::Ref<LocalizedText> celebrationLocalize;
    eng::Ref<eng::SceneObject> endlessParent;
    std::vector<eng::Ref<eng::RectTransform>> endlessButtons;
    eng::Ref<eng::Text> positionText;
    eng::Ref<eng::Text> currentScore;
    eng::Ref<eng::Text> bestScore;
    eng::Ref<eng::SceneObject> newHighscoreText;
    eng::Ref<eng::SceneObject> positionLoader;
    eng::Ref<eng::SceneObject> noConnection;
    eng::Ref<MenuBall> endlessMenuBall;

    // --- state
    /// Medals revealed so far by the presentation.
    int starCount = 0;
    /// The next ball to earn (a copy of the catalogue's entry), none when every ball is
    /// reachable.
    std::optional<balls::BallData> nextBall;
    /// The stars the screen shows.
    int currentStars = 0;
    /// This attempt's medals, combined with the level's saved ones.
    bool allCoins = false;
    bool boostersUsed = false;
    /// The progress bar's fill as last set (also without a bar on screen).
    float starProgress = 0;

    /// The catalogue the next ball is taken from; unset: no next ball.
    std::shared_ptr<const balls::BallList> ballList;
    /// Where the daily run's position comes from; unset: no connection. Completes with the
    /// position, 0 or less when there is none.
    std::function<void(eng::TaskCompletionSource<int>)> playerPositionSource;
    /// The review prompt, asked on every tenth arcade results screen; unset: nothing to ask.
    std::function<void()> requestReview;

    /// Records the finished run and opens the results; the player controller's success and
    /// endless-fail sequences call it after the level was cleared.
    void OnLevelComplete() override;
    /// A flying star landed: one more star shown, the bar follows, a flash.
    void AddStar();
    void StopGetPlayerPositionCoroutine() override;
    /// The presentation of the mode; nothing in another mode.
    void StartLevelCompleteSequence();

    /// The bar's fill and the stars still needed for the next ball at `stars`.
    void InitialiseStarProgress(int stars);

    eng::Routine LevelCompleteSequence();
    eng::Routine EndlessCompleteSequence();
    eng::Routine CoinSequence();
    eng::Routine FlashProgressBar();
    eng::Routine FlashNewBallText();
    eng::Routine HitMenuBall(eng::Ref<MenuBall> ball);
    eng::Routine GetPlayerPosition();

    /// True while a presentation runs; the buttons take touches only after it.
    bool SequenceRunning() const { return sequenceCoroutine_.IsRunning(); }

protected:
    void Awake() override;

private:
    void InitialiseArcadeModeMenu();
    void InitialiseEndlessModeMenu();
    eng::Routine EnterResultsScreen();
    /// Runs the player model's save to its end; an error is logged and the screen goes on.
    eng::Routine SavePlayerRecord();
    /// Both presentations' start: the cloud save, confetti, the coins, the panel opening.
    eng::Routine Opening();
    eng::Routine ShowCoins();
    eng::Routine SlideButtonsIn(const std::vector<eng::Ref<eng::RectTransform>>& buttons,
                                eng::Ref<MenuBall> ball);
    eng::Routine FlyStar(int index);
    void ReviewCounter();
    void EnableInteraction();

    eng::RoutineHandle sequenceCoroutine_;
    eng::RoutineHandle flashCoroutine_;
    eng::RoutineHandle getPlayerPositionCoroutine_;
};

}  // namespace vindle
