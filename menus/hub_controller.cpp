/*
 * Moves the hub between its pages and shows saved progress on it. A tab tap goes through OnTab,
 * which writes the target into MenuManager's currentMenuState and starts HubScrollSequence; the
 * sequence reads the target back from there, so the state must be set first. LayOut puts pages and
 * tabs in place at once, without tweens, for the two reset methods. Both paths keep
 * currentHubGroup in step with the page shown, since the next slide takes its starting page from
 * it. Changes to the pop-up flags in the player record are saved locally.
 */
#include "menus/hub_controller.hpp"

#include <algorithm>

#include "core/yielders.hpp"
#include "engine/anim/ease.hpp"
#include "engine/anim/tween.hpp"
#include "engine/routine/scope_guard.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "feedback/haptic_manager.hpp"
#include "levels/level_manager.hpp"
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

void SaveLocally() {
    LocalSave* local = LocalSave::Instance();
    const MenuManager* menus = MenuManager::Instance();
    if (local && menus)
        local->Save(menus->currentPlayerId, "");
}

// A pack without an entry counts as zero finished levels: with two entries, pack 2 gives 0 instead
// of reading past the end.
int FinishedInPack(const VindlePlayerData& data, int pack) {
    if (!data.levelsFinishedForPack || pack < 0 ||
        pack >= static_cast<int>(data.levelsFinishedForPack->size()))
        return 0;
    return (*data.levelsFinishedForPack)[static_cast<std::size_t>(pack)];
}

void SetButtonY(const HubGroup& group, float y) {
    if (eng::RectTransform* button = group.buttonTransform.Get())
        button->SetAnchoredPosition({button->AnchoredPosition().x, y});
}

void SetHighlight(const HubGroup& group, bool on, eng::Color icon) {
    if (eng::Image* image = group.iconImage.Get())
        image->color = icon;
    if (eng::SceneObject* highlight = group.highlight.Get())
        highlight->SetActive(on);
}

/// Last among its siblings, so drawn over them.
void DrawOnTop(eng::Transform& transform) {
    // A transform without a parent is left alone; among five siblings the index becomes 4.
    if (eng::Transform* parent = transform.Parent())
        transform.SetSiblingIndex(parent->ChildCount() - 1);
}

}  // namespace

// A valid index survives a re-enable. With no groups the index becomes 0, and HubScrollSequence
// checks for the empty list before using it.
void HubController::OnEnable() {
    // The hub starts on its first page.
    if (currentHubGroup < 0 || currentHubGroup >= static_cast<int>(hubGroups.size()))
        currentHubGroup = 0;
}

HubGroup* HubController::GroupOf(MenuState state) {
    for (HubGroup& group : hubGroups)
        if (group.menuState == state)
            return &group;
    return nullptr;
}

// A tap is dropped when its page is already current, when a transition is running, or when no
// group has the state. The last check means a slide started here finds its target in hubGroups.
void HubController::OnTab(MenuState state) {
    MenuManager* menus = MenuManager::Instance();
    if (!menus || menus->currentMenuState == state || menus->inTransition || !GroupOf(state))
        return;
    menus->currentMenuState = state;
    StopRoutine("HubScrollSequence");
    StartRoutine(HubScrollSequence(), "HubScrollSequence");
    PlayTapFeedback(HapticIntensity::Medium);
}

void HubController::OnHomeHubButton() {
    OnTab(MenuState::Home);
}
void HubController::OnBallHubButton() {
    OnTab(MenuState::BallSelection);
}
void HubController::OnLeaderboardHubButton() {
    OnTab(MenuState::Leaderboard);
}
void HubController::OnSettingsHubButton() {
    OnTab(MenuState::Settings);
}
void HubController::OnLevelsHubButton() {
    OnTab(MenuState::LevelSelection);
}

