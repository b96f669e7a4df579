/*
 * Drives a checkpoint's lamps, label and flag from one timer and two flags. Enabling takes the
 * scheme's colours, picks the label for the game mode and puts everything at rest.
 * StartFlashSequence launches the flag, and the flight's finish event calls FlagLanded, which
 * starts the flash. Update then spins the flag and calls Step at the flashing or the idle
 * interval, and Step ends the flash itself.
 */
#include "items/checkpoint_visuals.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/core_game_controller.hpp"
#include "engine/anim/tween.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "items/item_feedback.hpp"
#include "levels/level_manager.hpp"
#include "play/ball.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

// Compares the squared distance from opaque white with a tiny tolerance instead of testing floats
// for equality. Alpha counts, so a translucent white is not white here.
bool IsWhite(eng::Color c) {
    const float r = c.r - 1, g = c.g - 1, b = c.b - 1, a = c.a - 1;
    return r * r + g * g + b * b + a * a < 1e-10f;
}

bool Endless() {
    return CoreGameController::CurrentMode() == GameMode::Endless;
}

const ColourScheme* CurrentScheme() {
    const LevelManager* levels = LevelManager::Instance();
    if (!levels || levels->levelColourSchemes.empty())
        return nullptr;
    // An index outside the list takes the nearest end: with three schemes, 5 gives the last one
    // and -1 the first.
    const int last = static_cast<int>(levels->levelColourSchemes.size()) - 1;
    return &levels->levelColourSchemes[static_cast<std::size_t>(
        std::clamp(levels->currentColourScheme, 0, last))];
}

}  // namespace

void CheckpointVisuals::Awake() {
    if (BezierMovement* flight = bezierMovement.Get())
        landed_ = flight->OnMoveFinished.Join(this, &CheckpointVisuals::FlagLanded);
    // Heard only while enabled; joined once, as the pool switches checkpoints on and off.
    levelQuit_ = CoreGameController::OnLevelQuit.Join(this, &CheckpointVisuals::QuitWhileEnabled);
    colorIndex.resize(renderers.size(), 0);
}

void CheckpointVisuals::QuitWhileEnabled() {
    if (IsEnabled() && GetSceneObject().ActiveInHierarchy())
        StopMovement();
}

// Writes the wrapped index back to the caller, so the stored indices stay small although Step
// keeps raising them. With four colours, 4 becomes 0 and -1 becomes 3; the second modulo is what
// brings negative values into range.
eng::Color CheckpointVisuals::ColourAt(int& index) const {
    if (colors.empty()) {
        index = 0;
        return eng::Color::White();
    }
    const int count = static_cast<int>(colors.size());
    // Taken from another scheme's list, an index may lie past this one's.
    if (index < 0 || index >= count)
        index = ((index % count) + count) % count;
    return colors[static_cast<std::size_t>(index)];
}

void CheckpointVisuals::TakeSchemeColours() {
    // Without a scheme the colours already held stay in use.
    if (const ColourScheme* scheme = CurrentScheme()) {
        colors = scheme->checkpointColours;
        defaultTextColor = scheme->checkpointTextColour;
    }
}

void CheckpointVisuals::Start() {
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        // Lamp i starts at colour i, wrapped, so neighbours differ when the colours do. OnEnable
        // and Step move each index by one, which keeps this spacing while the list stays the same.
        colorIndex[i] = static_cast<int>(i);
        if (eng::SpriteRenderer* lamp = renderers[i].Get())
            lamp->color = ColourAt(colorIndex[i]);
    }
}

void CheckpointVisuals::OnEnable() {
    TakeSchemeColours();
    colorIndex.resize(renderers.size(), 0);
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        ++colorIndex[i];
        if (eng::SpriteRenderer* lamp = renderers[i].Get())
            lamp->color = ColourAt(colorIndex[i]);
    }
    const bool endless = Endless();
    if (text)
        text->GetSceneObject().SetActive(!endless);
    if (distanceText)
        distanceText->GetSceneObject().SetActive(endless);
    if (eng::TextRenderer* label = ShownLabel())
        label->color = defaultTextColor;
    if (endless)
        RefreshDistance();
    if (eng::Transform* label = textTransform.Get()) {
        const eng::Vec3 p = label->LocalPosition();
        label->SetLocalPosition({kLabelRestX, p.y, p.z});
    }
    if (flag)
        flag->GetSceneObject().SetActive(false);
    // The timer and flash count may be left over from a flash cut short; FlagLanded sets both
    // again before they matter to the next one.
    isFlashing = false;
    spinning_ = false;
}

void CheckpointVisuals::OnDestroy() {
    levelQuit_.Reset();
    landed_.Reset();
}

eng::TextRenderer* CheckpointVisuals::ShownLabel() const {
    return Endless() ? distanceText.Get() : text.Get();
}

