// The respawn point of an attempt: the highest checkpoint reached wins, every one reached banks
// the coins, and each level start begins without one.

#include <gtest/gtest.h>

#include "core/core_game_controller.hpp"
#include "engine/scene/world.hpp"
#include "items/check_point_manager.hpp"
#include "levels/level_object_base.hpp"
#include "progression/coin_hud.hpp"
#include "tests/core/hub_fixture.hpp"

namespace vindle::test {
namespace {

// A bare level object with empty ball callbacks. The tests hand it to the manager themselves, so
// its height is the only thing that sets one post apart from another.
class Post : public LevelObjectBase {
public:
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}
};

class CheckPointManagerTest : public HubTest {
protected:
    CheckPointManagerTest() {
        eng::CreateObject("Hub").AddComponent<CoreGameController>();
        manager = &eng::CreateObject("CheckPointManager").AddComponent<CheckPointManager>();
        coins = &eng::CreateObject("CoinHUD").AddComponent<CoinHUD>();
        Engine().RunFrames(1);
    }

    Post& At(float y) {
        auto& post = eng::CreateObject("CheckPoint").AddComponent<Post>();
        post.GetTransform().SetPosition({0, y, 0});
        return post;
    }

    CheckPointManager* manager = nullptr;
    CoinHUD* coins = nullptr;
};

TEST_F(CheckPointManagerTest, TheHighestReachedIsKeptAndEveryOneReachedBanksTheCoins) {
    // Nothing has been reached yet, so the query and the pointer must both say so before the table
    // starts.
    EXPECT_FALSE(manager->CheckPointExists());
    EXPECT_EQ(manager->GetCurrentCheckPoint(), nullptr);

    struct Reach {
        float y;
        int coinsSoFar;
        float respawnY;
    };
    // Equal height replaces; lower does not, yet still banks the coins taken since.
    for (const Reach r : {Reach{10, 2, 10}, Reach{20, 4, 20}, Reach{15, 5, 20}, Reach{20, 6, 20}}) {
        SCOPED_TRACE(r.y);
        // No coin exists here, so the running total is written by hand. The third row is the
        // telling one: a post at 15 leaves the respawn height at 20, while the stored coins still
        // go from 4 to 5.
        coins->levelCoins = r.coinsSoFar;
        manager->SetCurrentCheckPoint(At(r.y));
        EXPECT_EQ(coins->storedCoins, r.coinsSoFar);
        // This has to stop the test on failure, because the next line dereferences the current
        // checkpoint.
        ASSERT_TRUE(manager->CheckPointExists());
        EXPECT_FLOAT_EQ(manager->GetCurrentCheckPoint()->Position().y, r.respawnY);
    }
}

TEST_F(CheckPointManagerTest, ALevelStartForgetsTheCheckPointButADeathDoesNot) {
    manager->SetCurrentCheckPoint(At(10));
    // The failure comes before the restart, since the restart leaves no checkpoint for a death to
    // keep.
    CoreGameController::FireEvent(CoreGameController::OnLevelFailed);
    EXPECT_TRUE(manager->CheckPointExists());
    CoreGameController::FireEvent(CoreGameController::OnLevelRestart);
    EXPECT_FALSE(manager->CheckPointExists());
}

TEST_F(CheckPointManagerTest, ADestroyedCheckPointIsNoRespawnPoint) {
    Post& post = At(10);
    manager->SetCurrentCheckPoint(post);
    // The manager was given the post by reference, so once the object is destroyed it has to
    // answer null and not a stale pointer.
    eng::Destroy(post.GetSceneObject());
    EXPECT_FALSE(manager->CheckPointExists());
    EXPECT_EQ(manager->GetCurrentCheckPoint(), nullptr);
    // A later, lower one then becomes current.
    manager->SetCurrentCheckPoint(At(5));
    // Height 5 is below the destroyed post's 10, so it wins only if the old height no longer
    // counts.
    EXPECT_FLOAT_EQ(manager->GetCurrentCheckPoint()->Position().y, 5);
}

}  // namespace
}  // namespace vindle::test