eng::Routine HubController::HubScrollSequence() {
    MenuManager* menus = MenuManager::Instance();
    if (!menus || hubGroups.empty())
        co_return;
    const MenuState next = menus->currentMenuState;
    const int oldIndex = std::clamp(currentHubGroup, 0, static_cast<int>(hubGroups.size()) - 1);
    const MenuState left = hubGroups[static_cast<std::size_t>(oldIndex)].menuState;
    // Moving between Home and Settings leaves the access button up. Home to BallSelection hides it
    // here, and a later arrival at Home or Settings brings it back.
    if ((left == MenuState::Settings && next != MenuState::Home) ||
        (left == MenuState::Home && next != MenuState::Settings))
        menus->ShowAccessButton(false);

    menus->inTransition = true;
    SetHubInteraction(false);
    // However the slide ends (stopped by another tab), the hub is not left locked.
    auto release = eng::Finally([] {
        if (MenuManager* m = MenuManager::Instance()) {
            m->inTransition = false;
            SetHubInteraction(true);
        }
    });

    // Starting from the old index, a state without a group gives a slide from a page to itself,
    // and the comparisons of from and to below then skip the leaving half.
    int newIndex = oldIndex;
    for (std::size_t g = 0; g < hubGroups.size(); ++g)
        if (hubGroups[g].menuState == next) {
            newIndex = static_cast<int>(g);
            break;
        }
    // Stored before the wait, so a slide stopped midway still leaves the new page as the start of
    // the next one. The two references below are used after that wait, so hubGroups must not be
    // resized during a slide.
    currentHubGroup = newIndex;
    const HubGroup& from = hubGroups[static_cast<std::size_t>(oldIndex)];
    const HubGroup& to = hubGroups[static_cast<std::size_t>(newIndex)];
    // The direction follows the order in the bar: from index 1 to index 3 the new page starts at x
    // 3000 and the old one leaves to -3000; on the way back the signs swap.
    const bool fromRight = from.index < to.index;
    const float startX = fromRight ? kPageOffset : -kPageOffset;
    const float endX = fromRight ? -kPageOffset : kPageOffset;

    // Moved off screen before its menu is enabled, otherwise the page could show for a moment
    // where it last stood.
    if (eng::RectTransform* page = to.canvasTransform.Get())
        page->SetAnchoredPosition({startX, 0});
    menus->EnableMenu(to.menuState);

    if (eng::RectTransform* button = to.buttonTransform.Get()) {
        eng::DOAnchorPosY(*button, selectedButtonPosition, 0.1f);
        DrawOnTop(button->GetTransform());
    }
    if (eng::RectTransform* button = from.buttonTransform.Get(); button && &from != &to)
        eng::DOAnchorPosY(*button, defaultButtonPosition, kLeaveSeconds)
            .SetEase(eng::Ease::OutElastic, 10.0f, 1.0f);
    if (&from != &to)
        SetHighlight(from, false, defaultIconColor);
    SetHighlight(to, true, selectedIconColor);

    if (eng::RectTransform* page = to.canvasTransform.Get())
        eng::DOAnchorPosX(*page, 0, kEnterSeconds).SetEase(eng::Ease::OutElastic, -0.01f, 0.8f);
    eng::Tween leaving;
    if (eng::RectTransform* page = from.canvasTransform.Get(); page && &from != &to)
        leaving = eng::DOAnchorPosX(*page, endX, kLeaveSeconds);

    if (eng::RectTransform* layer = to.secondaryTransform.Get()) {
        eng::Transform& t = layer->GetTransform();
        // With a start point of 2000 and a page coming from the right, this layer starts at 2000,
        // while the old layer leaves towards minus its own start point.
        const float x = fromRight ? to.secondaryStartPoint : -to.secondaryStartPoint;
        t.SetLocalPosition({x, 0, 0});
        layer->GetSceneObject().SetActive(true);
        eng::DOLocalMoveX(t, 0, kEnterSeconds).SetEase(eng::Ease::OutElastic, -0.01f, 0.8f);
    }
    if (eng::RectTransform* layer = from.secondaryTransform.Get(); layer && &from != &to)
        eng::DOLocalMoveX(layer->GetTransform(),
                          fromRight ? -from.secondaryStartPoint : from.secondaryStartPoint,
                          kLeaveSeconds);

    // Only the leaving page is awaited, so the lock lifts after about 0.3 s while the new page,
    // which takes 0.6 s, is still settling. With no page to slide out, the same 0.3 s is waited
    // instead.
    if (leaving.IsActive())
        co_await leaving.WaitForCompletion();
    else
        co_await Yielders::Get(kLeaveSeconds);

    // Looked up again because the manager may have gone during the wait.
    menus = MenuManager::Instance();
    if (menus && (to.menuState == MenuState::Home || to.menuState == MenuState::Settings))
        menus->ShowAccessButton(true);
    if (menus && &from != &to) {
        // A page a later tab brought back stays.
        if (menus->currentMenuState != from.menuState)
            menus->DisableMenu(from.menuState);
        if (eng::RectTransform* layer = from.secondaryTransform.Get())
            layer->GetSceneObject().SetActive(false);
    }
    // Runs as a routine of its own, so the slide ends and its guard unlocks the hub without
    // waiting for the shimmers.
    if (!to.buttonShimmerEffects.empty())
        StartRoutine(PlayShimmerEffects(to.buttonShimmerEffects), "PlayShimmerEffects");
}

