// The results screen's presentation, on scaled time: the cloud save, confetti, the coin
// count-up, the medal reveals, the stars flying into the next ball's panel, the new ball, the
// buttons sliding in, and the review counter.

#include <exception>

#include "core/bezier_curve.hpp"
#include "core/core_game_controller.hpp"
#include "core/yielders.hpp"
#include "engine/anim/ease.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/routine/scope_guard.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/haptic_manager.hpp"
#include "feedback/particle_effect_manager.hpp"
#include "fx/circle_wipe_group.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "menus/menu_widgets.hpp"
#include "persistence/vindle_player_model.hpp"
#include "progression/level_complete.hpp"
#include "progression/results_view.hpp"

namespace vindle {

using namespace results;

namespace {

// Depth given to each world point made from an interface element, so the particle effects and the
// circle wipe are drawn on one plane whatever depth the camera conversion returns.
constexpr float kEffectZ = -6;

void Haptic(HapticIntensity intensity) {
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->Play(intensity);
}

void PlayClip(const eng::AudioClipRef& clip) {
    if (AudioManager* audio = AudioManager::Instance(); audio && audio->gameSource && clip)
        audio->gameSource->PlayOneShot(clip);
}

// The group is passed as a pointer to member, so callers can name it without first checking that
// the manager exists.
void PlayRandom(AudioVolumeGroup AudioManager::*group) {
    // A run without sounds has empty groups: nothing to play, nothing to complain about.
    if (AudioManager* audio = AudioManager::Instance();
        audio && !(audio->*group).audioClips.empty())
        PlayClip((audio->*group).GetRandomClip());
}

/// The `star` group's clip at `index`, the last one past its end.
void PlayStarClip(int index) {
    // The empty check must come before the clamp: with no clips `last` would be -1, and std::clamp
    // is undefined when its upper bound is below its lower one. With three clips, index 5 plays
    // clip 2 and a negative index plays clip 0.
    AudioManager* audio = AudioManager::Instance();
    if (!audio || audio->star.audioClips.empty())
        return;
    const auto last = static_cast<int>(audio->star.audioClips.size()) - 1;
    PlayClip(audio->star.audioClips[static_cast<std::size_t>(std::clamp(index, 0, last))]);
}

// The balance already contains this level's coins, which is why CoinSequence subtracts them to get
// its starting figure. Reads 0 when there is no model or no loaded data.
int SavedCoins() {
    const auto* model = VindlePlayerModel::Instance();
    return model && model->Data() ? model->Data()->coins : 0;
}

int SavedStars() {
    const auto* model = VindlePlayerModel::Instance();
    return model && model->Data() ? model->Data()->stars : 0;
}

int CoinsCollected() {
    const LevelManager* levels = LevelManager::Instance();
    return levels ? levels->LevelProgress.CoinsCollected : 0;
}

void SetText(const eng::Ref<eng::Text>& text, const std::string& value) {
    if (eng::Text* target = text.Get())
        target->SetText(value);
}

// Starts the slide and returns at once, so callers carry on while the total is still moving. It
// does not activate the object.
void SlideToShown(const eng::Ref<eng::RectTransform>& rect) {
    if (eng::RectTransform* target = rect.Get())
        eng::DOLocalMoveX(target->GetTransform(), LevelComplete::kTotalsShownX,
                          LevelComplete::kSlideSeconds);
}

/// The scale punch a medal or a counter gives when it changes.
void Pop(eng::SceneObject& object, float to) {
    // Pops can arrive faster than they finish. Ending the running tween and resetting the scale to
    // 1 makes each punch start from the same size instead of growing from a half-enlarged one. The
    // two yoyo loops go out and back, 0.24 seconds in all.
    eng::Transform& t = object.GetTransform();
    eng::KillTweensOf(t, true);
    t.SetLocalScale({1, 1, 1});
    eng::DOScale(t, to, 0.12f).SetLoops(2, eng::LoopType::Yoyo);
}

/// The world point under an interface element, for effects drawn in the world.
std::optional<eng::Vec3> WorldPointOf(const eng::RectTransform& rect) {
    const eng::Camera* camera = eng::Camera::Main();
    if (!camera)
        return std::nullopt;
    // The element's position is used directly as a screen point, and the resulting depth is then
    // replaced by kEffectZ. Without a main camera there is no point, and callers skip their
    // effect.
    const eng::Vec3 at = rect.GetTransform().Position();
    eng::Vec3 world = camera->ScreenToWorldPoint({at.x, at.y, 0});
    world.z = kEffectZ;
    return world;
}

void ShowEffect(ParticleEffects::ParticleEffectType type, const eng::RectTransform& rect) {
    auto* effects = ParticleEffects::ParticleEffectManager::Instance();
    if (!effects)
        return;
    if (const auto world = WorldPointOf(rect))
        effects->ShowParticleEffectAt(type, *world);
}

/// Flies `rect` along a bent path to `target` (anchored positions under its parent).
eng::Routine Fly(eng::Ref<eng::RectTransform> rect, eng::Vec2 control, eng::Vec2 target) {
    // The reference is held by value and resolved again after each wait, because the element may
    // be destroyed while the flight is suspended. The start position is read once, so the path
    // stays fixed even if something else moves the element.
    eng::RectTransform* start = rect.Get();
    if (!start)
        co_return;
    const eng::Vec3 from{start->AnchoredPosition().x, start->AnchoredPosition().y, 0};
    const eng::Vec3 bend{control.x, control.y, 0};
    const eng::Vec3 to{target.x, target.y, 0};
    float t = 0;
    while (t < 1) {
        // Clamping makes the last step land exactly on the target, and a frame longer than the
        // whole flight simply jumps there. No extra frame is waited after landing, so the caller
        // continues in the same frame.
        t = eng::Clamp01(t + eng::Time::DeltaTime() / LevelComplete::kFlightSeconds);
        eng::RectTransform* now = rect.Get();
        if (!now)
            co_return;
        // The control point goes last, after both end points; swapping it with the target would
        // make the element land on the bend.
        const eng::Vec3 p = BezierCurve::CalculateBezierPoint(t, from, to, bend);
        now->SetAnchoredPosition({p.x, p.y});
        if (t < 1)
            co_await eng::NextFrame{};
    }
}

}  // namespace

void LevelComplete::StartLevelCompleteSequence() {
    // Only Arcade and Endless have a presentation. In Pachinko nothing starts and the stored
    // handle is left as it was.
    switch (CoreGameController::CurrentMode()) {
        case GameMode::Arcade:
            sequenceCoroutine_ = StartRoutine(LevelCompleteSequence(), "LevelCompleteSequence");
            break;
        case GameMode::Endless:
            sequenceCoroutine_ = StartRoutine(EndlessCompleteSequence(), "EndlessCompleteSequence");
            break;
        case GameMode::Pachinko:
            break;
    }
}

void LevelComplete::StopGetPlayerPositionCoroutine() {
    if (getPlayerPositionCoroutine_.IsRunning())
        StopRoutine(getPlayerPositionCoroutine_);
    // The handle is cleared whether or not the routine was running, so a later call cannot act on
    // a finished one.
    getPlayerPositionCoroutine_ = {};
}

void LevelComplete::EnableInteraction() {
    MenuManager* menus = MenuManager::Instance();
    // A screen already left stays locked: its hidden buttons must not take touches.
    if (menus && menus->currentMenuState == MenuState::LevelComplete)
        menus->EnableMenuInteraction(MenuState::LevelComplete);
}

// Returns straight away when there is no model or no source to save to. A reported failure is
// logged by the callback, and a thrown standard exception is caught here, so neither stops the
// routines awaiting this one.
eng::Routine LevelComplete::SavePlayerRecord() {
    auto* model = VindlePlayerModel::Instance();
    if (!model || !model->Source())
        co_return;
    std::string failure;
    try {
        co_await model->SaveData([](const auto& result) {
            eng::Log::Warning("The results were not saved to the cloud: {}", result.errorCode);
        });
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The local copy holds the win already; the screen goes on either way.
    if (!failure.empty())
        eng::Log::Error("The results were not saved to the cloud: {}", failure);
}

// Shared start of both modes. The save is awaited first, so the transition image and canvas are
// not hidden, and no confetti or coins appear, until it has succeeded or failed and another half
// second has passed.
eng::Routine LevelComplete::Opening() {
    co_await SavePlayerRecord();
    co_await Yielders::Get(0.5f);
    if (MenuManager* menus = MenuManager::Instance()) {
        SetActive(menus->transitionImage, false);
        SetActive(menus->transitionCanvas, false);
    }
    SetActive(confetti, true);
    co_await ShowCoins();
}

eng::Routine LevelComplete::ShowCoins() {
    // With nothing collected there is no badge to fly, so the saved total is shown at once and
    // slides in. Either way the container opens last, after the coin figures are final.
    if (CoinsCollected() < 1) {
        SetText(totalCoinsText, TwoDigits(SavedCoins()));
        SlideToShown(totalCoinTransform);
    } else {
        co_await CoinSequence();
        co_await Yielders::Get(0.35f);
    }
    if (MenuContainer* container = menuContainer.Get())
        co_await container->OpenContainer();
}

// Runs the Arcade results as one chain: opening, medals, next ball panel, buttons, review count.
// Each stage awaits the one before, while star flights and text flashes are started on the side
// and overlap the stages that follow.
eng::Routine LevelComplete::LevelCompleteSequence() {
    // However the presentation ends (an error, a stop), a screen still up takes touches.
    auto unlock = eng::Finally([this] { EnableInteraction(); });
    co_await Opening();

    // The medals, in order.
    const bool earned[3] = {true, allCoins, !boostersUsed};
    // The first medal is always earned and leaves starCount alone; the others raise it before
    // their clip plays. If starCount enters at 0, three earned medals play clips 0, 1 and 2, while
    // missing only the second gives clips 0 and 1, so the sounds climb without a gap.
    for (int k = 0; k < 3; ++k) {
        Haptic(HapticIntensity::Heavy);
        LevelCompleteStar& medal = levelCompleteStars[static_cast<std::size_t>(k)];
        SetActive(earned[k] ? medal.star : medal.emptyStar, true);
        if (earned[k]) {
            if (eng::SceneObject* star = medal.star.Get())
                Pop(*star, 1.35f);
            if (k > 0)
                ++starCount;
            PlayStarClip(starCount);
        }
        if (k < 2)
            co_await Yielders::Get(0.3f);
    }
    // This is the count before any star has flown; each landing raises it through AddStar.
    SetText(totalStarsText, TwoDigits(currentStars));
    SetActive(totalStarsTransform, true);
    SlideToShown(totalStarsTransform);

    // Without a next ball to work towards, the panel, the flights and the unlock are all skipped
    // and the buttons follow directly.
    if (nextBall) {
        co_await Yielders::Get(0.5f);
        if (eng::RectTransform* panel = starProgressParent.Get()) {
            // Moved to its starting height before being activated, so it is never drawn at the
            // place where an earlier showing left it.
            panel->SetAnchoredPosition({0, kPanelStartY});
            panel->GetSceneObject().SetActive(true);
            co_await eng::DOAnchorPosY(*panel, kPanelShownY, kPanelDropSeconds)
                .SetEase(starProgressAnimCurve)
                .WaitForCompletion();
            // The panel is looked up again because it may have gone during the drop. Setting the
            // height outright makes the resting place exact whatever value the curve ends on, and
            // FlyStar later reads this position as its target.
            if (eng::RectTransform* still = starProgressParent.Get())
                still->SetAnchoredPosition({0, kPanelShownY});
        }

        bool anyFlew = false;
        for (int k = 0; k < 3; ++k) {
            if (!starMovements[static_cast<std::size_t>(k)].isActive)
                continue;
            // The wait comes before each flight and depends on the medal's index, not on how many
            // have flown: if only medals 1 and 2 are active, both wait 0.25 seconds.
            co_await Yielders::Get(k == 0 ? 0.1f : 0.25f);
            anyFlew = true;
            Haptic(HapticIntensity::Light);
            if (eng::SceneObject* star = levelCompleteStars[static_cast<std::size_t>(k)].star.Get())
                Pop(*star, 1.2f);
            PlayRandom(&AudioManager::coinCollect);
            // Not awaited, so the next star can leave while this one is still in the air.
            StartRoutine(FlyStar(k), "FlyStar");
        }

        // Compares the saved stars rather than currentStars, which lags behind until the flying
        // stars land. Reaching the requirement exactly is enough: a ball needing 20 stars unlocks
        // at 20.
        if (SavedStars() >= nextBall->stars) {
            co_await Yielders::Get(1.0f);
            SetActive(newBallText, true);
            StartRoutine(FlashNewBallText(), "FlashNewBallText");
            SetActive(starParams, false);
            if (AudioManager* audio = AudioManager::Instance())
                PlayClip(audio->ballUnlocked);
            Haptic(HapticIntensity::Heavy);
            SetActive(ballLock, false);
            SetActive(newBall, true);
            SetActive(newBallGlow, true);
            // The ball is activated before its position is used. The spark and the wipe share the
            // same world point, and either is skipped if the ball has no rect or there is no main
            // camera.
            if (eng::SceneObject* ball = newBall.Get())
                if (auto* rect = ball->GetComponent<eng::RectTransform>()) {
                    ShowEffect(ParticleEffects::ParticleEffectType::LockSpark, *rect);
                    if (CircleWipeGroup* group = circles.Get())
                        if (const auto world = WorldPointOf(*rect)) {
                            group->GetTransform().SetPosition(*world);
                            group->StartSequence();
                        }
                }
            co_await Yielders::Get(0.25f);
        }
        // Gives flights still under way a further second before the buttons start to move.
        if (anyFlew)
            co_await Yielders::Get(1.0f);
    }

    const LevelListData& order = LevelManager::CurrentLevelList();
    const LevelManager* levels = LevelManager::Instance();
    // The index is zero-based: in a list of 20 levels the last has index 19, and 19 + 1 matches
    // the size. Without a level manager the ordinary buttons are used.
    const bool lastOfPack =
        levels && static_cast<int>(order.levelOrder.size()) == levels->currentLevelIndex + 1;
    co_await SlideButtonsIn(lastOfPack ? lastLevelButtons : levelButtons, menuBall);

    // Reached only when the presentation runs to its end, so a stopped or failed sequence neither
    // counts nor asks for a review.
    ReviewCounter();
}

// The position lookup runs beside the buttons, not before them, so a slow answer does not hold up
// the way out. Any lookup left from before is stopped first, so two routines never write to the
// same texts.
eng::Routine LevelComplete::EndlessCompleteSequence() {
    auto unlock = eng::Finally([this] { EnableInteraction(); });
    co_await Opening();
    StopGetPlayerPositionCoroutine();
    getPlayerPositionCoroutine_ = StartRoutine(GetPlayerPosition(), "GetPlayerPosition");
    co_await SlideButtonsIn(endlessButtons, endlessMenuBall);
}

eng::Routine LevelComplete::SlideButtonsIn(const std::vector<eng::Ref<eng::RectTransform>>& buttons,
                                           eng::Ref<MenuBall> ball) {
    // Buttons start one gap apart without waiting for each other's slide. A missing button still
    // uses up its gap, which keeps the rhythm.
    for (std::size_t b = 0; b < buttons.size(); ++b) {
        if (eng::RectTransform* button = buttons[b].Get()) {
            button->GetSceneObject().SetActive(true);
            eng::DOLocalMoveX(button->GetTransform(), kButtonShownX, kSlideSeconds)
                .SetEase(eng::Ease::OutElastic, -20.0f, 0.3f);
        }
        // The ball is set off together with the last button. An empty list therefore never moves
        // the ball.
        if (b + 1 == buttons.size())
            StartRoutine(HitMenuBall(ball), "HitMenuBall");
        co_await Yielders::Get(kButtonGapSeconds);
    }
}

void LevelComplete::ReviewCounter() {
    auto* settings = VindleSettingsModel::Instance();
    if (!settings || !settings->Data())
        return;
    // A reference into the settings data, so the changes below are already in place when the
    // settings are saved.
    int& cooldown = settings->Data()->ratingsCooldown;
    // The count is tested before it is raised. With a threshold of 3, three completed screens take
    // it from 0 to 3, and the fourth asks and resets it. The reset happens even when no review
    // callback is set.
    if (cooldown >= kReviewThreshold) {
        if (requestReview)
            requestReview();
        cooldown = 0;
    } else {
        ++cooldown;
    }
    if (settings->Source())
        settings->SaveDataAsync();
}

eng::Routine LevelComplete::CoinSequence() {
    const int collected = CoinsCollected();
    // Shows the balance as it stood before the level: with 120 saved and 7 collected it starts at
    // 113, and jumps to 120 once the badge has landed.
    SetText(totalCoinsText, TwoDigits(static_cast<double>(SavedCoins()) - collected));
    SlideToShown(totalCoinTransform);
    eng::Vec2 badgeStart{0, 100};
    if (eng::RectTransform* badge = newCoinsTransform.Get()) {
        // Scale and position are reset while the badge waits to be activated, because the previous
        // run left it full-sized at the end of its flight.
        badge->GetTransform().SetLocalScale({0, 0, 0});
        badge->SetAnchoredPosition(badgeStart);
    }
    SetText(newCoinsText, TwoDigits(0));
    co_await Yielders::Get(0.1f);

    if (eng::RectTransform* badge = newCoinsTransform.Get()) {
        badge->GetSceneObject().SetActive(true);
        co_await eng::DOScale(badge->GetTransform(), 1.0f, 0.2f)
            .SetEase(newCoinsAnimCurve)
            .WaitForCompletion();
    }
    co_await Yielders::Get(0.2f);

    // One text change, haptic and sound per coin, so the count-up lasts as long as the number
    // collected: 12 coins take 12 steps.
    for (int shown = 0; shown < collected;) {
        ++shown;
        SetText(newCoinsText, TwoDigits(shown));
        Haptic(HapticIntensity::Light);
        PlayRandom(&AudioManager::coinStash);
        co_await Yielders::Get(kCountStepSeconds);
    }
    co_await Yielders::Get(0.1f);

    // The badge lands on the total's icon, found in the badge's own parent space.
    eng::RectTransform* badge = newCoinsTransform.Get();
    eng::RectTransform* icon = totalCoinsImageTransform.Get();
    if (badge && icon) {
        eng::Transform* parent = badge->GetTransform().Parent();
        const eng::Vec3 world = icon->GetTransform().Position();
        // The icon lives under another parent, so its world position is converted into the space
        // the badge moves in. Without a parent, world and local space are the same.
        const eng::Vec3 local = parent ? parent->InverseTransformPoint(world) : world;
        const eng::Vec3 badgeLocal = badge->GetTransform().LocalPosition();
        const eng::Vec2 from = badge->AnchoredPosition();
        // Anchored and local positions differ by a constant offset, so the local distance is added
        // to the anchored start. With the badge at local (10, 50) and anchored (0, 100), and the
        // icon at local (210, 450), the target is (200, 500).
        const eng::Vec2 target = from + eng::Vec2{local.x - badgeLocal.x, local.y - badgeLocal.y};
        co_await Fly(newCoinsTransform, from + eng::Vec2{300, 200}, target);
    }
    if (eng::RectTransform* landed = totalCoinsImageTransform.Get())
        ShowEffect(ParticleEffects::ParticleEffectType::CircleWipe, *landed);
    SetActive(newCoinsTransform, false);
    SetText(totalCoinsText, TwoDigits(SavedCoins()));
    if (eng::RectTransform* total = totalCoinTransform.Get())
        Pop(total->GetSceneObject(), 1.15f);
    Haptic(HapticIntensity::Heavy);
    PlayRandom(&AudioManager::coinStash);
}

eng::Routine LevelComplete::FlyStar(int index) {
    LevelCompleteStarMovement& movement = starMovements[static_cast<std::size_t>(index)];
    eng::RectTransform* star = movement.starTransform.Get();
    eng::RectTransform* medal =
        levelCompleteStars[static_cast<std::size_t>(index)].starTransform.Get();
    eng::RectTransform* into = starParent.Get();
    eng::RectTransform* panel = starProgressParent.Get();
    // A star that cannot fly is still counted, so the totals and the progress bar end on the same
    // numbers.
    if (!star || !medal || !into || !panel) {
        AddStar();
        co_return;
    }
    // The order matters. Parenting to the medal and zeroing the local position puts the star
    // exactly on it; moving it under starParent with its world position kept then makes the
    // anchored position a valid start for the flight. It is activated only after that.
    star->SetParent(&medal->GetTransform(), false);
    star->GetTransform().SetLocalPosition({0, 0, 0});
    star->GetTransform().SetLocalScale({1, 1, 1});
    star->SetParent(&into->GetTransform(), true);
    const eng::Vec2 from = star->AnchoredPosition();
    // Stars leave in different directions: the one at kAllCoins bends 400 to the left, the others
    // 400 to the right, all dipping by 600. From (0, 300) the others bend through (400, -300).
    const eng::Vec2 bend = from + eng::Vec2{index == kAllCoins ? -400.0f : 400.0f, -600.0f};
    star->GetSceneObject().SetActive(true);
    co_await Fly(movement.starTransform, bend, panel->AnchoredPosition());
    SetActive(movement.starTransform, false);
    AddStar();
}

void LevelComplete::AddStar() {
    ++currentStars;
    SetText(totalStarsText, TwoDigits(currentStars));
    // The progress is capped at the requirement while the total is not: with 21 stars and 20
    // needed, the panel gets 20 and the total shows 21.
    if (nextBall)
        InitialiseStarProgress(std::min(nextBall->stars, currentStars));
    Haptic(HapticIntensity::Medium);
    PlayRandom(&AudioManager::coinStash);
    if (eng::Image* bar = starProgressBar.Get())
        Pop(bar->GetSceneObject(), 1.08f);
    // An older flash must be stopped, or its pending return to the default colour would cut the
    // new flash short.
    if (flashCoroutine_.IsRunning())
        StopRoutine(flashCoroutine_);
    flashCoroutine_ = StartRoutine(FlashProgressBar(), "FlashProgressBar");
}

eng::Routine LevelComplete::FlashProgressBar() {
    if (eng::Image* bar = starProgressBar.Get())
        bar->color = eng::Color::White();
    co_await Yielders::Get(0.1f);
    // Restores the stored default instead of a colour read at the start, which could still be the
    // white of an interrupted flash.
    if (eng::Image* bar = starProgressBar.Get())
        bar->color = defaultBarColour;
    flashCoroutine_ = {};
}

eng::Routine LevelComplete::FlashNewBallText() {
    // Ten toggles of 0.15 seconds last 1.5 seconds. The number is even, so text that starts white
    // also ends white.
    for (int toggle = 0; toggle < 10; ++toggle) {
        if (eng::Text* text = newBallText.Get()) {
            const eng::Color c = text->color;
            const eng::Color white = eng::Color::White();
            // Squared distance between the current colour and white, alpha included. The small
            // tolerance below avoids an exact floating-point comparison.
            const float d = (c.r - white.r) * (c.r - white.r) + (c.g - white.g) * (c.g - white.g) +
                            (c.b - white.b) * (c.b - white.b) + (c.a - white.a) * (c.a - white.a);
            text->color = d < 1e-10f ? eng::Color::Clear() : white;
        }
        co_await Yielders::Get(0.15f);
    }
}

eng::Routine LevelComplete::HitMenuBall(eng::Ref<MenuBall> ball) {
    // The ball is put back at its resting place first, so the hit looks the same each time the
    // screen is shown. It is resolved again after the wait, since it may have gone by then.
    SetBallX(ball, kBallRestX);
    co_await Yielders::Get(0.1f);
    Haptic(HapticIntensity::Heavy);
    MenuBall* target = ball.Get();
    if (!target)
        co_return;
    target->StartBlink();
    if (auto* rect = target->GetSceneObject().GetComponent<eng::RectTransform>())
        eng::DOAnchorPosX(*rect, kBallHitX, 0.5f).SetEase(menuBallCurve);
}

eng::Routine LevelComplete::GetPlayerPosition() {
    SetText(positionText, "");
    SetActive(positionText, false);
    SetActive(noConnection, false);
    SetActive(positionLoader, true);
    eng::TaskCompletionSource<int> source;
    // The task must be taken before the source is moved into the callback, which may complete it
    // at any later time.
    eng::Task<int> position = source.GetTask();
    if (playerPositionSource)
        playerPositionSource(std::move(source));
    else
        source.TrySetResult(0);
    // Polls once a frame with no time limit: the loader stays until an answer comes or
    // StopGetPlayerPositionCoroutine ends the routine.
    while (!position.IsCompleted())
        co_await eng::NextFrame{};
    SetActive(positionLoader, false);
    // A fault, a missing callback and an answer of 0 or less all end in the no-connection notice;
    // real positions start at 1.
    const int at = position.IsFaulted() ? 0 : position.Result();
    if (at <= 0) {
        SetText(positionText, "");
        SetActive(noConnection, true);
        co_return;
    }
    // A single digit gets a hash sign at size 150, so 7 has the enlarged sign while 12 is plain
    // #12.
    SetText(positionText,
            at < 10 ? "<size=150>#</size>" + std::to_string(at) : "#" + std::to_string(at));
    SetActive(positionText, true);
}

}  // namespace vindle
