/*
 * Fills a LevelComplete with the colours, curves and element references its presentation drives,
 * taken from an already built results canvas. Look values come from the template's data and each
 * has a fallback, while elements are found by path, so renaming one in the template means changing
 * its path here. A required component that is missing throws, which leaves the fields bound before
 * it already set. Binding has to come before the presentation starts, because the sequence passes
 * over references that are empty.
 */
#include "progression/results_screen.hpp"

#include <string>

#include "core/localization.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "menus/menu_canvases.hpp"
#include "menus/menu_widgets.hpp"
#include "progression/level_complete.hpp"

namespace vindle {

namespace {

using MenuTemplates::At;

// Unlike ComponentAt, this returns null when the element exists but has no rect, and the callers
// store the result unchecked.
eng::RectTransform* RectAt(eng::SceneObject& root, std::string_view path) {
    return At(root, path).GetComponent<eng::RectTransform>();
}

template <class T>
T* ComponentAt(eng::SceneObject& root, std::string_view path) {
    // Fails while binding instead of leaving an empty reference for the presentation to skip. The
    // message gives the path relative to `root`, so a missing fill image reads Bar/Fill without
    // its NextBall parent.
    T* component = At(root, path).GetComponent<T>();
    if (!component)
        throw std::runtime_error("The results element " + std::string(path) +
                                 " lacks what it shows");
    return component;
}

}  // namespace

// Meant to run once per canvas: it does not only look things up but also adds a MenuContainer and
// a menu ball, and a second call would add them again.
void BindResultsScreen(LevelComplete& results, eng::SceneObject& canvas) {
    const eng::Json& look = eng::Templates::Data(MenuTemplates::kLevelComplete);
    results.complete = eng::ColorMemberOr(look, "CompleteColour", eng::Color::White());
    results.failed = eng::ColorMemberOr(look, "FailedColour", eng::Color::White());
    results.defaultBarColour = eng::ColorMemberOr(look, "DefaultBarColour", eng::Color::White());
    results.celebrationTerms = eng::MemberOr(look, "CelebrationTerms", std::vector<std::string>{});
    // The curves fall back to those `results` already holds, so its own defaults survive when the
    // data names none; the colours above fall back to white.
    results.menuBallCurve = MenuTemplates::CurveOr(look, "MenuBallCurve", results.menuBallCurve);
    results.newCoinsAnimCurve =
        MenuTemplates::CurveOr(look, "NewCoinsAnimCurve", results.newCoinsAnimCurve);
    results.starProgressAnimCurve =
        MenuTemplates::CurveOr(look, "StarProgressAnimCurve", results.starProgressAnimCurve);

    eng::SceneObject& panel = At(canvas, "Panel");
    auto& container = panel.AddComponent<MenuContainer>();
    container.containerTransform = panel.GetComponent<eng::RectTransform>();
    results.menuContainer = &container;
    results.confetti = &At(canvas, "Confetti");
    results.menuBall = &MenuTemplates::AddMenuBall(At(panel, "MenuBall"));

    // The badge and the totals are looked up from the canvas, not from the panel, since ShowCoins
    // animates them before it opens the panel's container.
    results.newCoinsTransform = RectAt(canvas, "NewCoinsHolder/NewCoins");
    results.newCoinsText = ComponentAt<eng::Text>(canvas, "NewCoinsHolder/NewCoins/Count");
    results.totalCoinTransform = RectAt(canvas, "Totals/TotalCoins");
    results.totalCoinsText = ComponentAt<eng::Text>(canvas, "Totals/TotalCoins/Count");
    results.totalCoinsImageTransform = RectAt(canvas, "Totals/TotalCoins/Icon");
    results.totalStarsTransform = RectAt(canvas, "Totals/TotalStars");
    results.totalStarsText = ComponentAt<eng::Text>(canvas, "Totals/TotalStars/Count");

    eng::SceneObject& next = At(canvas, "NextBall");
    results.starProgressParent = next.GetComponent<eng::RectTransform>();
    results.starParams = ComponentAt<LocalizedText>(next, "Progress");
    results.starProgressBar = ComponentAt<eng::Image>(next, "Bar/Fill");
    results.newBallText = ComponentAt<eng::Text>(next, "NewBallText");
    results.ballLock = &At(next, "Ball/Lock");
    results.newBall = &At(next, "Ball/NewBall");
    results.newBallGlow = &At(next, "Ball/Glow");
    results.starParent = RectAt(canvas, "StarParent");
    // The index ties each flying star to the medal with the same number; FlyStar uses one index
    // for both arrays.
    for (int k = 0; k < 3; ++k)
        results.starMovements[static_cast<std::size_t>(k)].starTransform =
            RectAt(canvas, "StarParent/FlyingStar" + std::to_string(k));

    eng::SceneObject& level = At(panel, "Level");
    results.levelsParent = &level;
    results.levelParams = ComponentAt<LocalizedText>(level, "Title");
    // Medal order is the order of the reveal. starTransform is the holder around both the empty
    // and the earned star, so a flying star starts from the same spot while the earned star is
    // scaled on its own.
    for (int k = 0; k < 3; ++k) {
        eng::SceneObject& medal = At(level, "Medal" + std::to_string(k));
        LevelCompleteStar& view = results.levelCompleteStars[static_cast<std::size_t>(k)];
        view.emptyStar = &At(medal, "Holder/Empty");
        view.star = &At(medal, "Holder/Star");
        view.completeIcon = ComponentAt<eng::Image>(medal, "Icon");
        view.starTransform = RectAt(medal, "Holder");
    }
    results.noBoosterText = &At(level, "Medal2/NoBoosterText");
    results.tutorialText = &At(level, "Medal2/TutorialText");
    // List order is the order in which the buttons slide in, and the last entry also sets off the
    // menu ball. The list below serves the final level of a pack and has no next button.
    results.levelButtons = {RectAt(level, "Buttons/NextButton"),
                            RectAt(level, "Buttons/ReplayButton"),
                            RectAt(level, "Buttons/HomeButton")};
    results.lastLevelButtons = {RectAt(level, "Buttons/LastReplayButton"),
                                RectAt(level, "Buttons/LastHomeButton")};

    eng::SceneObject& endless = At(panel, "Endless");
    results.endlessParent = &endless;
    results.celebrationLocalize = ComponentAt<LocalizedText>(endless, "Celebration");
    results.currentScore = ComponentAt<eng::Text>(endless, "Score");
    results.bestScore = ComponentAt<eng::Text>(endless, "Best");
    results.newHighscoreText = &At(endless, "NewHighscore");
    results.positionText = ComponentAt<eng::Text>(endless, "Position");
    results.positionLoader = &At(endless, "PositionLoader");
    results.noConnection = &At(endless, "NoConnection");
    // Both modes can use one ball because HitMenuBall returns it to its resting place before each
    // hit.
    results.endlessButtons = {RectAt(endless, "Buttons/ReplayButton"),
                              RectAt(endless, "Buttons/HomeButton")};
    // The daily run's part shares the level part's ball.
    results.endlessMenuBall = results.menuBall;
}

}  // namespace vindle
