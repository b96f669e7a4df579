// The follower that stays on the coin counter, wherever the view carries it.

#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/scene/engine.hpp"
#include "progression/follow_coin_hud.hpp"
#include "tests/progression/progression_fixture.hpp"

namespace vindle::test {
namespace {

using FollowCoinHUDTest = ProgressionTest;

// Runs a follower object against the counter in the view and checks that it takes the counter's x
// and y but keeps its own z. The counter hangs on the camera rig, so moving the rig carries it
// along, and one frame is enough for the follower to catch up.
TEST_F(FollowCoinHUDTest, ItStandsOnTheCounterInXAndYKeepingItsOwnDepthAsTheViewMoves) {
    eng::SceneObject& rig = eng::CreateObject("CameraRig");
    auto& camera = eng::CreateObject("MainCamera", &rig.GetTransform()).AddComponent<eng::Camera>();
    camera.SetOrthographicSize(10);
    const eng::TextRenderer& counter = coins->CreateCoinText(camera, rig.GetTransform());
    eng::SceneObject& glow = eng::CreateObject("Glow");
    glow.GetTransform().SetPosition({0, 0, -6});
    glow.AddComponent<FollowCoinHUD>();

    for (float height : {0.0f, 4.5f, -30.0f}) {
        SCOPED_TRACE(height);
        // Moved before the frame, so the follower must read where the counter stands after this
        // frame's move.
        rig.GetTransform().SetPosition({1, height, -10});
        Engine().RunFrames(1);
        const eng::Vec3 at = glow.GetTransform().Position();
        const eng::Vec3 target = counter.GetTransform().Position();
        EXPECT_FLOAT_EQ(at.x, target.x);
        EXPECT_FLOAT_EQ(at.y, target.y);
        EXPECT_EQ(at.z, -6);
    }
}

TEST_F(FollowCoinHUDTest, WithoutACounterItStaysWhereItIs) {
    eng::SceneObject& glow = eng::CreateObject("Glow");
    glow.GetTransform().SetPosition({2, 3, -6});
    glow.AddComponent<FollowCoinHUD>();
    // The counter goes after the follower was added but before a frame has run, so the follower
    // has to cope with finding none.
    eng::Destroy(*coins);
    Engine().RunFrames(3);
    EXPECT_EQ(glow.GetTransform().Position(), (eng::Vec3{2, 3, -6}));
}

}  // namespace
}  // namespace vindle::test
