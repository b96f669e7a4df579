// The endless run's tower: the tuning, the manifest's draw without repeats, the seeded batches,
// the crossing check that clears passed chunks and starts the next batch, and the checks that
// refuse a run that could not be built.

#include "levels/chunk_manager.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/core/log.hpp"
#include "levels/chunk_manifest.hpp"
#include "levels/chunk_weight_data.hpp"
#include "levels/level_manager.hpp"
#include "play/camera_controller.hpp"
#include "tests/levels/level_build_fixture.hpp"

namespace vindle::test {
namespace {

// The gap of 2 is fixed here because the stacking test counts on it: with chunks 4 tall, each base
// stands 6 above the last one.
ChunkWeightData Weights(std::vector<ChunkDifficultyRange> ranges, int threshold = 3,
                        int capacity = 4) {
    ChunkWeightData data;
    data.ChunkOffset = 2;
    data.TotalProgressBeforeGeneration = threshold;
    data.ChunkGenerationCapacity = capacity;
    data.DifficultyRanges = std::move(ranges);
    return data;
}

// Both ends belong to the range, so Range(10, 10, ...) matches progress 10 alone.
ChunkDifficultyRange Range(int min, int max, ChunkDifficultyWeight weight) {
    return {min, max, weight};
}

// Builds a small endless run on disk and in the scene. The constructor writes the chunk files and
// the manifest first, then creates the components, and last marks the game as an Endless run with
// its level loaded. Tests then choose a tuning, start a run with a seed, and drive crossings by
// moving lowest_ and running frames.
class ChunkManagerTest : public LevelBuildTest {
protected:
    ChunkManagerTest() {
        // The manifest is kept between calls to GetManifest, so one read by an earlier test must
        // be dropped before this test's file is written.
        ChunkManifest::ResetManifest();
        // Six chunks of each difficulty the tests use, each 4 tall with its apex at its top.
        std::string manifest = R"({"ChunkDifficultyTable":{)";
        // Beginner is written before Easy, so table entries 0 to 5 are Beginner and 6 to 11 are
        // Easy. Tests below index the table by these places.
        for (const char* difficulty : {"Beginner", "Easy"}) {
            for (int i = 1; i <= 6; ++i) {
                const std::string name =
                    std::string("Chunk_") + difficulty + "_" + std::to_string(i);
                // Two objects per chunk, which the instance counts below rely on. The one at 4 is
                // the apex; the one at -3 hangs below the base and does not raise the next chunk.
                LevelData chunk =
                    MakeLevel(name, {Place("TrapHole", -2, -3), Place("TrapHole", 2, 4)});
                chunk.isChunk = true;
                chunk.difficulty = *eng::EnumFromString<ChunkDifficulty>(difficulty);
                WriteLevel(chunk);
                // The text ends in an opening brace only before the first entry, so that entry
                // gets no comma and each later one does.
                manifest +=
                    (manifest.back() == '{' ? "\"" : ",\"") + name + "\":\"" + difficulty + "\"";
            }
        }
        WriteResource("Chunks/ChunkManifest", manifest + "}}");

        flow_ = &eng::CreateObject("LevelManager").AddComponent<LevelManager>();
        chunks_ = &eng::CreateObject("ChunkManager").AddComponent<ChunkManager>();
        camera_ = &eng::CreateObject("Camera").AddComponent<CameraController>();
        lowest_ = &eng::CreateObject("Lowest").GetTransform();
        // Far below the tower, so no chunk counts as passed until a test calls PassChunk.
        lowest_->SetPosition({0, -100, 0});
        camera_->LowestTransform = lowest_;
        Engine().RunFrames(1);
        // Crossings are counted only in Endless mode; a test below switches to Arcade to show the
        // count stops.
        CoreGameController::SetGameMode(GameMode::Endless, true);
        flow_->SetLevelLoaded(true);
    }
    // Keeps this test's table from reaching the next test through the shared manifest.
    ~ChunkManagerTest() override { ChunkManifest::ResetManifest(); }

    /// The chunks standing, as (name, base height).
    std::vector<std::pair<std::string, float>> Tower() const {
        // Names and heights are copied out, so a tower taken before a restart can still be
        // compared with the one built after it.
        std::vector<std::pair<std::string, float>> tower;
        for (const auto& level : chunks_->levels)
            tower.emplace_back(level->Data()->Name(), level->Offset().y);
        return tower;
    }

    /// Moves the camera's lower edge just above the apex of the n-th chunk standing.
    void PassChunk(std::size_t n) {
        // Index 0 is the lowest chunk still recorded. Apexes stand 6 apart in these towers, so 0.1
        // above the n-th passes it and those under it, but not the next: for n = 1 in a fresh
        // tower the edge goes to 10.1, and the third apex is at 16.
        lowest_->SetPosition(
            {0, chunks_->highestLevelTransforms.at(n)->apexObjectPosition.y + 0.1f, 0});
    }