eng::Routine HubController::PlayShimmerEffects(std::vector<eng::Ref<UIShimmer>> effects) {
    for (const eng::Ref<UIShimmer>& effect : effects) {
        // A page left meanwhile has nothing to show.
        if (UIShimmer* shimmer = effect.Get();
            shimmer && shimmer->GetSceneObject().ActiveInHierarchy())
            shimmer->StartShimmer(0);
        // The gap is kept after a skipped effect too, so three effects have their turns at 0, 0.25
        // and 0.5 s.
        co_await Yielders::Get(kShimmerGapSeconds);
    }
}

// Does not itself write currentMenuState, which has to name the same page for OnTab to judge the
// next tap correctly.
void HubController::LayOut(MenuState page) {
    MenuManager* menus = MenuManager::Instance();
    if (menus) {
        for (const HubGroup& group : hubGroups)
            if (group.menuState != page)
                menus->DisableMenu(group.menuState);
        menus->EnableMenu(page);
        UpdateCanvasGroup::ActivateCanvasGroup(menus->hub);
    }
    for (std::size_t g = 0; g < hubGroups.size(); ++g) {
        HubGroup& group = hubGroups[g];
        if (group.menuState == page) {
            currentHubGroup = static_cast<int>(g);
            if (eng::RectTransform* canvas = group.canvasTransform.Get())
                canvas->SetAnchoredPosition({0, 0});
            SetButtonY(group, selectedButtonPosition);
            if (eng::RectTransform* button = group.buttonTransform.Get())
                DrawOnTop(button->GetTransform());
            SetHighlight(group, true, selectedIconColor);
        } else {
            SetButtonY(group, defaultButtonPosition);
            SetHighlight(group, false, defaultIconColor);
        }
    }
}

void HubController::ResetHub() {
    LayOut(MenuState::Home);
    UpdateNewLevelPackPopUps();
    UpdateLevelButtonText();
}

void HubController::ResetBallSelectionHub() {
    LayOut(MenuState::BallSelection);
    if (HubGroup* balls = GroupOf(MenuState::BallSelection))
        if (eng::RectTransform* layer = balls->secondaryTransform.Get()) {
            // A slide away from this page moves the layer off screen and deactivates it, and
            // LayOut does not touch second layers, so both are undone here.
            layer->GetSceneObject().SetActive(true);
            eng::Transform& t = layer->GetTransform();
            const eng::Vec3 at = t.LocalPosition();
            t.SetLocalPosition({0, at.y, at.z});
        }
    UpdateLevelButtonText();
}

void HubController::UpdateLevelButtonText() {
    const VindlePlayerData* data = Record();
    const int n = static_cast<int>(LevelManager::CurrentLevelList().levelOrder.size());
    const int f = data ? FinishedInPack(*data, LevelManager::CurrentLevelPack()) : 0;
    // One past the finished count, capped at the pack size: with 20 levels, 7 finished gives 8 and
    // 20 finished gives 20. An empty pack gives 0.
    levelIndex = f < n ? f + 1 : n;
    if (LocalizedText* text = levelParams.Get())
        text->SetParameter("VALUE", levelIndex);
}