int CheckpointVisuals::CheckpointDistance() const {
    const PlayerController* player = PlayerController::Instance();
    const float start = player ? player->ballStartPosition.y : 0.0f;
    // Without a player the distance is the plain height above zero. With a multiplier of 1, a
    // climb of 12.5 gives 12 and one of 13.5 gives 14.
    const float multiplier = player ? player->distanceMultiplier : 1.0f;
    // The default rounding mode sends halves to the even neighbour.
    return static_cast<int>(std::nearbyint((GetTransform().Position().y - start) * multiplier));
}

void CheckpointVisuals::RefreshDistance() {
    eng::TextRenderer* label = distanceText.Get();
    if (!label)
        return;
    const int distance = CheckpointDistance();
    // Update comes here every frame in the endless mode, so the text is rebuilt only when the
    // number changes. An empty label is filled even if the number equals the stored one.
    if (distance == shownDistance_ && !label->text.empty())
        return;
    shownDistance_ = distance;
    const int length = std::snprintf(distanceBuffer_.data(), distanceBuffer_.size(),
                                     "%d<size=0.55>ft</size>", distance);
    // snprintf returns the length it wanted, which may exceed the buffer, or a negative value on
    // failure. The clamp keeps the count within the 47 characters before the terminator; a
    // distance of 120 makes 23.
    label->text.assign(distanceBuffer_.data(), static_cast<std::size_t>(std::clamp(length, 0, 47)));
}

void CheckpointVisuals::StartFlashSequence(const Ball& ball) {
    eng::Transform* flying = flag.Get();
    BezierMovement* flight = bezierMovement.Get();
    // If one of the three is missing nothing takes off, and this call leads to no flash.
    if (!flying || !flight || !targetPos)
        return;
    spinning_ = true;
    // Moved to the ball before it is shown, so it doesn't appear where it last stood.
    if (ball.ballTransform)
        flying->SetPosition(ball.ballTransform->Position());
    flying->GetSceneObject().SetActive(true);
    flight->Activate(*flying, targetPos->Position(), false);
}

void CheckpointVisuals::StopMovement() {
    if (BezierMovement* flight = bezierMovement.Get())
        flight->StopMovement();
}

void CheckpointVisuals::FlagLanded() {
    if (eng::Transform* flying = flag.Get(); flying && targetPos)
        flying->SetPosition(targetPos->Position());
    if (targetPos)
        ItemFeedback::ShowEffect(ParticleEffects::ParticleEffectType::CircleWipe,
                                 targetPos->Position());
    ItemFeedback::Haptic(HapticIntensity::Heavy);
    spinning_ = false;
    // The spin can stop at any angle, so the flag is set upright before its own animation plays.
    if (eng::Transform* flying = flag.Get())
        flying->SetLocalRotation(eng::Quat::Identity());
    flashCount = 0;
    // A full timer makes the next Update take the first flash step at once instead of 0.12 seconds
    // later.
    timer = flashTime;
    isFlashing = true;
    if (flagAnim)
        flagAnim->Play();
    if (eng::Transform* label = textTransform.Get())
        eng::DOLocalMoveX(*label, kLabelShownX, kLabelSeconds).SetEase(eng::Ease::OutBounce);
}

void CheckpointVisuals::Update() {
    const float dt = eng::Time::DeltaTime();
    if (Endless())
        RefreshDistance();
    if (spinning_)
        if (eng::Transform* flying = flag.Get())
            flying->Rotate({0, 0, kFlagSpin * dt});
    timer += dt;
    if (timer >= (isFlashing ? flashTime : waitTime)) {
        Step();
        // Time beyond the interval is dropped, so a slow frame causes one step, not several. Ten
        // flash steps therefore span at least nine intervals, about 1.1 seconds.
        timer = 0;
    }
}

void CheckpointVisuals::Step() {
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        // The index advances on white steps and for missing lamps too, which keeps the lamps in
        // step with each other. A flashing lamp thus shows every second colour: colour 1, white,
        // colour 3.
        ++colorIndex[i];
        const eng::Color next = ColourAt(colorIndex[i]);
        eng::SpriteRenderer* lamp = renderers[i].Get();
        if (!lamp)
            continue;
        if (!isFlashing || IsWhite(lamp->color))
            lamp->color = next;
        else
            lamp->color = eng::Color::White();
    }
    if (!isFlashing)
        return;
    // Starting from its default colour, the label is white on odd steps and back to the default on
    // even ones.
    if (eng::TextRenderer* label = ShownLabel())
        label->color = IsWhite(label->color) ? defaultTextColor : eng::Color::White();
    if (++flashCount >= kFlashSteps) {
        isFlashing = false;
        // Restores the default whatever the step count, so the label would not stay white if
        // kFlashSteps were odd.
        if (eng::TextRenderer* label = ShownLabel())
            label->color = defaultTextColor;
    }
}

}  // namespace vindle
