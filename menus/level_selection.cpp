/*
 * Builds the button grid of each level pack, keeps it in line with saved progress, and runs the
 * overlay that opens for a chosen level. InitialiseLevelSelection builds the packs once and
 * afterwards only refreshes the buttons and moves the view. A click travels from a LevelButton
 * through its event to OnLevelButtonClick, which stores the choice in LevelManager and the player
 * record before LevelSelectedSequence opens the overlay. From there CloseSelectedLevel leads back
 * and PlayLevel leads into the game. currentLevelPack decides which pack area rests at x 0.
 */
#include "menus/level_selection.hpp"

#include <algorithm>
#include <exception>

#include "core/core_game_controller.hpp"
#include "core/transition_button.hpp"
#include "core/yielders.hpp"
#include "engine/anim/ease.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/log.hpp"
#include "engine/routine/scope_guard.hpp"
#include "engine/scene/templates.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "levels/level_loader.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_canvases.hpp"
#include "menus/menu_manager.hpp"
#include "menus/menu_widgets.hpp"
#include "persistence/local_save.hpp"
#include "persistence/vindle_player_model.hpp"

namespace vindle {

namespace {

VindlePlayerData* Record() {
    auto* model = VindlePlayerModel::Instance();
    return model && model->Data() ? model->Data().get() : nullptr;
}

// A missing record, list or entry gives 0, which RefreshPack turns into a pack with just its first
// level open.
int FinishedInPack(const VindlePlayerData* data, int pack) {
    if (!data || !data->levelsFinishedForPack || pack < 0 ||
        pack >= static_cast<int>(data->levelsFinishedForPack->size()))
        return 0;
    return (*data->levelsFinishedForPack)[static_cast<std::size_t>(pack)];
}

// The medal is switched on even when not earned, since an earlier locked pass of Initialize may
// have hidden it; the colour alone tells earned from empty.
void ShowMedal(eng::Image* medal, bool earned, const LevelButtonLook& look) {
    if (!medal)
        return;
    medal->GetSceneObject().SetActive(true);
    medal->color = earned ? look.star : look.emptyStar;
}

void SetLocalX(eng::RectTransform* rect, float x) {
    if (!rect)
        return;
    eng::Transform& t = rect->GetTransform();
    const eng::Vec3 at = t.LocalPosition();
    t.SetLocalPosition({x, at.y, at.z});
}

}  // namespace

// --- one button ---------------------------------------------------------------------------------

void LevelButton::Awake() {
    if (eng::Button* button = levelButton.Get())
        button->onClick.AddListener([this] { OnButtonClicked(); }, this);
}

// The button passes itself, so a listener can read Level, levelIndex and levelPack from it.
void LevelButton::OnButtonClicked() {
    if (OnLevelButtonClicked.ListenerCount() > 0)
        OnLevelButtonClicked.Invoke(this);
}

// Can run again on the same button: lock, colours and medals are all overwritten, so a level that
// was locked becomes clickable after a refresh. index counts from zero, while text carries the
// number shown.
void LevelButton::Initialize(const std::string& levelName, int index, int packIndex,
                             const std::string& text, bool isLockedNow, bool isComplete,
                             bool boostersUsed, bool allCoinsCollected,
                             const LevelButtonLook& look) {
    for (eng::Image* medal : {completeStar.Get(), noBoostersStar.Get(), allCoinsStar.Get()})
        if (medal)
            medal->color = eng::Color::Black();
    Level = levelName;
    levelIndex = index;
    levelPack = packIndex;
    isLocked = isLockedNow;
    if (eng::Text* label = levelText.Get())
        label->SetText(text);
    if (eng::SceneObject* lock = locked.Get())
        lock->SetActive(isLockedNow);
    if (eng::Button* button = levelButton.Get())
        button->interactable = !isLockedNow;
    if (eng::Image* image = buttonImage.Get())
        image->color = isLockedNow ? look.lockedColour : look.unlockColour;
    if (eng::Text* label = levelText.Get())
        label->color = isLockedNow ? look.lockedTextColour : look.unlockTextColour;
    // A locked level shows no medals, so the progress flags passed for it have no effect.
    if (isLockedNow) {
        for (eng::Image* medal : {completeStar.Get(), noBoostersStar.Get(), allCoinsStar.Get()})
            if (medal)
                medal->GetSceneObject().SetActive(false);
        return;
    }
    ShowMedal(completeStar.Get(), isComplete, look);
    // This medal stands for boosters not used, so the saved flag is inverted.
    ShowMedal(noBoostersStar.Get(), !boostersUsed, look);
    ShowMedal(allCoinsStar.Get(), allCoinsCollected, look);
}

// --- pack button --------------------------------------------------------------------------------

void LevelPackButton::UpdateLevelPackNumber(int pack) {
    if (LocalizedText* text = levelParams.Get())
        text->SetParameter("VALUE", pack);
}

// Only the alpha changes. A half-faded arrow does not block the tap, and SwitchPack answers on
// that side with a bounce.
void LevelPackButton::EnableImage(bool enabled, eng::Image* image) {
    if (image)
        image->color.a = enabled ? 1.0f : 0.5f;
}

// The release position picks the direction, so one button serves both arrows.
void LevelPackButton::OnPointerUp(eng::PointerEventData& eventData) {
    if (LevelSelection* selection = LevelSelection::Instance())
        selection->SwitchPack(eventData.position.x, true);
}

// --- the page -----------------------------------------------------------------------------------

void LevelSelection::InitialiseLevelSelection() {
    const VindlePlayerData* data = Record();
    const int packs = static_cast<int>(allLevelPackButtons.size());
    // A saved pack from a game with more packs reads as the last one here.
    currentLevelPack = packs > 0 ? std::clamp(data ? data->levelPack : 0, 0, packs - 1) : 0;
    if (packs == 0)
        return;
    // The first run builds all packs in one pass, so the mark on the current one answers for the
    // rest.
    if (allLevelPackButtons[static_cast<std::size_t>(currentLevelPack)].built) {
        UpdateLevelSelectionButtons();
        // After a change of player the view follows the new record's pack.
        if (eng::ScrollRect* scroll = scrollRect.Get())
            scroll->content =
                allLevelPackButtons[static_cast<std::size_t>(currentLevelPack)].contentArea;
        PlaceAreas(false);
        UpdateLevelPackButton();
        return;
    }
    for (int p = 0; p < packs; ++p)
        BuildPack(p);
    if (eng::ScrollRect* scroll = scrollRect.Get())
        scroll->content =
            allLevelPackButtons[static_cast<std::size_t>(currentLevelPack)].contentArea;
    PlaceAreas(false);
    UpdateLevelSelectionButtons();
    UpdateLevelPackButton();
}

// Makes the pack's area and one button per level; numbers, locks and medals are filled in later by
// RefreshPack. A pack beyond the level lists still gets an empty area marked as built, which
// PlaceAreas can position like the others.
void LevelSelection::BuildPack(int pack) {
    LevelPackScrollViewContent& content = allLevelPackButtons[static_cast<std::size_t>(pack)];
    content.buttons.clear();
    eng::Transform* parent = scrollContentParent ? &scrollContentParent->GetTransform() : nullptr;
    eng::SceneObject* area =
        &MenuTemplates::BuildElement(eng::Templates::Data(MenuTemplates::kLevelPackArea), parent);
    area->SetName("Pack" + std::to_string(pack));
    content.contentArea = area->GetComponent<eng::RectTransform>();
    content.built = true;

    const auto packsList = LevelManager::LevelPackList();
    if (pack >= static_cast<int>(packsList.size()))
        return;
    const std::vector<std::string>& order = packsList[static_cast<std::size_t>(pack)].levelOrder;
    // Rounds up so that a partly filled last row counts: 10 levels in 4 columns give 13 / 4 = 3
    // rows.
    const int rows = (static_cast<int>(order.size()) + columns - 1) / std::max(columns, 1);
    // The extra 100 leaves 50 above the first row, matching the -50 in the button positions, and
    // 50 below the last. With 3 rows, cells 100 high and a spacing of 20, the height is 300 + 40 +
    // 100 = 440.
    if (eng::RectTransform* rect = content.contentArea.Get())
        rect->SetSizeDelta(
            {rect->SizeDelta().x, rows * cellSize.y + std::max(rows - 1, 0) * spacing.y + 100});
    const float width = columns * cellSize.x + (columns - 1) * spacing.x;
    for (std::size_t i = 0; i < order.size(); ++i) {
        eng::SceneObject* object = &MenuTemplates::BuildElement(
            eng::Templates::Data(MenuTemplates::kLevelButton), &area->GetTransform());
        // The button wakes, and takes its clicks, once its parts are set.
        object->SetActive(false);
        LevelButton* button = &object->AddComponent<LevelButton>();
        button->levelButton = object->GetComponent<eng::Button>();
        button->buttonImage = object->GetComponent<eng::Image>();
        button->locked = &MenuTemplates::At(*object, "Lock");
        button->levelText = MenuTemplates::At(*object, "Number").GetComponent<eng::Text>();
        button->completeStar = MenuTemplates::At(*object, "Complete").GetComponent<eng::Image>();
        button->allCoinsStar = MenuTemplates::At(*object, "AllCoins").GetComponent<eng::Image>();
        button->noBoostersStar =
            MenuTemplates::At(*object, "NoBoosters").GetComponent<eng::Image>();
        // Only the button and its number are demanded here; Initialize skips a missing image.
        if (!button->levelButton || !button->levelText)
            throw std::runtime_error("The template " + std::string(MenuTemplates::kLevelButton) +
                                     " is no level button");
        object->SetActive(true);
        object->SetName("Level" + std::to_string(i + 1));
        // Buttons fill row by row: with 4 columns, index 5 lands in column 1 of row 1.
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        if (auto* rect = object->GetComponent<eng::RectTransform>()) {
            rect->SetAnchors({0.5f, 1}, {0.5f, 1});
            // Measured from the top centre of the area, so the grid is centred on x 0. With 4
            // columns, cells 100 wide and a spacing of 20, width is 460, which puts column 0 at
            // -180 and column 3 at 180.
            rect->SetAnchoredPosition(
                {-width / 2 + cellSize.x / 2 + column * (cellSize.x + spacing.x),
                 -50 - cellSize.y / 2 - row * (cellSize.y + spacing.y)});
        }
        button->OnLevelButtonClicked.AddListener(
            [this](LevelButton* clicked) { OnLevelButtonClick(clicked); }, this);
        content.buttons.emplace_back(button);
    }
}

void LevelSelection::UpdateLevelSelectionButtons() {
    for (int p = 0; p < static_cast<int>(allLevelPackButtons.size()); ++p)
        RefreshPack(p);
}

void LevelSelection::RefreshPack(int pack) {
    const auto packsList = LevelManager::LevelPackList();
    if (pack >= static_cast<int>(packsList.size()))
        return;
    VindlePlayerData* data = Record();
    const int finished = FinishedInPack(data, pack);
    const std::vector<std::string>& order = packsList[static_cast<std::size_t>(pack)].levelOrder;
    const auto& buttons = allLevelPackButtons[static_cast<std::size_t>(pack)].buttons;
    // Both sizes are checked because the buttons were made from the list at build time, while the
    // list is fetched afresh here.
    for (std::size_t i = 0; i < order.size() && i < buttons.size(); ++i) {
        LevelButton* button = buttons[i].Get();
        if (!button)
            continue;
        // The finished count is also the index of the next level to play: with 3 finished, indices
        // 0 to 3 are open and 4 is locked. debugUnlockLevels opens them all.
        const bool locked = !(static_cast<int>(i) <= finished || debugUnlockLevels);
        // Only open levels are looked up: asking for a level never played adds an entry.
        LevelProgressData progress;
        // Without a saved entry boosters count as used, so the no-boosters medal of an unplayed
        // level stays empty.
        progress.boostersUsed = true;
        if (!locked && data)
            if (const LevelProgressData* saved = data->ProgressTable().Find(order[i]))
                progress = *saved;
        button->Initialize(order[i], static_cast<int>(i), pack, std::to_string(i + 1), locked,
                           progress.isComplete, progress.boostersUsed, progress.coinsCollected,
                           look);
    }
}

void LevelSelection::UpdateLevelPackButton() {
    LevelPackButton* button = levelPackButton.Get();
    if (!button)
        return;
    // With three packs and the first one shown, the left arrow is faded, the right one is full and
    // the label reads 1.
    const int last = static_cast<int>(allLevelPackButtons.size()) - 1;
    LevelPackButton::EnableImage(currentLevelPack > 0, button->leftArrow.Get());
    LevelPackButton::EnableImage(currentLevelPack < last, button->rightArrow.Get());
    button->UpdateLevelPackNumber(currentLevelPack + 1);
}

void LevelSelection::PlaceAreas(bool animate) {
    for (std::size_t j = 0; j < allLevelPackButtons.size(); ++j) {
        eng::RectTransform* area = allLevelPackButtons[j].contentArea.Get();
        if (!area)
            continue;
        // Areas lie side by side with the current pack at 0: for pack 1 of three the factors are
        // -1, 0 and 1. The casts come before the subtraction because j is unsigned and a negative
        // difference would wrap.
        const float x =
            (static_cast<float>(j) - static_cast<float>(currentLevelPack)) * kPackSpacing;
        // A slide or bounce still running is ended first, or it would go on writing x against the
        // new position.
        eng::KillTweensOf(area->GetTransform());
        if (animate)
            eng::DOLocalMoveX(area->GetTransform(), x, 0.6f)
                .SetEase(eng::Ease::OutElastic, -0.01f, 0.8f);
        else
            SetLocalX(area, x);
    }
}

// A release steps towards the tapped side and stops at the ends; a call without one steps forward
// and wraps, ignoring screenX. With three packs and the last one shown, a release on the right
// gives 3, clamped to 2, while a call without release gives 0.
void LevelSelection::SwitchPack(float screenX, bool fromRelease) {
    const int count = static_cast<int>(allLevelPackButtons.size());
    if (count == 0)
        return;
    int target = currentLevelPack + 1;
    if (fromRelease) {
        float buttonX = 0;
        if (LevelPackButton* button = levelPackButton.Get())
            buttonX = eng::RectTransformUtility::WorldToScreenPoint(
                          nullptr, button->GetTransform().Position())
                          .x;
        target = screenX > buttonX ? currentLevelPack + 1 : currentLevelPack - 1;
    } else if (target >= count) {
        target = 0;
    }
    target = std::clamp(target, 0, count - 1);
    const bool changed = target != currentLevelPack;
    currentLevelPack = target;
    LevelPackScrollViewContent& current = allLevelPackButtons[static_cast<std::size_t>(target)];
    // The scroll view has to follow the pack, otherwise dragging would move the previous area.
    if (eng::ScrollRect* scroll = scrollRect.Get())
        scroll->content = current.contentArea;
    // The clamp left the pack as it was, so its area is nudged and springs back to 0. The nudge at
    // pack 0 has the opposite sign to the one at a later last pack.
    if (!changed) {
        if (eng::RectTransform* area = current.contentArea.Get()) {
            eng::Transform& t = area->GetTransform();
            eng::KillTweensOf(t);
            // The sequence is tied to t so that KillTweensOf can find it on the next switch.
            eng::NewSequence()
                .Append(eng::DOLocalMoveX(t, target == 0 ? kBounce : -kBounce, 0.05f))
                .Append(eng::DOLocalMoveX(t, 0, 0.6f).SetEase(eng::Ease::OutElastic, -0.01f, 0.8f))
                .SetTarget(t);
        }
    } else {
        PlaceAreas(true);
    }
    UpdateLevelPackButton();
    PlayTapFeedback(HapticIntensity::Medium);
}

// The choice is stored before the overlay opens. levelPack goes into the player record, where
// InitialiseLevelSelection reads it to return to the same pack.
void LevelSelection::OnLevelButtonClick(LevelButton* level) {
    MenuManager* menus = MenuManager::Instance();
    if (!level || (menus && menus->inTransition))
        return;
    LevelManager* levels = LevelManager::Instance();
    VindlePlayerData* data = Record();
    if (levels)
        levels->currentLevelIndex = level->levelIndex;
    if (data)
        data->levelPack = level->levelPack;
    // Stays false when the level cannot be read, so the overlay then shows noBoosterText and not
    // tutorialText.
    bool tutorial = false;
    try {
        const LevelData levelData = LevelLoader::GetLevelData(level->Level);
        tutorial = LevelManager::isBoosterTutorial(levelData);
    } catch (const std::exception& e) {
        // The overlay still opens; playing reports the broken file the usual way.
        eng::Log::Error("Level {} cannot be read: {}", level->Level, e.what());
    }
    // An opening still in progress is stopped, so two sequences do not move the same overlay
    // parts.
    StopRoutine("LevelSelectedSequence");
    StartRoutine(LevelSelectedSequence(level->levelIndex, level->Level, tutorial),
                 "LevelSelectedSequence");
    PlayTapFeedback(HapticIntensity::Medium);
    if (LocalSave* local = LocalSave::Instance(); local && menus)
        local->Save(menus->currentPlayerId, "");
}

// Sets the start positions, shows the menu, starts the animations and then awaits only the
// container. The name is taken by value, so the routine owns its copy after the caller returns.
eng::Routine LevelSelection::LevelSelectedSequence(int levelIndex, std::string levelName,
                                                   bool tutorial) {
    MenuManager* menus = MenuManager::Instance();
    if (MenuBall* ball = menuBall.Get())
        if (auto* rect = ball->GetSceneObject().GetComponent<eng::RectTransform>())
            rect->SetAnchoredPositionX(200);
    // This and the other resets come before EnableMenu, so the end state of the previous opening
    // is not seen.
    SetLocalX(playButtonTransform.Get(), -1000);
    if (MenuContainer* container = selectedLevelContainer.Get())
        container->ResetContainer();
    if (eng::Image* image = overlay.Get())
        image->color = overlayDisabled;
    if (menus) {
        menus->EnableMenu(MenuState::SelectedLevel);
        // Input on the overlay stays off until the container has opened. The hub is locked as
        // well, and the guard in CloseLevelSelectedSequence unlocks it.
        menus->DisableMenuInteraction(MenuState::SelectedLevel);
        SetHubInteraction(false);
    }

    // levelIndex counts from zero, so index 0 is titled 1.
    if (LocalizedText* title = levelParams.Get())
        title->SetParameter("VALUE", levelIndex + 1);
    LevelProgressData progress;
    progress.boostersUsed = true;
    if (const VindlePlayerData* data = Record())
        if (const LevelProgressData* saved = data->ProgressTable().Find(levelName))
            progress = *saved;
    ShowMedal(completeStar.Get(), progress.isComplete, look);
    ShowMedal(noBoosterStar.Get(), !progress.boostersUsed, look);
    ShowMedal(coinsStar.Get(), progress.coinsCollected, look);
    if (eng::SceneObject* hint = tutorialText.Get())
        hint->SetActive(tutorial);
    if (eng::SceneObject* hint = noBoosterText.Get())
        hint->SetActive(!tutorial);

    if (UIShimmer* shimmer = playShimmmer.Get())
        shimmer->StartShimmer(kPlayShimmerDelay);
    if (eng::Image* image = overlay.Get())
        eng::DOColor(*image, overlayEnabled, 0.15f);
    if (eng::RectTransform* play = playButtonTransform.Get())
        eng::DOLocalMoveX(play->GetTransform(), -145, 0.3f)
            .SetEase(eng::Ease::OutElastic, -20.0f, 0.3f)
            .SetDelay(0.25f);
    // Runs beside the container's opening instead of being awaited, because its delay is timed
    // against the play button's move started just above.
    StartRoutine(HitMenuBall(), "HitMenuBall");

    if (MenuContainer* container = selectedLevelContainer.Get())
        co_await container->OpenContainer();
    // A transition begun while the container was opening keeps the overlay's input off.
    if (MenuManager* m = MenuManager::Instance(); m && !m->inTransition)
        m->EnableMenuInteraction(MenuState::SelectedLevel);
}

// The play button starts moving after 0.25 s, so this wait ends about 0.075 s into its move. The
// ball then travels from the x of 200 set by LevelSelectedSequence to 275, as if the button had
// struck it.
eng::Routine LevelSelection::HitMenuBall() {
    co_await Yielders::Get(0.325f);
    MenuBall* ball = menuBall.Get();
    if (!ball)
        co_return;
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->Play(HapticIntensity::Heavy);
    ball->StartBlink();
    if (auto* rect = ball->GetSceneObject().GetComponent<eng::RectTransform>())
        eng::DOAnchorPosX(*rect, 275, 0.5f).SetEase(menuBallCurve);
}

void LevelSelection::CloseSelectedLevel() {
    MenuManager* menus = MenuManager::Instance();
    if (menus && menus->inTransition)
        return;
    StartRoutine(CloseLevelSelectedSequence(), "CloseLevelSelectedSequence");
    PlayTapFeedback(HapticIntensity::Medium);
}

eng::Routine LevelSelection::CloseLevelSelectedSequence() {
    MenuManager* menus = MenuManager::Instance();
    if (!menus)
        co_return;
    // Stopped first, so an opening still waiting on its container does not go on beside the
    // closing.
    StopRoutine("LevelSelectedSequence");
    menus->inTransition = true;
    // Runs however the routine ends, also when it is stopped during the wait, and lifts the hub
    // lock that LevelSelectedSequence set.
    auto release = eng::Finally([] {
        if (MenuManager* m = MenuManager::Instance()) {
            m->inTransition = false;
            SetHubInteraction(true);
        }
    });
    menus->DisableMenuInteraction(MenuState::SelectedLevel);
    if (eng::Image* image = overlay.Get())
        eng::DOColor(*image, overlayDisabled, 0.1f);
    if (MenuContainer* container = selectedLevelContainer.Get())
        co_await container->CloseContainer();
    // The menu goes only after the container has closed, so the closing animation can be seen.
    if (MenuManager* m = MenuManager::Instance())
        m->DisableMenu(MenuState::SelectedLevel);
}

// Relies on OnLevelButtonClick having stored the level. The button and the game mode are set
// before the transition starts, so they are in place when it runs, and the routine is started on
// MenuManager and not on this page.
void LevelSelection::PlayLevel(TransitionButton* transitionButton) {
    MenuManager* menus = MenuManager::Instance();
    if (!menus || menus->inTransition)
        return;
    menus->currentTransitionButton = transitionButton;
    CoreGameController::SetGameMode(GameMode::Arcade, true);
    menus->StartRoutine(menus->MenuStateTransition(MenuState::Game), "MenuStateTransition");
    PlayTapFeedback(HapticIntensity::Medium);
}

}  // namespace vindle