void HubController::UpdateNewLevelPackPopUps() {
    if (eng::SceneObject* badge = newLevelBadge.Get())
        badge->SetActive(false);
    if (eng::RectTransform* popUp = newLevelPackPopup.Get())
        popUp->GetSceneObject().SetActive(false);
    VindlePlayerData* data = Record();
    const int p = static_cast<int>(LevelManager::LevelPackList().size());
    if (!data || p < 1)
        return;
    const int first = FinishedInPack(*data, 0);
    const int last = FinishedInPack(*data, p - 1);
    // Passes with at least five levels finished in the first pack and none in the last. With a
    // single pack both counts are the same number, so it cannot pass.
    if (first > 4 && last <= 0) {
        // levelPackPopupShown holds the pack index last announced. With three packs a stored 1 is
        // below 2, so the pop-up shows and 2 is saved; the next call finds 2 and goes on to the
        // badge alone.
        if (data->levelPackPopupShown < p - 1) {
            // Cleared for the new pack, so the badge returns on later calls until a level of that
            // pack is finished.
            data->hasShownNewLevelsBadge = false;
            data->levelPackPopupShown = p - 1;
            if (eng::RectTransform* popUp = newLevelPackPopup.Get()) {
                popUp->GetSceneObject().SetActive(true);
                eng::Transform& t = popUp->GetTransform();
                const eng::Vec3 at = t.LocalPosition();
                t.SetLocalPosition({kPopUpHiddenX, at.y, at.z});
                eng::DOLocalMoveX(t, 0, 0.5f).SetEase(eng::Ease::OutBack, 2.5f).SetDelay(0.1f);
            }
            if (eng::SceneObject* badge = newLevelBadge.Get())
                badge->SetActive(true);
            SaveLocally();
            return;
        }
        if (!data->hasShownNewLevelsBadge) {
            if (eng::SceneObject* badge = newLevelBadge.Get())
                badge->SetActive(true);
            return;
        }
    }
    if (last > 0 && !data->hasShownNewLevelsBadge) {
        data->hasShownNewLevelsBadge = true;
        SaveLocally();
    }
}

void HubController::CloseNewLevelPackPopUp() {
    if (eng::RectTransform* popUp = newLevelPackPopup.Get()) {
        // The callback holds a Ref and looks the object up when the tween ends, since the pop-up
        // may be gone by then.
        const eng::Ref<eng::SceneObject> object = &popUp->GetSceneObject();
        eng::DOLocalMoveX(popUp->GetTransform(), kPopUpClosedX, 0.25f)
            .SetEase(eng::Ease::InBack, 2.5f)
            .OnComplete([object] {
                if (eng::SceneObject* o = object.Get())
                    o->SetActive(false);
            });
    }
    PlayTapFeedback(HapticIntensity::Medium);
}

// One flag drives both halves with opposite values, true for settings and false for languages, so
// the two are not shown together.
void HubController::OnEnableSettingsButton(bool enableSettings) {
    PlayTapFeedback(HapticIntensity::Medium);
    if (eng::Text* label = settingsLabel.Get())
        label->color = enableSettings ? settingsEnabledColor : settingsDisabledColor;
    if (eng::Image* container = settingsLabelContainer.Get())
        container->SetEnabled(enableSettings);
    if (eng::SceneObject* ball = settingsBall.Get())
        ball->SetActive(enableSettings);
    if (eng::SceneObject* buttons = settingsButtons.Get())
        buttons->SetActive(enableSettings);
    if (eng::Text* label = languagesLabel.Get())
        label->color = enableSettings ? languagesDisabledColor : languagesEnabledColor;
    if (eng::Image* container = languagesLabelContainer.Get())
        container->SetEnabled(!enableSettings);
    if (eng::SceneObject* ball = languagesBall.Get())
        ball->SetActive(!enableSettings);
    if (eng::SceneObject* buttons = languagesButtons.Get())
        buttons->SetActive(!enableSettings);
    // The scale restarts from zero on each call, so the ball pops in again even when its half was
    // already chosen.
    if (eng::SceneObject* chosen = (enableSettings ? settingsBall : languagesBall).Get()) {
        eng::Transform& t = chosen->GetTransform();
        t.SetLocalScale({0, 0, 0});
        eng::DOScale(t, eng::Vec3{2, 2, 1}, 0.45f).SetEase(eng::Ease::OutElastic, 2.0f, 0.6f);
    }
}

}  // namespace vindle
