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
    EndlessClimbTest() {
        // Wide open chunks: a small trap at each edge, so the climb in the middle is safe.
        std::filesystem::remove_all(Folder() / "res" / "Chunks");
        std::filesystem::create_directories(Folder() / "res" / "Chunks");
        std::string manifest = R"({"ChunkDifficultyTable":{)";
        for (int i = 1; i <= 6; ++i) {
            const std::string name = "Chunk_Open_" + std::to_string(i);
            const std::string side = i % 2 ? "-4.6" : "4.6";
            Put("Chunks/" + name, R"({"Name":")" + name +
                                      R"(","IsChunk":true,"Difficulty":"Beginner",
                  "LevelObjects":[
                   {"Name":"TrapHoleSmall","Category":"Holes","TransformData":{"Position":")" +
                                      side + R"(,-3,0"}},
                   {"Name":"TrapHoleSmall","Category":"Holes","TransformData":{"Position":")" +
                                      side + R"(,)" + std::to_string(i) + R"(,0"}}]})");
            manifest += std::string(i == 1 ? "" : ",") + "\"" + name + "\":\"Beginner\"";
        }
        Put("Chunks/ChunkManifest", manifest + "}}");
        Put("Data/ChunkWeightData", R"({"ChunkOffset": 9, "TotalProgressBeforeGeneration": 2,
            "ChunkGenerationCapacity": 4,
            "DifficultyRanges": [{"MinProgress": 0, "MaxProgress": 100000,
                                  "Weight": {"BeginnerWeight": 1}}]})");
    }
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