    LevelManager* flow_ = nullptr;
    ChunkManager* chunks_ = nullptr;
    CameraController* camera_ = nullptr;
    eng::Transform* lowest_ = nullptr;
    eng::LogCapture log;
};

// The weights run Beginner, Easy, Medium, Hard.
const ChunkDifficultyWeight kEasyOnly{0, 1, 0, 0};

TEST_F(ChunkManagerTest, TheManifestHandsOutEveryChunkOfADifficultyBeforeRepeatingOne) {
    ChunkManifest& manifest = ChunkManifest::GetManifest();
    // File order, not name order.
    ASSERT_EQ(manifest.ChunkDifficultyTable.chunkDifficultyTable.size(), 12u);
    EXPECT_EQ(manifest.ChunkDifficultyTable.chunkDifficultyTable[6].name, "Chunk_Easy_1");
    eng::Rng random(7);
    std::set<std::string> first;
    // The set swallows duplicates, so six names after six draws means none came twice.
    for (int i = 0; i < 6; ++i)
        first.insert(manifest.GetChunkOfDifficulty(ChunkDifficulty::Easy, random));
    EXPECT_EQ(first.size(), 6u);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "out of chunks"), 0);
    std::set<std::string> refill;
    // The seventh draw finds the Easy chunks used up and refills them, which logs once. Four draws
    // stay within the refill, so they must differ among themselves too.
    for (int i = 0; i < 4; ++i)
        refill.insert(manifest.GetChunkOfDifficulty(ChunkDifficulty::Easy, random));
    EXPECT_EQ(refill.size(), 4u);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "out of chunks"), 1);
    // A difficulty with no chunks gives an empty name instead of an error.
    EXPECT_EQ(manifest.GetChunkOfDifficulty(ChunkDifficulty::Hard, random), "");
}

TEST_F(ChunkManagerTest, TheEditorsRegistrationRewritesTheManifestInItsOrder) {
    ASSERT_TRUE(ChunkManifest::UpdateManifest(0, "Chunk_Easy_2", ChunkDifficulty::Hard));
    ASSERT_TRUE(ChunkManifest::UpdateManifest(0, "Chunk_New", ChunkDifficulty::Medium));
    // Forces a fresh read, so the checks below see what was written to the file and not the table
    // in memory.
    ChunkManifest::ResetManifest();
    const auto& table = ChunkManifest::GetManifest().ChunkDifficultyTable.chunkDifficultyTable;
    ASSERT_EQ(table.size(), 13u);
    // A known name keeps its place and only changes difficulty; an unknown one goes to the end,
    // making 12 into 13.
    EXPECT_EQ(table[7].name, "Chunk_Easy_2");
    EXPECT_EQ(table[7].difficulty, ChunkDifficulty::Hard);
    EXPECT_EQ(table.back().name, "Chunk_New");
    EXPECT_EQ(ChunkManifest::GetManifest().CountOf(ChunkDifficulty::Easy), 5);
}

TEST_F(ChunkManagerTest, AMissingManifestIsAnEmptyOneAndIsNotWritten) {
    std::filesystem::remove(root_ / "Chunks/ChunkManifest.json");
    ChunkManifest::ResetManifest();
    EXPECT_TRUE(ChunkManifest::GetManifest().ChunkDifficultyTable.chunkDifficultyTable.empty());
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "chunk manifest"), 1);
    EXPECT_FALSE(std::filesystem::exists(root_ / "Chunks/ChunkManifest.json"));
    // With an empty table the Easy weight has nothing to draw from, so the tuning itself is
    // refused.
    EXPECT_THROW(chunks_->SetChunkWeightData(Weights({Range(0, 10, kEasyOnly)})),
                 std::runtime_error);
}

TEST_F(ChunkManagerTest, TheDifficultyIsDrawnOnlyAmongWeightedOnesOfTheFirstMatchingRange) {
    const ChunkWeightData data = Weights({
        Range(0, 4, {0, 1, 0, 0}),
        Range(3, 9, {0, 0, 0, 1}),  // 3 and 4 are the first range's
        Range(10, 10, {1, 0, 0, 3}),
        Range(11, 11, {0, 0, 0, 0}),
    });
    eng::Rng random(1);
    for (int draw = 0; draw < 200; ++draw) {
        // Progress 4 lies in both of the first two ranges and the earlier one wins; 5 lies only in
        // the second.
        EXPECT_EQ(data.GetDifficultyForProgress(4, random), ChunkDifficulty::Easy);
        EXPECT_EQ(data.GetDifficultyForProgress(5, random), ChunkDifficulty::Hard);
        const ChunkDifficulty mixed = data.GetDifficultyForProgress(10, random);
        EXPECT_TRUE(mixed == ChunkDifficulty::Beginner || mixed == ChunkDifficulty::Hard);
        // Beginner is the fallback both when a range's weights are all zero, as at 11, and when no
        // range matches, as at 12 and -1.
        EXPECT_EQ(data.GetDifficultyForProgress(11, random), ChunkDifficulty::Beginner);
        EXPECT_EQ(data.GetDifficultyForProgress(12, random), ChunkDifficulty::Beginner);
        EXPECT_EQ(data.GetDifficultyForProgress(-1, random), ChunkDifficulty::Beginner);
    }
}

