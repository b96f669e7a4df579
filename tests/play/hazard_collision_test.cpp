// Touching a hazard: the ball fails the attempt with the hazard's source after a heavy haptic,
// and hazard-aware objects entering it hear of it with that source.

#include <gtest/gtest.h>

#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/scene/world.hpp"
#include "feedback/feedback_services.hpp"
#include "fx/effect_templates.hpp"
#include "play/ball.hpp"
#include "play/hazard_collision.hpp"
#include "play/player_controller.hpp"
#include "tests/core/hub_fixture.hpp"

namespace vindle::test {
namespace {

// Keeps each source it is told in order of arrival, so a repeated or wrong report shows up as an
// extra or different entry.
class Aware : public eng::Component, public IHazardInteractable {
public:
    std::vector<BallDeathSource> heard;
    void OnHazardEnter(HazardCollision& /*hazard*/, BallDeathSource source) override {
        heard.push_back(source);
    }
};

class HazardCollisionTest : public HubTest {
protected:
    HazardCollisionTest() {
        // The haptics backend is global state. It is reset here and again in the destructor, so
        // neither an earlier test nor this one affects the counts of another.
        eng::Haptics::SetBackend(nullptr);
        // Needed by the test that moves a body into the trigger; the other two call the hazard's
        // handlers directly.
        Engine().AddSystem<eng::PhysicsWorld>();
        eng::CreateObject("Hub").AddComponent<CoreGameController>();
        FeedbackOptions feedback;
        feedback.soundFolder = "";
        feedback.addEffects = EffectTemplates::AddWipes;
        CreateFeedbackServices(nullptr, feedback);
    }
    ~HazardCollisionTest() override { eng::Haptics::SetBackend(nullptr); }

    HazardCollision& MakeHazard(BallDeathSource source) {
        eng::SceneObject& object = eng::CreateObject("Hazard");
        object.AddComponent<eng::BoxCollider2D>().SetIsTrigger(true);
        auto& hazard = object.AddComponent<HazardCollision>();
        hazard.deathSourceType = source;
        return hazard;
    }
};

TEST_F(HazardCollisionTest, TheBallFailsTheAttemptOnceAfterAHeavyHaptic) {
    auto& player = eng::CreateObject("PlayerController").AddComponent<PlayerController>();
    auto& ball = eng::CreateObject("Ball").AddComponent<Ball>();
    HazardCollision& hazard = MakeHazard(BallDeathSource::Fall);
    // One frame lets the new components start before their handlers are called by hand.
    Engine().RunFrames(1);
    int destroyed = 0;
    const eng::Subscription counting =
        CoreGameController::OnBallDestroyed.Add([&] { ++destroyed; });
    eng::Haptics::Recorder()->Clear();

    // Enter, stay and exit follow each other as they would in a real touch, but only the enter may
    // fail the attempt.
    hazard.OnBallEnter(ball);
    hazard.OnBallStay(ball);
    hazard.OnBallExit(ball);

    EXPECT_EQ(destroyed, 1);
    // The hazard's own, then the death's.
    EXPECT_EQ(eng::Haptics::Recorder()->Count(eng::HapticImpact::Heavy), 2);
    EXPECT_FALSE(player.CanControl());
}

TEST_F(HazardCollisionTest, WithoutAPlayerControllerTheTouchOnlyFeelsHeavy) {
    auto& ball = eng::CreateObject("Ball").AddComponent<Ball>();
    HazardCollision& hazard = MakeHazard(BallDeathSource::Obstacle);
    Engine().RunFrames(1);
    eng::Haptics::Recorder()->Clear();
    hazard.OnBallEnter(ball);
    // One heavy pulse against two in the test above: the hazard's own comes first and does not
    // depend on a player, while the death and its pulse are left out.
    EXPECT_EQ(eng::Haptics::Recorder()->Count(eng::HapticImpact::Heavy), 1);
}

TEST_F(HazardCollisionTest,
       AnAwareObjectEnteringHearsTheHazardsSourceThroughItsOwnOrAParentsCollider) {
    for (const BallDeathSource source :
         {BallDeathSource::Obstacle, BallDeathSource::Laser, BallDeathSource::Fall}) {
        SCOPED_TRACE(static_cast<int>(source));
        HazardCollision& hazard = MakeHazard(source);
        eng::SceneObject& missile = eng::CreateObject("Missile");
        missile.GetTransform().SetPosition({0, 3, 0});
        auto& body = missile.AddComponent<eng::Rigidbody2D>();
        // Without gravity the missile stays 3 units above the hazard, so nothing can be heard
        // before it is moved there.
        body.SetGravityScale(0);
        auto& aware = missile.AddComponent<Aware>();
        // The collider sits on a child: the look-up climbs to the missile.
        eng::SceneObject& tip = eng::CreateObject("Tip", &missile.GetTransform());
        tip.AddComponent<eng::CircleCollider2D>().SetRadius(0.25f);
        Engine().RunFrames(2);
        EXPECT_TRUE(aware.heard.empty());

        missile.GetTransform().SetPosition({0, 0, 0});
        // The missile remains inside for three frames, yet the source must be heard once: the
        // report belongs to the entry, not to each frame of contact.
        Engine().RunFrames(3);
        EXPECT_EQ(aware.heard, std::vector<BallDeathSource>{source});
        // Both objects go before the next source is tried. A hazard left over at the same place
        // would report its own source to the next missile as well.
        eng::Destroy(missile);
        eng::Destroy(hazard.GetSceneObject());
        Engine().RunFrames(1);
    }
}

}  // namespace
}  // namespace vindle::test
