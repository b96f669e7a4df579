// Control: how an attempt ends. A ball lost (trap hole, kill zone, bar too high) is a game over,
// and the same level comes back with fresh balls; every player ball home ends the level and the
// next one is built.

#include <algorithm>

#include "classic/ball_behaviour.hpp"
#include "classic/body_states.hpp"
#include "classic/control.hpp"
#include "classic/hex_hole_behaviour.hpp"
#include "classic/home_hole_behaviour.hpp"
#include "classic/peg_behaviour.hpp"
#include "classic/platform_behaviour.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/transform.hpp"

namespace vindle::classic {

namespace {

// Empties the timeline by hand before ShowGameOver loads its next run. ShowBarAndBall leaves six
// groups in the same timeline, so without this step they would still be listed when the game over
// adds its delay.
void Forget(AnimationGroupController& timeline) {
    // The groups are left as they are: a respawn's groups hold the live balls, which the game
    // over only hides (clearing them would destroy the balls at once).
    timeline.isStart = false;
    timeline.timer = 0;
    timeline.animationGroups.clear();
    timeline.overTimeIn = 0;
    timeline.overTimeOut = 0;
}

}  // namespace

// Runs before the level is left, in HideLevel, GoHomeFromLevel and LastLevelCompleted. A game over
// does not call it, so the pegs stay in play through a respawn. Empty entries are skipped.
void Control::TerminatePegs() {
    for (const auto& p : pegs)
        if (p)
            p->Terminate();
}

// Takes the player balls and the bar away from physics and input and hands them to their
// animators. It has to come before any "Hide" trigger or group Hide, because the animators are
// switched on here. Each part is tested on its own, so a ball lacking one of them still gets the
// rest.
void Control::FreezeBallsAndBar() {
    for (const auto& object : playerBalls) {
        BallBehaviour* ballOf = object ? PlayerBallOf(*object) : nullptr;
        if (!ballOf)
            continue;
        if (ballOf->ballCollider)
            ballOf->ballCollider->SetEnabled(false);
        if (ballOf->ballRigidbody)
            MakeKinematic(*ballOf->ballRigidbody);
        if (ballOf->animator)
            ballOf->animator->SetEnabled(true);
    }
    // The height moves from the platform to the animator's object: with the platform at world y 2,
    // that object goes to (0, 2, 0) and the platform's local position becomes zero. The height
    // must be read before the reset, or it would be lost.
    if (barAnimator && platform) {
        barAnimator->GetTransform().SetPosition({0, platform->GetTransform().Position().y, 0});
        platform->GetTransform().SetLocalPosition({});
    }
    if (barAnimator)
        barAnimator->SetEnabled(true);
}

// Input goes off at once, so no other ball can be captured or reported while the delay runs. The
// game over waits half a second, which leaves time to see the ball under the hole's mask.
void Control::BallInHexHole(HexHoleBehaviour& hexHoleHit, eng::SceneObject& /*ballHit*/) {
    SetControlAbility(false);
    tapSide = TapSides::Null;
    if (platform)
        platform->MoveEnd();
    StartRoutine(Delayer(0.5f, &hexHoleHit), "Delayer");
}

// The hole is tested only after the wait: if the reference is empty by then, the mask step is
// skipped and the game over still follows. The hole's own routine waits a full second, so the mask
// goes off here first and that routine later clears the hole's flag.
eng::Routine Control::Delayer(float delay, eng::Ref<HexHoleBehaviour> hole) {
    co_await eng::WaitForSeconds(delay);
    if (hole && hole->srMask)
        hole->srMask->SetEnabled(false);
    ShowGameOver(false);
}

// Ends the level only when no player ball is left outside. With two balls, the first arrival finds
// the second with inHole() false and returns; the second arrival passes the loop. Empty entries
// and objects without a BallBehaviour do not hold the level back.
void Control::BallInHomeHole(HomeHoleBehaviour& hole) {
    for (const auto& object : playerBalls) {
        const BallBehaviour* ballOf = object ? PlayerBallOf(*object) : nullptr;
        if (ballOf && !ballOf->inHole())
            return;
    }
    if (hole.animator)
        hole.animator->SetTrigger("Sparks");
    if (auto* moving = hole.GetSceneObject().GetComponent<HomeHoleMoving>())
        moving->MoveEnd();
    NextLevel(false, false);
}

// With isLevelHided true only the death is counted, and a paused game does not count even that.
// Otherwise the balls and bar are hidden, and a timed run calls ShowBarAndBall to restore the
// attempt.
void Control::ShowGameOver(bool isLevelHided) {
    if (!isPause)
        ++deathCounter;
    if (isLevelHided)
        return;
    if (!isMute && as1 && gameOverAudio)
        as1->PlayOneShot(gameOverAudio);
    tapSide = TapSides::Null;
    if (platform)
        platform->MoveEnd();
    SetControlAbility(false);
    // The goal holes drop the colliders they track, since ShowBarAndBall is about to replace those
    // balls.
    for (const auto& hole : homeHoles)
        if (hole)
            hole->ClearList();
    FreezeBallsAndBar();
    ballGroup->Hide();
    barGroup->Hide();
    counterGroup->timeOut = 0;
    delayGroup2->timeIn = 0.8f;
    if (delay2Controller) {
        Forget(*delay2Controller);
        delay2Controller->AddAnimationGroup(delayGroup2)
            .SetReceivers(&GetSceneObject(), nullptr)
            .SetMethodNames("ShowBarAndBall", "")
            .SetValues(std::nullopt, std::nullopt)
            .StartTimer(AnimationType::In);
    }
}

// Rebuilds the balls from levelInfo and resets the bar; holes and pegs are not recreated. The two
// lists are emptied before the groups are cleared, so they do not keep entries for balls that
// clearing destroys.
void Control::ShowBarAndBall() {
    balls.clear();
    playerBalls.clear();
    SetControlAbility(false);
    ballGroup->Clear();
    for (const BallSerializableSettings& record : levelInfo.balls)
        CreatePlayerBall(record);
    antogonistBallGroup->Clear();
    for (const AntogonistBallSerializableSettings& record : levelInfo.antogonistBalls)
        CreateAntogonistBall(record);
    smallBallGroup->Clear();
    for (const SmallBallSerializableSettings& record : levelInfo.smallBalls)
        CreateSmallBall(record);
    smallSideBallGroup->Clear();
    for (const SmallSideBallSerializableSettings& record : levelInfo.smallSideBalls)
        CreateSmallSideBall(record);
    SetHoleColliders(false);
    ResetBar();
    // The entry times are staggered by 0.2: bar 0, player balls 0.2, antagonists 0.4, small balls
    // 0.6, side balls 0.8. The delay group has the largest, 1.5, so that LevelBegin comes after
    // the last entrance. The list below runs from the largest time to the smallest.
    smallSideBallGroup->timeIn = 0.8f;
    smallBallGroup->timeIn = 0.6f;
    antogonistBallGroup->timeIn = 0.4f;
    ballGroup->timeIn = 0.2f;
    barGroup->timeIn = 0;
    delayGroup2->timeIn = 1.5f;
    if (!delay2Controller)
        return;
    AnimationGroupController& timeline = *delay2Controller;
    // ShowGameOver left only delayGroup2 in this timeline, so the freshly filled ball groups are
    // not yet listed when it is cleared. Clearing after the loop would undo the additions.
    timeline.Clear();
    for (const AnimationGroupRef& group : {delayGroup2, smallSideBallGroup, smallBallGroup,
                                           antogonistBallGroup, ballGroup, barGroup})
        timeline.AddAnimationGroup(group);
    timeline.SetReceivers(&GetSceneObject(), nullptr)
        .SetMethodNames("LevelBegin", "")
        .SetValues(std::nullopt, std::nullopt)
        .StartTimer(AnimationType::In);
}

// Once input is off, a second call without ignoreControl is refused, which keeps one finished
// level from raising the number twice.
void Control::NextLevel(bool isSkip, bool ignoreControl) {
    if (stage_ != Stages::Level || (!canControl && !ignoreControl))
        return;
    SetControlAbility(false);
    tapSide = TapSides::Null;
    if (platform)
        platform->MoveEnd();
    // Balls that came home stop colliding solidly during the wait; a skip leaves their colliders
    // as they were.
    if (!isSkip) {
        for (const auto& object : playerBalls) {
            BallBehaviour* ballOf = object ? PlayerBallOf(*object) : nullptr;
            if (ballOf && ballOf->ballCollider)
                ballOf->ballCollider->SetIsTrigger(true);
        }
    }
    if (!isMute && as1 && levelCompleteAudio)
        as1->PlayOneShot(levelCompleteAudio);
    ++level;
    StartRoutine(ConfirmNextLevelAfter(1.5f), "ConfirmNextLevel");
}

eng::Routine Control::ConfirmNextLevelAfter(float delay) {
    co_await eng::WaitForSeconds(delay);
    ConfirmNextLevel();
}

// Here level is already raised and counts from 0. With 10 levels, finishing index 9 gives 10,
// which is past the end: it is set back to 9 and LastLevelCompleted is scheduled. An empty list
// gives 0.
void Control::ConfirmNextLevel() {
    const auto count = static_cast<std::int32_t>(levels.levels.size());
    delayGroup->timeIn = 0;
    delayGroup->timeOut = 0.5f;
    if (level >= count) {
        level = std::max(0, count - 1);
        if (delayController)
            delayController->AddAnimationGroup(delayGroup)
                .SetReceivers(nullptr, &GetSceneObject())
                .SetMethodNames("", "LastLevelCompleted")
                .SetValues(std::nullopt, std::nullopt)
                .StartTimer(AnimationType::Out);
        return;
    }
    // The counter's clip calls CounterBehaviour::Change, which reads level, so the number must
    // have been raised before this trigger.
    if (counterAnimator)
        counterAnimator->SetTrigger("Change");
    if (levelController) {
        // This only prepares the run that ends in ShowLevel; HideLevel starts it later, after the
        // delay below. The added group lies half a second past the timeline's present overTimeOut,
        // for example 1.7 when that is 1.2.
        AnimationGroupController& timeline = *levelController;
        timeline.AddAnimationGroup(MakeGroup(0, timeline.overTimeOut + 0.5f, true));
        timeline.receiverOut = &GetSceneObject();
        timeline.methodNameOut = "ShowLevel";
        timeline.valueOut = true;
    }
    if (delayController)
        delayController->AddAnimationGroup(delayGroup)
            .SetReceivers(nullptr, &GetSceneObject())
            .SetMethodNames("", "HideLevel")
            .SetValues(std::nullopt, std::nullopt)
            .StartTimer(AnimationType::Out);
}

void Control::HideLevel() {
    TerminatePegs();
    FreezeBallsAndBar();
    ballGroup->Hide();
    barGroup->Hide();
    ShowTutorial(level, false, true);
    counterGroup->timeOut = -1;
    if (levelController)
        levelController->StartTimer(AnimationType::Out);
}

void Control::GoHomeFromLevel() {
    if (stage_ != Stages::Level)
        return;
    SetControlAbility(false);
    TerminatePegs();
    FreezeBallsAndBar();
    HidePlayerBallsAndBar();
    SetControlAbility(false);
    ShowTutorial(level, false, true);
    vindleLogoGroup->timeOut = 0;
    madeWithLoveGroup->timeOut = 0;
    OutRunTo("ShowHome");
}

// A skip needs a counter of at least 6 and resets it to 0. Input is checked first, so the counter
// is not spent on a call that NextLevel would refuse for lack of control.
void Control::ButtonSkip() {
    if (gameCanSkipCounter_ <= 5 || !canControl)
        return;
    SetGameCanSkipCounter(0);
    NextLevel(true, false);
    if (isMute || !buttonHomeAnimator)
        return;
    if (auto* click = buttonHomeAnimator->GetSceneObject().GetComponent<eng::AudioSource>())
        click->Play();
}

void Control::HideButtonSkipMessage() {
    if (buttonSkipMessageAnimator)
        buttonSkipMessageAnimator->SetTrigger("Hide");
    else
        eng::Log::Info("The skip hint is gone");
}

void Control::HidePlayerBallsAndBar() {
    for (const auto& object : playerBalls) {
        const BallBehaviour* ballOf = object ? PlayerBallOf(*object) : nullptr;
        if (ballOf && ballOf->animator)
            ballOf->animator->SetTrigger("Hide");
    }
    if (barAnimator)
        barAnimator->SetTrigger("Hide");
}

// Shared exit for the home and level list screens. The value is cleared because ConfirmNextLevel
// leaves true in it for ShowLevel. Callers set their groups' timeOut before calling.
void Control::OutRunTo(const char* method) {
    if (!levelController)
        return;
    AnimationGroupController& timeline = *levelController;
    timeline.receiverOut = &GetSceneObject();
    timeline.methodNameOut = method;
    timeline.valueOut = std::nullopt;
    timeline.AddAnimationGroup(counterGroup);
    timeline.StartTimer(AnimationType::Out);
}

void Control::LastLevelCompleted() {
    // "Level 1" for the next play, as long as the list has one (a one-level list has only 0).
    const auto count = static_cast<std::int32_t>(levels.levels.size());
    level = std::min(1, std::max(0, count - 1));
    SetControlAbility(false);
    TerminatePegs();
    FreezeBallsAndBar();
    HidePlayerBallsAndBar();
    SetControlAbility(false);
    counterGroup->timeOut = 0;
    vindleLogoGroup->timeOut = 0;
    madeWithLoveGroup->timeOut = 0;
    OutRunTo("ShowLevelsScreen");
}

}  // namespace vindle::classic
