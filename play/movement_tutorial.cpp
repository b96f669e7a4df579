/*
 * Drives the hint through one flag and two named routines. StartTutorial resets the flag and
 * begins the fade-in, the first tap swaps that for the fade-out, and both fades step one shared
 * colour once per frame until a timer or the text's own colour says they are done. The fade-out
 * ends by hiding the objects, which a level quit does directly.
 */
#include "play/movement_tutorial.hpp"

#include "core/core_game_controller.hpp"
#include "engine/scene/time.hpp"
#include "play/input_manager.hpp"

namespace vindle {

namespace {
constexpr const char* kFadeIn = "FadeInSequence";
constexpr const char* kFadeOut = "FadeOutSequence";
}  // namespace

void MovementTutorial::OnEnable() {
    if (InputManager* input = InputManager::Instance())
        input->OnTapDown.Add(this, &MovementTutorial::FinishTutorial);
    CoreGameController::OnLevelQuit.Add(this, &MovementTutorial::ClearTutorial);
}

void MovementTutorial::OnDisable() {
    if (InputManager* input = InputManager::Instance())
        input->OnTapDown.Remove(this, &MovementTutorial::FinishTutorial);
    CoreGameController::OnLevelQuit.Remove(this, &MovementTutorial::ClearTutorial);
}

void MovementTutorial::SetColour(float value) {
    // Alpha follows the value too, so 0 is fully transparent and 1 opaque white.
    const eng::Color c{value, value, value, value};
    if (tutorialText)
        tutorialText->color = c;
    for (const auto& hand : hands)
        if (hand)
            hand->color = c;
}

// Without a text this is false, so only the timer can end the fade.
bool MovementTutorial::TextColourIs(float value) const {
    if (!tutorialText)
        return false;
    const eng::Color c = tutorialText->color;
    const float dr = c.r - value, dg = c.g - value, db = c.b - value, da = c.a - value;
    return dr * dr + dg * dg + db * db + da * da < eng::kPointEpsilonSq;
}

void MovementTutorial::Hide() {
    if (tutorialText)
        tutorialText->GetSceneObject().SetActive(false);
    if (handsParent)
        handsParent->SetActive(false);
    GetSceneObject().SetActive(false);
}

void MovementTutorial::StartTutorial() {
    isFinished = false;
    // Starts transparent: a text still at 1 would end the fade-in on its first check.
    SetColour(0);
    if (handsParent)
        handsParent->SetActive(true);
    if (tutorialText)
        tutorialText->GetSceneObject().SetActive(true);
    StartRoutine(FadeInSequence(), kFadeIn);
}

void MovementTutorial::FinishTutorial(TapSides /*tappedSide*/) {
    if (isFinished)
        return;
    isFinished = true;
    // Both routines write the same colour, so the fade-in must stop before the fade-out starts.
    StopRoutine(kFadeIn);
    StartRoutine(FadeOutSequence(), kFadeOut);
}

void MovementTutorial::ClearTutorial() {
    isFinished = true;
    StopRoutine(kFadeIn);
    StopRoutine(kFadeOut);
    Hide();
}

// Both fades also end once their timer is through, with or without a text to look at.
eng::Routine MovementTutorial::FadeInSequence() {
    float timer = 0;
    for (;;) {
        if (TextColourIs(1) || timer >= 1) {
            SetColour(1);
            co_return;
        }
        timer += eng::Time::DeltaTime() / kFadeSeconds;
        SetColour(eng::Clamp01(timer));
        co_await eng::NextFrame{};
    }
}

eng::Routine MovementTutorial::FadeOutSequence() {
    float timer = 0;
    for (;;) {
        if (TextColourIs(0) || timer >= 1) {
            Hide();
            co_return;
        }
        // With 0.05 s frames the timer gains a third each step, so the colour goes through about
        // 0.67, 0.33 and 0, and the next check hides the hint.
        timer += eng::Time::DeltaTime() / kFadeSeconds;
        SetColour(1 - eng::Clamp01(timer));
        co_await eng::NextFrame{};
    }
}

}  // namespace vindle
