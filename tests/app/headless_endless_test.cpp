// The day's endless run in the real Game scene, headless: a steered ball climbs a tower of easy
// chunks far past the first batches while passed chunks go back to the pool.

#include <filesystem>
#include <string>

#include "app/headless_runner.hpp"
#include "core/core_game_controller.hpp"
#include "levels/chunk_manager.hpp"
#include "levels/level_object_base.hpp"
#include "tests/app/endless_steering.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

class EndlessClimbTest : public HeadlessAssetsCopyTest {
protected:
    EndlessClimbTest() { WriteOpenTower(Folder() / "res"); }
};

TEST_F(EndlessClimbTest, ASteeredBallClimbsPastFiftyChunksAndPassedChunksGoBackToThePool) {
    app::HeadlessSettings settings;
    settings.endless = true;
    settings.timeServer.host = "127.0.0.1";
    settings.timeServer.port = 9;  // refused at once: the device clock gives the day
    settings.maxFrames = 60000;
    app::HeadlessRun run(settings);

    MiddleSteering steering(run.Touches());

    struct Sample {
        std::size_t chunksKept = 0;
        int activeObjects = 0;
    };
    auto sample = [] {
        const ChunkManager* chunks = ChunkManager::Instance();
        std::vector<LevelObjectBase*> active;
        eng::FindObjectsOfType(active);
        return Sample{chunks->levels.size(), static_cast<int>(active.size())};
    };
    std::optional<Sample> at50;
    int crossed = 0;
    while (run.Frame() < settings.maxFrames && !run.Completed()) {
        run.Step();
        crossed = ChunkManager::Instance()->totalChunksCrossed;
        if (crossed >= 50 && !at50)
            at50 = sample();
        if (crossed >= 120)
            break;
        ASSERT_TRUE(steering.Steer(run.Frame()));
    }
    ASSERT_GE(crossed, 120) << run.Report().dump();
    ASSERT_TRUE(at50);
    const Sample end = sample();
    // The tower holds only the chunks about the camera, however far the climb went (the heap
    // over a long run is measured in bench/endless_run_bench.cpp).
    EXPECT_LE(end.chunksKept, at50->chunksKept);
    EXPECT_LE(end.activeObjects, at50->activeObjects);
}

}  // namespace
}  // namespace vindle::test
