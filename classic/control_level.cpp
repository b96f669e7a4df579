// Control: building the current level from its record and handing it to the player.

#include <algorithm>
#include <cmath>

#include "classic/ball_behaviour.hpp"
#include "classic/body_states.hpp"
#include "classic/color_sets.hpp"
#include "classic/control.hpp"
#include "classic/counter_behaviour.hpp"
#include "classic/hex_hole_behaviour.hpp"
#include "classic/home_hole_behaviour.hpp"
#include "classic/peg_behaviour.hpp"
#include "classic/platform_behaviour.hpp"
#include "classic/small_side_ball_behaviour.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/transform.hpp"

namespace vindle::classic {

namespace {

// Builds the level at index `level` from its record and hands it to the player. ShowLevel spawns
// the pieces kind by kind, puts each piece's animator in an animation group, staggers the groups
// by how many holes and pegs there are, and starts the in-run of levelController. That timeline is
// given "LevelBegin" as its message, and LevelBegin turns the posed pieces into live physics
// bodies and opens control. The Create helpers need their group made beforehand, and they append
// to `balls`, which moveBall reads together with `pegs` to space out later pieces, so the build
// order matters.
eng::Animator* AnimatorOf(const eng::SceneObject& object) {
    return object.GetComponent<eng::Animator>();
}

/// A piece's template value, set before the piece is made: its wake reads it.
template <class T>
void SetTemplateValue(eng::Template* blueprint, const char* name, T value) {
    // The value stays in the shared template after the spawn, so it has to be written again before
    // each piece that needs its own. A null template is skipped.
    if (blueprint)
        blueprint->Data()[name] = value;
}

// Yields the origin when there is no template.
eng::Vec3 TemplatePosition(const eng::Template* blueprint) {
    return blueprint
               ? eng::Vec3MemberOr(const_cast<eng::Template*>(blueprint)->Data(), "Position", {})
               : eng::Vec3{};
}

}  // namespace

BallBehaviour* Control::PlayerBallOf(const eng::SceneObject& object) {
    return object.GetComponent<BallBehaviour>();
}

// Only the record's x is used; height comes from the template and z is 0. Returns null without a
// template. The ball joins both `playerBalls`, which LevelBegin walks, and `balls`, which moveBall
// keeps clear of.
eng::SceneObject* Control::CreatePlayerBall(const BallSerializableSettings& record) {
    if (!prefBall)
        return nullptr;
    eng::SceneObject& object =
        Spawn(*prefBall, {record.position.x, TemplatePosition(prefBall).y, 0});
    if (BallBehaviour* ballOf = PlayerBallOf(object)) {
        if (ballOf->ballRigidbody)
            MakeKinematic(*ballOf->ballRigidbody);
        if (ballOf->ballCollider) {
            // LevelBegin undoes this pose: animator off, body dynamic, collider enabled and solid.
            ballOf->ballCollider->SetIsTrigger(true);
            ballOf->ballCollider->SetEnabled(false);
        }
        if (ballOf->animator)
            ballOf->animator->SetEnabled(true);
    }
    ballGroup->AddAnimation(AnimatorOf(object));
    playerBalls.emplace_back(&object);
    balls.emplace_back(&object);
    ball = &object;
    return &object;
}

// The record's x is only a wish: moveBall shifts it away from balls and pegs already placed. The
// new ball enters `balls` after that, so it is never measured against itself, but the next one is
// measured against it.
eng::SceneObject* Control::CreateAntogonistBall(const AntogonistBallSerializableSettings& record) {
    if (!prefAntogonistBall)
        return nullptr;
    eng::SceneObject& object = Spawn(*prefAntogonistBall, moveBall(record.position));
    antogonistBallGroup->AddAnimation(AnimatorOf(object));
    balls.emplace_back(&object);
    antogonistBall = &object;
    return &object;
}

eng::SceneObject* Control::CreateSmallBall(const SmallBallSerializableSettings& record) {
    if (!prefSmallBall)
        return nullptr;
    // Keeps x within -5.5 to 5.5, so a record at 7 lands at 5.5. Unlike the antogonist ball, it is
    // not moved away from its neighbours.
    const eng::Vec3 at{std::clamp(record.position.x, -5.5f, 5.5f), record.position.y,
                       record.position.z};
    eng::SceneObject& object = Spawn(*prefSmallBall, at);
    smallBallGroup->AddAnimation(AnimatorOf(object));
    balls.emplace_back(&object);
    smallBall = &object;
    return &object;
}

// Makes nothing for a force of zero or below; the negated test also turns away NaN.
eng::SceneObject* Control::CreateSmallSideBall(const SmallSideBallSerializableSettings& record) {
    if (!prefSmallSideBall || !(record.force > 0))
        return nullptr;
    eng::SceneObject& object = Spawn(*prefSmallSideBall, record.position);
    // These are set on the finished piece, after its wake, and not through the template as a peg's
    // times are.
    if (auto* side = object.GetComponent<SmallSideBallBehaviour>()) {
        side->force = record.force;
        side->diffY = record.diffY;
    }
    smallSideBallGroup->AddAnimation(AnimatorOf(object));
    balls.emplace_back(&object);
    smallSideBall = &object;
    return &object;
}

// ShowLevel switches the holes off while the pieces run in, and LevelBegin switches them on.
void Control::SetHoleColliders(bool enabled) {
    for (const auto& hole : homeHoles)
        if (hole && hole->holeCollider)
            hole->holeCollider->SetEnabled(enabled);
    for (const auto& hole : hexHoles)
        if (hole && hole->holeCollider)
            hole->holeCollider->SetEnabled(enabled);
}

// Two transforms are reset because the platform has a local rotation of its own besides that of
// the bar object.
void Control::ResetBar() {
    if (!barAnimator)
        return;
    eng::Transform& bar = barAnimator->GetTransform();
    bar.SetPosition(TemplatePosition(prefBarAnimator));
    bar.SetRotation(eng::Quat::Identity());
    if (platform)
        platform->GetTransform().SetLocalRotation(eng::Quat::Identity());
}

// Both refusals come before anything is changed, so a bad index leaves the present level as it
// was. isNextLevel separates moving on from replaying: it decides how the counter appears and
// whether deathCounter starts again.
void Control::ShowLevel(bool isNextLevel) {
    if (levels.levels.empty()) {
        eng::Log::Error("Classic: there are no levels to show");
        return;
    }
    if (level < 0 || static_cast<std::size_t>(level) >= levels.levels.size()) {
        eng::Log::Error("Classic: level {} is not in the list of {} levels", level,
                        levels.levels.size());
        return;
    }
    if (levelController)
        levelController->Clear();
    levelInfo = levels.levels[static_cast<std::size_t>(level)];
    // Five levels in a row share a colour set, and the sets then repeat. With 3 sets, level 4
    // gives 0, level 12 gives 2 and level 15 gives 3 % 3 = 0. The empty check also prevents a
    // modulo by zero.
    if (colorSets && !colorSets->sets.empty())
        ChangeColor((level / 5) % static_cast<int>(colorSets->sets.size()));

    balls.clear();
    playerBalls.clear();
    homeHoles.clear();
    hexHoles.clear();
    ballGroup = MakeGroup(0, 0, true);
    for (const BallSerializableSettings& record : levelInfo.balls)
        CreatePlayerBall(record);

    homeHoleGroup = MakeGroup(0, 0, true);
    for (const HomeHoleSerializableSettings& record : levelInfo.homeHoles) {
        if (!prefHomeHole)
            break;
        eng::SceneObject& object = Spawn(*prefHomeHole, record.position);
        // A moving hole starts at pointA, whatever its record's position says. Its points and
        // speed are filled in before MoveStart.
        if (record.isMovable) {
            object.GetTransform().SetPosition(record.pointA);
            auto& moving = object.AddComponent<HomeHoleMoving>();
            moving.pointA = record.pointA;
            moving.pointB = record.pointB;
            moving.speed = record.speed;
            moving.MoveStart();
        }
        homeHoleGroup->AddAnimation(AnimatorOf(object));
        homeHole = object.GetComponent<HomeHoleBehaviour>();
        homeHoles.push_back(homeHole);
    }

    hexHoleGroup = MakeGroup(0, 0, true);
    // On the first level every skull comes in 0.1 later. The third skull there (i = 2) has timeIn
    // 0.2 and timeOut 0.1.
    const float firstSkull = level == 0 ? 0.1f : 0.0f;
    for (std::size_t i = 0; i < levelInfo.hexHoles.size() && prefHexHole; ++i) {
        const HexHoleSerializableSettings& record = levelInfo.hexHoles[i];
        // Written for each hole before its spawn, since the template still holds the previous
        // hole's size.
        SetTemplateValue(prefHexHole, "size", static_cast<int>(record.size));
        eng::SceneObject& object = Spawn(*prefHexHole, record.position);
        hexHoleGroup->AddAnimation(AnimatorOf(object));
        hexHole = object.GetComponent<HexHoleBehaviour>();
        hexHoles.push_back(hexHole);
        const float step = static_cast<float>(i) * 0.05f;
        skullSmallGroup = MakeGroup(firstSkull + step, step, true);
        if (prefSkullSmallAnimator) {
            // The skull goes where the spawned hole says, so the hole must exist first; the
            // record's position is the fallback.
            const eng::Vec3 at = hexHole ? hexHole->skullPosition : record.position;
            skullSmallGroup->AddAnimation(AnimatorOf(Spawn(*prefSkullSmallAnimator, at)));
        }
        levelController->AddAnimationGroup(skullSmallGroup);
    }
    // The wait that later pieces add to their own times. Four holes give 4 * 0.05 + 0.1 = 0.3,
    // which is past the last skull's timeIn of 0.15, or 0.25 on the first level. Without holes it
    // is 0.1.
    const float h = static_cast<float>(levelInfo.hexHoles.size()) * 0.05f + 0.1f;
    hexHoleGroup->timeOut = 0.1f;
    hexHoleGroup->timeIn = h;

    pegs.clear();
    for (std::size_t n = 0; n < levelInfo.pegs.size() && prefPeg; ++n) {
        const PegSerializableSettings& record = levelInfo.pegs[n];
        const float step = static_cast<float>(n) * 0.1f;
        // Each peg has its own group so that they follow one another by 0.1. With h = 0.3 the
        // third peg gets timeIn 0.5 and timeOut 0.4.
        pegGroup = MakeGroup(step + h, step + 0.2f, true);
        SetTemplateValue(prefPeg, "upFor", record.upFor);
        SetTemplateValue(prefPeg, "downFor", record.downFor);
        eng::SceneObject& object = Spawn(*prefPeg, record.position);
        pegGroup->AddAnimation(AnimatorOf(object));
        levelController->AddAnimationGroup(pegGroup);
        peg = object.GetComponent<PegBehaviour>();
        pegs.push_back(peg);
    }
    const float l = static_cast<float>(levelInfo.pegs.size()) * 0.1f;

    // The pegs are all placed by now, as moveBall needs. The timeIn equals the one the player
    // balls get below.
    antogonistBallGroup = MakeGroup(l + h + 0.3f, 0, true);
    for (const AntogonistBallSerializableSettings& record : levelInfo.antogonistBalls)
        CreateAntogonistBall(record);
    smallBallGroup = MakeGroup(0, 0, true);
    for (const SmallBallSerializableSettings& record : levelInfo.smallBalls)
        CreateSmallBall(record);
    smallSideBallGroup = MakeGroup(0, 0, true);
    for (const SmallSideBallSerializableSettings& record : levelInfo.smallSideBalls)
        CreateSmallSideBall(record);

    // Must come before the timeline is filled: it clears tutorialShowing, which the first two
    // levels set again below.
    ResetTutorial();

    // Besides the groups made above, this re-times groups that ShowLevel does not create, such as
    // the bar, logos, counter and buttons; those must exist already.
    auto set = [](const AnimationGroupRef& group, float timeIn, float timeOut, bool removable) {
        group->timeIn = timeIn;
        group->timeOut = timeOut;
        group->removable = removable;
    };
    // Everything below waits for holes and pegs. With 4 holes and 3 pegs base is 0.3 + 0.3 = 0.6,
    // so the bar comes in at 0.6, the player balls at 0.9, the home button at 1.3 and the closing
    // delay at 1.9.
    const float base = l + h;
    set(barGroup, base, 0, false);
    set(vindleLogoGroup, base + 0.1f, -1, false);
    set(madeWithLoveGroup, base + 0.2f, -1, false);
    set(ballGroup, base + 0.3f, 0.2f, true);
    set(counterGroup, base + 0.3f, 0.1f, false);
    set(buttonHomeGroup, base + 0.7f, 0, false);
    set(buttonSkipGroup, base + 0.7f, 0, false);
    set(buttonHideSkipGroup, base + 1.2f, 0, true);
    set(delayLevelGroup, base + 1.3f, (levelController ? levelController->overTimeOut : 0) + 0.5f,
        false);

    SetHoleColliders(false);
    ResetBar();

    if (levelController) {
        AnimationGroupController& timeline = *levelController;
        // The message is sent by name, so the string has to match an entry in Messages().
        timeline.SetReceivers(&GetSceneObject(), &GetSceneObject())
            .SetMethodNames("LevelBegin", "")
            .SetValues(std::nullopt, std::nullopt);
        // Skull and peg groups were added in their loops. The counter's group is left out here
        // because only a replay uses it.
        for (const AnimationGroupRef& group :
             {hexHoleGroup, homeHoleGroup, barGroup, vindleLogoGroup, madeWithLoveGroup, ballGroup,
              buttonHomeGroup, delayLevelGroup})
            timeline.AddAnimationGroup(group);
        if (!levelInfo.smallSideBalls.empty())
            timeline.AddAnimationGroup(smallSideBallGroup);
        if (!levelInfo.smallBalls.empty())
            timeline.AddAnimationGroup(smallBallGroup);
        if (!levelInfo.antogonistBalls.empty())
            timeline.AddAnimationGroup(antogonistBallGroup);
        timeline.AddAnimationGroup(buttonSkipGroup);
        if (level == 0 || level == 1) {
            timeline.AddAnimationGroup(tutorialHandsAnimatorGroup);
            tutorialShowing = true;
        }
        if (level == 0)
            timeline.AddAnimationGroup(buttonHideSkipGroup);
    }

    // A new level plays the counter's change clip, while a replay brings the counter in with the
    // timeline.
    if (isNextLevel) {
        if (counterAnimator)
            counterAnimator->SetTrigger("ShowChanged");
    } else if (levelController) {
        levelController->AddAnimationGroup(counterGroup);
    }
    // The counter's own clips set its number; a replay shows no change clip, so set it here.
    if (counter)
        counter->Change();
    if (isNextLevel)
        deathCounter = 0;
    // LevelBegin adds one each time, so this counts the begins since the level was built.
    SetGameCanSkipCounter(0);
    eng::Log::Info("IsNextLevel {}", isNextLevel ? "True" : "False");
    // Comes last, once every group has its pieces and times.
    if (levelController)
        levelController->StartTimer(AnimationType::In);
}

// Finds a free x for a ball; y and z pass through. x is first brought into -5.5 to -1 or 1 to 5.5,
// with 0 going to the left side, so 0.4 becomes 1.
eng::Vec3 Control::moveBall(eng::Vec3 ballPos) const {
    float x = ballPos.x <= 0 ? std::max(-5.5f, std::min(-1.0f, ballPos.x))
                             : std::min(5.5f, std::max(1.0f, ballPos.x));
    // A neighbour within 1 pushes x outward, away from the centre, by 1 plus the distance. From x
    // = 1 with a neighbour at 1.5, d is 0.5 and x becomes 2.5, exactly 1 beyond it. Each push
    // starts from the x left by the one before, in list order.
    auto pushAway = [&x](float otherX) {
        const float d = std::fabs(x - otherX);
        if (d <= 1)
            x = x < 0 ? x - (1 + d) : x + (1 + d);
    };
    for (const auto& other : balls)
        if (other)
            pushAway(other->GetTransform().Position().x);
    for (const auto& p : pegs) {
        if (!p)
            continue;
        const eng::Vec3 at = p->GetTransform().Position();
        // Pegs higher than the ball are ignored.
        if (at.y <= ballPos.y)
            pushAway(at.x);
    }
    return {x, ballPos.y, ballPos.z};
}

// Old triggers are dropped before ShowTutorial sets "Offline", so that is the one left pending.
// The hands' object is then switched back on, since the offline path switches it off.
void Control::ResetTutorial() {
    if (tutorialHandsAnimator) {
        for (const char* trigger : {"Show", "Hide", "Offline"})
            tutorialHandsAnimator->ResetTrigger(trigger);
    }
    ShowTutorial(level, false, true);
    if (tutorialHandsAnimator)
        tutorialHandsAnimator->GetSceneObject().SetActive(true);
    tutorialHandsAnimatorGroup->removable = false;
}

// Offline silences the hands on any level. Otherwise the call can only hide them, on the first two
// levels and once per showing, because tutorialShowing is cleared; `show` has no effect.
void Control::ShowTutorial(int levelNumber, bool /*show*/, bool offline) {
    if (offline) {
        if (tutorialHandsAnimator) {
            tutorialHandsAnimator->GetSceneObject().SetActive(false);
            tutorialHandsAnimator->SetTrigger("Offline");
        }
        tutorialShowing = false;
        return;
    }
    if ((levelNumber == 0 || levelNumber == 1) && tutorialShowing) {
        if (tutorialHandsAnimator)
            tutorialHandsAnimator->SetTrigger("Hide");
        tutorialShowing = false;
    }
}

// Releases what the build held still, then opens control. Pieces that are gone are skipped
// throughout.
void Control::LevelBegin() {
    SetStage(Stages::Level);
    SetHoleColliders(true);
    for (const auto& object : playerBalls) {
        BallBehaviour* ballOf = object ? PlayerBallOf(*object) : nullptr;
        if (!ballOf)
            continue;
        // The animator goes off before the body turns dynamic, so the two do not both drive the
        // ball.
        if (ballOf->animator)
            ballOf->animator->SetEnabled(false);
        if (ballOf->ballRigidbody)
            MakeDynamic(*ballOf->ballRigidbody);
        if (ballOf->ballCollider) {
            ballOf->ballCollider->SetEnabled(true);
            ballOf->ballCollider->SetIsTrigger(false);
        }
    }
    if (barAnimator)
        barAnimator->SetEnabled(false);
    for (const auto& p : pegs)
        if (p)
            p->Initialize();
    if (platform) {
        // The ends return to mirrored offsets on either side of the platform's centre, kinematic,
        // unconstrained and unturned, so each attempt starts with a level bar.
        const std::pair<eng::Ref<eng::Rigidbody2D>, float> ends[] = {
            {platform->leftBody, -PlatformBehaviour::kEndOffset},
            {platform->rightBody, PlatformBehaviour::kEndOffset}};
        for (const auto& [end, x] : ends) {
            if (!end)
                continue;
            MakeKinematic(*end);
            end->SetConstraints(eng::RigidbodyConstraints2D::None);
            end->GetTransform().SetLocalRotation(eng::Quat::Identity());
            end->GetTransform().SetLocalPosition({x, 0, 0});
        }
        maxY = platform->GetTransform().Position().y;
    }
    // maxY becomes the highest of the bar, the goal holes and 10: a bar at -4 with holes at 6 and
    // 12 gives 12, with only the hole at 6 it gives 10.
    for (const auto& hole : homeHoles)
        if (hole)
            maxY = std::max(maxY, hole->GetTransform().Position().y);
    maxY = std::max(maxY, 10.0f);
    tapSide = TapSides::Null;
    if (platform)
        platform->MoveEnd();
    SetControlAbility(true);
    // A touch that began before play is replayed now, so a finger already down counts. It has to
    // follow the clearing of tapSide and MoveEnd, which would otherwise undo it, and the return of
    // control.
    if (hasStartTouch) {
        eng::Log::Info("Has start touch ({}, {})", startTouch.x, startTouch.y);
        Touch(startTouch.x, startTouch.y);
    }
    SetGameCanSkipCounter(gameCanSkipCounter_ + 1);
}

}  // namespace vindle::classic