TEST_F(ChunkManagerTest, OneSeedBuildsOneTowerAndAnotherSeedAnother) {
    chunks_->SetChunkWeightData(Weights({Range(0, 100, {1, 1, 0, 0})}, 3, 8));
    chunks_->StartEndlessMode(20000);
    const auto tower = Tower();
    ASSERT_EQ(tower.size(), 8u);
    // Stacked: the first from 0 without the gap, each next on the last one's apex plus the gap.
    EXPECT_EQ(tower[0].second, 0);
    for (std::size_t i = 1; i < tower.size(); ++i)
        EXPECT_FLOAT_EQ(tower[i].second, tower[i - 1].second + 4 + 2);
    // The eighth base is at 7 * 6 = 42, so the highest point is 46.
    EXPECT_FLOAT_EQ(flow_->MaxPosition(), tower.back().second + 4);

    // A restart replaces the standing tower. For the two to be equal, the draw without repeats
    // must start afresh as well as the generator: otherwise the chunks already handed out would be
    // missing from the second run.
    chunks_->StartEndlessMode(20000);
    EXPECT_EQ(Tower(), tower);
    // Pinned, so that a change of generator or draw shows: every device builds this tower.
    const std::vector<std::string> expected = {
        "Chunk_Beginner_1", "Chunk_Easy_1", "Chunk_Beginner_6", "Chunk_Beginner_4",
        "Chunk_Beginner_3", "Chunk_Easy_3", "Chunk_Beginner_5", "Chunk_Easy_4",
    };
    std::vector<std::string> names;
    for (const auto& [name, base] : tower)
        names.push_back(name);
    EXPECT_EQ(names, expected);

    chunks_->StartEndlessMode(20001);
    EXPECT_NE(Tower(), tower);
}

TEST_F(ChunkManagerTest, EveryThirdChunkPassedBuildsTwoMoreAndPassedChunksAreCleared) {
    chunks_->SetChunkWeightData(Weights({Range(0, 1000, kEasyOnly)}, 3, 6));
    chunks_->StartEndlessMode(5);
    ASSERT_EQ(chunks_->levels.size(), 6u);
    // Taken with all six chunks standing; each chunk cleared later takes two instances off it.
    const int active = ActiveInstances();

    // Counts the chunks ever built, so the number standing is always this less the number passed.
    std::size_t built = 6;
    auto passNext = [&] {
        // Passed chunks are dropped from the front, so the next one to pass is always at index 0.
        PassChunk(0);
        Engine().RunFrames(2);
    };
    passNext();
    passNext();
    EXPECT_EQ(chunks_->totalChunksCrossed, 2);
    EXPECT_EQ(chunks_->levels.size(), built - 2);  // passed chunks are cleared and dropped
    EXPECT_EQ(ActiveInstances(), active - 2 * 2);
    passNext();  // the third
    built += 2;
    EXPECT_EQ(chunks_->chunksCrossed, 0);
    EXPECT_EQ(chunks_->levels.size(), built - 3);
    passNext();  // the fourth starts nothing
    EXPECT_EQ(chunks_->levels.size(), built - 4);
    passNext();
    passNext();  // the sixth
    built += 2;
    EXPECT_EQ(chunks_->totalChunksCrossed, 6);
    EXPECT_EQ(chunks_->levels.size(), built - 6);
    EXPECT_FLOAT_EQ(flow_->MaxPosition(), chunks_->CurrentHighestLevel()->MaxYPosition());

    // Two passed in one frame, from two short of the count to one past it: still a batch.
    passNext();
    // The next step depends on this start: two more crossings take the count from 1 to the
    // threshold of 3 within one check.
    ASSERT_EQ(chunks_->chunksCrossed, 1);
    PassChunk(1);
    Engine().RunFrames(2);
    built += 2;
    EXPECT_EQ(chunks_->totalChunksCrossed, 9);
    EXPECT_EQ(chunks_->chunksCrossed, 0);
    // Twelve built and nine passed leave three standing.
    EXPECT_EQ(chunks_->levels.size(), built - 9);
}

