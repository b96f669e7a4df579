/*
 * Shared pieces of the menu screens: tap and clip feedback, the lock on the hub, a sliding
 * container, a pop-up, an animated ball and a button. Container and pop-up animations are routines
 * that run over several frames, so they look their objects up again after each wait and set the
 * end position themselves. A pop-up locks the hub when it begins to show, and the hub is unlocked
 * at the end of the fade-out that its closing routines share. The ball runs on timers advanced
 * every frame, with its blink as a separate routine.
 */
#include "menus/menu_widgets.hpp"

#include <algorithm>

#include "core/yielders.hpp"
#include "engine/anim/ease.hpp"
#include "engine/core/random.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/haptic_manager.hpp"
#include "menus/menu_manager.hpp"

namespace vindle {

// Locks are not counted: the last call decides, however many came before it.
void SetHubInteraction(bool on) {
    MenuManager* menus = MenuManager::Instance();
    if (!menus)
        return;
    if (on)
        UpdateCanvasGroup::ActivateCanvasInteraction(menus->hub);
    else
        UpdateCanvasGroup::DeactivateCanvasInteraction(menus->hub);
}

// Sound and haptics are independent, so a missing audio manager, source or clip still leaves the
// vibration. The list is checked for being empty before a random clip is drawn from it.
void PlayTapFeedback(HapticIntensity intensity) {
    if (AudioManager* audio = AudioManager::Instance();
        audio && audio->gameSource && !audio->tap.audioClips.empty())
        if (eng::AudioClipRef clip = audio->tap.GetRandomClip())
            audio->gameSource->PlayOneShot(clip);
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->Play(intensity);
}

void PlayClipFeedback(const eng::AudioClipRef& clip) {
    if (AudioManager* audio = AudioManager::Instance(); audio && audio->gameSource && clip)
        audio->gameSource->PlayOneShot(clip);
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->Play(HapticIntensity::Medium);
}

// --- container ----------------------------------------------------------------------------------

eng::Routine MenuContainer::OpenContainer() {
    eng::RectTransform* panel = containerTransform.Get();
    if (!panel)
        co_return;
    // Placed at the closed position before it is activated, so the panel doesn't appear where it
    // was last left.
    panel->SetAnchoredPositionX(kClosedX);
    panel->GetSceneObject().SetActive(true);
    co_await eng::DOAnchorPosX(*panel, kOpenX, 0.55f)
        .SetEase(eng::Ease::OutElastic, -7.5f, 0.55f)
        .WaitForCompletion();
    // The tween may have been killed on the way: the panel still ends where it belongs.
    if (eng::RectTransform* still = containerTransform.Get())
        still->SetAnchoredPositionX(kOpenX);
}

// The panel stays active at kClosedX; only its position takes it out of view.
eng::Routine MenuContainer::CloseContainer() {
    eng::RectTransform* panel = containerTransform.Get();
    if (!panel)
        co_return;
    co_await eng::DOAnchorPosX(*panel, kClosedX, 0.2f)
        .SetEase(eng::Ease::InElastic, -5.0f, 0.2f)
        .WaitForCompletion();
    if (eng::RectTransform* still = containerTransform.Get())
        still->SetAnchoredPositionX(kClosedX);
}

void MenuContainer::ResetContainer() {
    if (containerTransform)
        containerTransform->SetAnchoredPositionX(kClosedX);
}

// --- pop-up -------------------------------------------------------------------------------------

eng::Routine MenuPopUp::ShowMenu() {
    // The hub is locked before the first wait, so it takes no input while the pop-up is still
    // fading in.
    SetHubInteraction(false);
    if (canvasGroup)
        canvasGroup->alpha = 0;
    if (parentTransform)
        parentTransform->SetAnchoredPosition({0, kHiddenY});
    if (canvasGroup)
        canvasGroup->GetSceneObject().SetActive(true);
    float timer = 0;
    while (canvasGroup && canvasGroup->alpha < 1) {
        // The timer counts fractions of the fade, not seconds: a frame lasting a quarter of
        // kFadeSeconds adds 0.25, so four such frames finish it. The clamp makes alpha land on
        // exactly 1, which ends the loop.
        timer += eng::Time::DeltaTime() / kFadeSeconds;
        canvasGroup->alpha = eng::Clamp01(timer);
        co_await eng::NextFrame{};
    }
    if (eng::RectTransform* panel = parentTransform.Get()) {
        co_await eng::DOAnchorPosY(*panel, targetPosition, kShowSeconds)
            .SetEase(animCurve)
            .WaitForCompletion();
        if (eng::RectTransform* still = parentTransform.Get())
            still->SetAnchoredPositionY(targetPosition);
    }
    // Comes last, once the panel has reached its target position.
    UpdateCanvasGroup::ActivateCanvasGroup(canvasGroup.Get(), graphicRaycaster.Get());
}

// Controls go off before the panel slides away. With disableCanvas false the canvas stays visible
// and the hub stays locked; DisableCanvas can then finish the closing.
eng::Routine MenuPopUp::HideMenu(bool disableCanvas) {
    UpdateCanvasGroup::DeactivateCanvasInteraction(canvasGroup.Get(), graphicRaycaster.Get());
    if (eng::RectTransform* panel = parentTransform.Get()) {
        co_await eng::DOAnchorPosY(*panel, kHiddenY, kHideSeconds).WaitForCompletion();
        if (eng::RectTransform* still = parentTransform.Get())
            still->SetAnchoredPositionY(kHiddenY);
    }
    if (!disableCanvas)
        co_return;
    co_await FadeOutAndUnlock();
}

eng::Routine MenuPopUp::DisableCanvas() {
    UpdateCanvasGroup::DeactivateCanvasInteraction(canvasGroup.Get(), graphicRaycaster.Get());
    co_await FadeOutAndUnlock();
}

// If alpha is already 0 or the group is gone, the loop is skipped and the hub is unlocked at once.
eng::Routine MenuPopUp::FadeOutAndUnlock() {
    float timer = 0;
    while (canvasGroup && canvasGroup->alpha > 0) {
        timer += eng::Time::DeltaTime() / kFadeSeconds;
        canvasGroup->alpha = 1 - eng::Clamp01(timer);
        co_await eng::NextFrame{};
    }
    UpdateCanvasGroup::DeactivateCanvasGroup(canvasGroup.Get(), graphicRaycaster.Get());
    SetHubInteraction(true);
}

// Skips the fade and leaves the hub's lock as it is, so a caller that needs the hub back must call
// SetHubInteraction itself.
void MenuPopUp::DisableCanvasImmediate() {
    UpdateCanvasGroup::DeactivateCanvasGroup(canvasGroup.Get(), graphicRaycaster.Get());
}

// --- ball ---------------------------------------------------------------------------------------

void MenuBall::OnEnable() {
    if (eye)
        eye->SetActive(true);
    if (blink)
        blink->SetActive(false);
    // Both timers restart and the eye is put back open, so a blink cut short earlier leaves no
    // trace.
    blinkTimer = 0;
    rotationTimer = 0;
    if (!isEyeStatic)
        PickGaze();
}

void MenuBall::PickGaze() {
    targetRotation = eng::Quat::Euler(0, 0, static_cast<float>(eng::Random::Range(0, 360)));
    // The target keeps the eye's present height, so the gaze shifts only sideways, to one of
    // eyePositions or to 0 when there are none.
    const float y = eyeParent ? eyeParent->GetTransform().LocalPosition().y : 0.0f;
    const float x = eyePositions.empty() ? 0.0f
                                         : eyePositions[static_cast<std::size_t>(eng::Random::Range(
                                               0, static_cast<int>(eyePositions.size())))];
    targetEyePosition = {x, y};
}

void MenuBall::Update() {
    const float dt = eng::Time::DeltaTime();
    blinkTimer += dt;
    // The limit is drawn again each frame, so past 4 seconds the first draw of 4 sets off the
    // blink.
    if (blinkTimer > static_cast<float>(eng::Random::Range(4, 6))) {
        StartBlink();
        blinkTimer = 0;
    }
    if (cycleColours && !ballColours.empty()) {
        timer += dt;
        if (timer >= maxTime) {
            // Wraps round to the first colour: with three colours, index 2 gives (2 + 1) % 3 = 0.
            currentIndex = (currentIndex + 1) % static_cast<int>(ballColours.size());
            if (ballImage)
                ballImage->color = ballColours[static_cast<std::size_t>(currentIndex)];
            timer = 0;
        }
    }
    if (isEyeStatic)
        return;
    rotationTimer += dt;
    if (rotationTimer > static_cast<float>(eng::Random::Range(2, 4))) {
        PickGaze();
        rotationTimer = 0;
    }
    // Each frame covers a share of the remaining turn, so it slows as it nears the target: a 0.02
    // s frame covers a tenth. The cap at 1 keeps a frame longer than 0.2 s from overshooting.
    if (pupilPivot)
        pupilPivot->SetLocalRotation(
            eng::Slerp(pupilPivot->LocalRotation(), targetRotation, std::min(1.0f, dt * 5)));
    if (eyeParent) {
        eng::Transform& eyeTransform = eyeParent->GetTransform();
        const eng::Vec3 at = eyeTransform.LocalPosition();
        // Same easing, five times slower: at 0.02 s the eye moves 2% of the remaining distance,
        // 0.2 of a gap of 10.
        const float f = eng::Clamp01(dt);
        eyeTransform.SetLocalPosition(
            {at.x + (targetEyePosition.x - at.x) * f, at.y + (targetEyePosition.y - at.y) * f, 0});
    }
}

void MenuBall::StartBlink() {
    // A ball put away meanwhile (its screen left) has nothing to blink.
    if (!GetSceneObject().ActiveInHierarchy())
        return;
    // A blink still running would reopen the eye in the middle of the new one, so it is stopped
    // first.
    if (blinkCoroutine_.IsRunning())
        StopRoutine(blinkCoroutine_);
    blinkCoroutine_ = StartRoutine(Blink(), "Blink");
}

eng::Routine MenuBall::Blink() {
    if (eye)
        eye->SetActive(false);
    if (blink)
        blink->SetActive(true);
    co_await Yielders::Get(kBlinkSeconds);
    if (eye)
        eye->SetActive(true);
    if (blink)
        blink->SetActive(false);
    blinkCoroutine_ = {};
}

// --- button -------------------------------------------------------------------------------------

void MenuButton::OnButtonClick(const eng::AudioClipRef& audioClip) {
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->Play(HapticIntensity::Light);
    if (AudioManager* audio = AudioManager::Instance(); audio && audio->gameSource && audioClip)
        audio->gameSource->PlayOneShot(audioClip);
}

}  // namespace vindle