TEST_F(ChunkManagerTest, NothingIsCountedOutsideARun) {
    // With a threshold of 1 a single counted crossing would start a batch, so an unchanged number
    // of levels is a second sign that nothing was counted.
    chunks_->SetChunkWeightData(Weights({Range(0, 1000, kEasyOnly)}, 1, 4));
    chunks_->StartEndlessMode(5);
    chunks_->ClearChunks();
    EXPECT_EQ(ActiveInstances(), 0);
    // Clearing returns the instances but keeps the chunk records, so there is still an apex to
    // move past.
    PassChunk(2);
    Engine().RunFrames(2);
    EXPECT_EQ(chunks_->totalChunksCrossed, 0);
    EXPECT_EQ(chunks_->levels.size(), 4u);

    // The edge is still at 16.1 from above, already over three apexes of the new tower. No frame
    // may run before the mode changes, or those would be counted.
    chunks_->StartEndlessMode(5);
    CoreGameController::SetGameMode(GameMode::Arcade, true);
    PassChunk(2);
    Engine().RunFrames(2);
    EXPECT_EQ(chunks_->totalChunksCrossed, 0);
}

TEST_F(ChunkManagerTest, ARunThatCouldNotBeBuiltIsRefusedBeforeItStarts) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        ChunkDifficultyWeight weight;
        const char* error;
    };
    const Case cases[] = {
        {"weight without chunks", [] {}, {1, 0, 0, 1}, "Hard has weight but no chunk"},
        {"missing file", [this] { std::filesystem::remove(root_ / "Chunks/Chunk_Easy_3.json"); },
         kEasyOnly, "'Chunk_Easy_3' has no file"},
        {"not a chunk",
         [this] {
             LevelData level = MakeLevel("Chunk_Easy_2", {Place("TrapHole", 0, 1)});
             WriteLevel(level);
         },
         kEasyOnly, "'Chunk_Easy_2' is not marked as a chunk"},
        {"no apex",
         [this] {
             // The only object is at -1, under the base. The chunk mark is set so that the missing
             // apex is this file's only fault.
             LevelData level = MakeLevel("Chunk_Easy_4", {Place("TrapHole", 0, -1)});
             level.isChunk = true;
             WriteLevel(level);
         },
         kEasyOnly, "'Chunk_Easy_4' has no object at or above its base"},
    };
    // The cases share one set of files and their damage adds up: by the last one Chunk_Easy_3 is
    // gone and Chunk_Easy_2 is unmarked. The error must still name the case's own fault, so the
    // text is searched for it and not compared whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        try {
            chunks_->SetChunkWeightData(Weights({Range(0, 10, c.weight)}));
            // Reached only when nothing was thrown.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

// Needs no fixture, as the tuning is parsed straight from text. Each case gives only the member at
// fault, and the error must name it; for a bad weight that is the inner member, not the list
// holding it.
TEST(ChunkWeightData, TuningThatCannotRunIsRefusedWithTheMemberAtFault) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"TotalProgressBeforeGeneration": 0})", "TotalProgressBeforeGeneration"},
        {R"({"ChunkGenerationCapacity": -1})", "ChunkGenerationCapacity"},
        {R"({"ChunkOffset": -2})", "ChunkOffset"},
        {R"({"DifficultyRanges": [{"MinProgress": 5, "MaxProgress": 1}]})", "DifficultyRanges"},
        {R"({"DifficultyRanges": [{"Weight": {"EasyWeight": -1}}]})", "EasyWeight"},
        {R"({"DifficultyRanges": {}})", "DifficultyRanges"},
    };
    for (const auto& [text, member] : cases) {
        SCOPED_TRACE(text);
        try {
            ReadChunkWeightData(text, "tuning");
            ADD_FAILURE() << "accepted";
        } catch (const eng::JsonError& error) {
            EXPECT_NE(std::string(error.what()).find(member), std::string::npos) << error.what();
        }
    }
    const ChunkWeightData read = ReadChunkWeightData(
        R"({"ChunkOffset": 9, "TotalProgressBeforeGeneration": 2, "ChunkGenerationCapacity": 4,
            "DifficultyRanges": [{"MinProgress": 0, "MaxProgress": 3,
                                  "Weight": {"EasyWeight": 2, "HardWeight": 1}}]})",
        "tuning");
    EXPECT_EQ(read.ChunkOffset, 9);
    ASSERT_EQ(read.DifficultyRanges.size(), 1u);
    EXPECT_EQ(read.DifficultyRanges[0].Weight.HardWeight, 1);
    // Beginner and Medium are left out of the text and so carry no weight.
    EXPECT_EQ(read.WeightedDifficulties(),
              (std::vector<ChunkDifficulty>{ChunkDifficulty::Easy, ChunkDifficulty::Hard}));
}

}  // namespace
}  // namespace vindle::test
