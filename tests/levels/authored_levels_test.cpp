// The levels, chunks and pool capacities shipped in assets/: every file the game will ask for
// reads, builds from the pool under the hole templates' names, and can be won (or, for a chunk,
// crossed) by a ball that rides the board up and steers around the trap holes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/item_catalogue.hpp"
#include "core/vindle_consts.hpp"
#include "core/vindle_utils.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/resources.hpp"
#include "engine/scene/templates.hpp"
#include "levels/chunk_weight_data.hpp"
#include "levels/level_loader.hpp"
#include "tests/levels/level_build_fixture.hpp"

namespace {

using vindle::ChunkDifficulty;
using vindle::LevelData;
using vindle::LevelLoader;
using vindle::LevelObjectData;

// The hole templates the levels are written for, with the distance from a trap's centre within
// which the ball must never pass: the largest fall radius a template may have plus a margin for
// the ball's wobble on the board.
const std::map<std::string, float> kTrapClearance = {
    {"TrapHoleSmall", 1.0f},
    {"TrapHoleMedium", 1.4f},
    {"TrapHoleLarge", 1.8f},
    {"TrapHoleVeryLarge", 2.2f},
};
constexpr std::string_view kTarget = "TargetHole";
// A target hole under a lock; its hole is where its first end stands.
constexpr std::string_view kLockedTarget = "LockedTarget";

/// Where the ball must go to win at `object` (a locked target's lock), or the object's place.
eng::Vec3 GoalOf(const LevelObjectData& object) {
    eng::Vec3 at = object.transformData->position;
    if (object.name == kLockedTarget)
        at += vindle::VindleUtils::GetValue("FirstObject", &object.parameters, eng::Vec3::Zero());
    return at;
}

// Where the ball's centre can be across the board (its ends are 5.55 from its centre).
constexpr float kBallReach = 4.8f;
constexpr float kBallStartY = -8;
// How far sideways the ball can roll per unit the board climbs.
constexpr float kSteer = 1;
constexpr float kRow = 0.05f;
constexpr float kColumn = 0.05f;

struct Trap {
    float x, y, clearance;
};

std::vector<Trap> TrapsOf(const std::vector<LevelObjectData>& objects) {
    std::vector<Trap> traps;
    for (const LevelObjectData& object : objects) {
        if (auto it = kTrapClearance.find(object.name); it != kTrapClearance.end())
            traps.push_back(
                {object.transformData->position.x, object.transformData->position.y, it->second});
    }
    return traps;
}

bool Safe(const std::vector<Trap>& traps, float x, float y) {
    return std::none_of(traps.begin(), traps.end(), [&](const Trap& t) {
        return (x - t.x) * (x - t.x) + (y - t.y) * (y - t.y) < t.clearance * t.clearance;
    });
}

/// The columns the ball can reach at `toY`, climbing row by row from `start` at `fromY`,
/// rolling at most kSteer sideways per unit of climb and never near a trap.
std::vector<bool> Reachable(const std::vector<Trap>& traps, const std::vector<bool>& start,
                            float fromY, float toY) {
    const int columns = static_cast<int>(start.size());
    const int steer = static_cast<int>(std::lround(kSteer * kRow / kColumn));
    auto xOf = [&](int i) { return -kBallReach + i * kColumn; };
    std::vector<bool> row = start;
    for (float y = fromY; y < toY;) {
        y = std::min(y + kRow, toY);
        std::vector<bool> next(columns, false);
        for (int i = 0; i < columns; ++i) {
            if (!row[i])
                continue;
            for (int j = std::max(0, i - steer); j <= std::min(columns - 1, i + steer); ++j)
                next[j] = next[j] || Safe(traps, xOf(j), y);
        }
        row = std::move(next);
    }
    return row;
}

/// For each column at `fromY`: whether the ball can climb from there to `toY` (backwards from
/// the top, so one pass serves every start).
std::vector<bool> Leavable(const std::vector<Trap>& traps, int columns, float fromY, float toY) {
    const int steer = static_cast<int>(std::lround(kSteer * kRow / kColumn));
    auto xOf = [&](int i) { return -kBallReach + i * kColumn; };
    const int rows = static_cast<int>(std::lround((toY - fromY) / kRow));
    std::vector<bool> row(columns);
    for (int i = 0; i < columns; ++i)
        row[i] = Safe(traps, xOf(i), toY);
    for (int r = rows - 1; r >= 0; --r) {
        const float y = fromY + r * kRow;
        std::vector<bool> below(columns, false);
        for (int i = 0; i < columns; ++i) {
            if (!Safe(traps, xOf(i), y))
                continue;
            for (int j = std::max(0, i - steer); j <= std::min(columns - 1, i + steer); ++j)
                below[i] = below[i] || row[j];
        }
        row = std::move(below);
    }
    return row;
}

int Columns() {
    return static_cast<int>(std::lround(2 * kBallReach / kColumn)) + 1;
}

class AuthoredLevelsTest : public vindle::test::HubTest {
protected:
    AuthoredLevelsTest() {
        eng::Paths::SetResourceRoot("");  // the game's own assets
        auto hole = [](bool target) {
            return [target](eng::SceneObject& root, const eng::Json&) {
                root.AddComponent<vindle::test::TestHole>().target = target;
            };
        };
        eng::Templates::Register("Holes/" + std::string(kTarget), hole(true));
        for (const auto& [name, clearance] : kTrapClearance)
            eng::Templates::Register("Holes/" + name, hole(false));
        LevelLoader::SetPoolCapacities(vindle::LoadObjectPoolCapacities());
        LevelLoader::InitialisePool();
    }

    static std::vector<std::string> Pack(int pack) {
        const std::string name = std::string(vindle::VindleConsts::LEVEL_FOLDER_NAME) + "/" +
                                 std::string(vindle::VindleConsts::LEVEL_ORDER_FILENAME) + "_" +
                                 std::to_string(pack);
        const std::optional<std::string> text = eng::Resources::LoadText(name);
        if (!text) {
            ADD_FAILURE() << name << " is missing";
            return {};
        }
        return vindle::ReadLevelListData(*text, name).levelOrder;
    }
};

TEST_F(AuthoredLevelsTest, EveryPackLevelReadsWithOneTargetAtItsTop) {
    // Built with the items' own templates, and checked object by object, in the items' tests
    // (tests/items/authored_levels_test.cpp); here the files as the level flow reads them.
    std::set<std::string> seen;
    for (int pack = 0; pack < vindle::VindleConsts::LEVEL_PACK_COUNT; ++pack) {
        const std::vector<std::string> order = Pack(pack);
        EXPECT_GE(order.size(), pack == 0 ? 16u : 12u) << "pack " << pack;
        for (const std::string& name : order) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(seen.insert(name).second) << "listed twice";  // progress is kept by name
            EXPECT_FALSE(name.starts_with("Chunk"));
            const LevelData data = LevelLoader::GetLevelData(name);
            EXPECT_EQ(data.name, name);
            EXPECT_FALSE(data.isChunk);

            int targets = 0;
            float top = -1e9f;
            for (const LevelObjectData& object : data.levelObjects) {
                EXPECT_EQ(object.category, LevelLoader::GetCategoryForObject(object.name));
                ASSERT_TRUE(object.transformData);
                // Bars and beams may be fixed to the stage's edges; the rest is within reach.
                const bool edged = object.name == "Barrier" || object.name == "Laser";
                EXPECT_LE(std::abs(object.transformData->position.x), edged ? 5.55f : kBallReach)
                    << object.name;
                if (object.name == kTarget || object.name == kLockedTarget)
                    ++targets;
                top = std::max(top, GoalOf(object).y);
            }
            EXPECT_EQ(targets, 1);
            // Nothing stands above the goal: the camera stops at it.
            const auto goal = std::find_if(data.levelObjects.begin(), data.levelObjects.end(),
                                           [](const LevelObjectData& o) {
                                               return o.name == kTarget || o.name == kLockedTarget;
                                           });
            ASSERT_NE(goal, data.levelObjects.end());
            EXPECT_GE(GoalOf(*goal).y + 0.5f, top);
        }
    }
    const LevelData first = LevelLoader::GetLevelData(Pack(0).front());
    EXPECT_TRUE(first.isTutorial);
    EXPECT_EQ(first.tutorialType, vindle::TutorialType::Movement);
}

TEST_F(AuthoredLevelsTest, EveryLevelCanBeWonByRidingTheBoardAroundTheTraps) {
    for (int pack = 0; pack < vindle::VindleConsts::LEVEL_PACK_COUNT; ++pack) {
        for (const std::string& name : Pack(pack)) {
            SCOPED_TRACE(name);
            const LevelData data = LevelLoader::GetLevelData(name);
            const std::vector<Trap> traps = TrapsOf(data.levelObjects);
            const auto target = std::find_if(
                data.levelObjects.begin(), data.levelObjects.end(), [](const LevelObjectData& o) {
                    return o.name == kTarget || o.name == kLockedTarget;
                });
            ASSERT_NE(target, data.levelObjects.end());
            const eng::Vec3 goal = GoalOf(*target);
            EXPECT_TRUE(Safe(traps, goal.x, goal.y)) << "the target lies at a trap";

            std::vector<bool> start(Columns(), false);
            start[Columns() / 2] = true;  // the ball starts on the board's centre
            ASSERT_TRUE(Safe(traps, 0, kBallStartY));
            const std::vector<bool> end = Reachable(traps, start, kBallStartY, goal.y);
            const int goalColumn = static_cast<int>(std::lround((goal.x + kBallReach) / kColumn));
            EXPECT_TRUE(end[goalColumn]) << "no way to the target at " << goal.x << "," << goal.y;
        }
    }
}

TEST_F(AuthoredLevelsTest, TheManifestListsCrossableChunksOfEveryDifficulty) {
    const std::string manifestName = std::string(vindle::VindleConsts::CHUNKS_FOLDER_NAME) + "/" +
                                     std::string(vindle::VindleConsts::CHUNK_MANIFEST_FILENAME);
    const std::optional<std::string> text = eng::Resources::LoadText(manifestName);
    ASSERT_TRUE(text);
    const vindle::ChunkManifestData manifest = vindle::ReadChunkManifestData(*text, manifestName);

    std::map<ChunkDifficulty, int> perDifficulty;
    for (const vindle::ChunkManifestEntry& entry : manifest.chunkDifficultyTable) {
        SCOPED_TRACE(entry.name);
        ++perDifficulty[entry.difficulty];
        const auto chunk = LevelLoader::LoadLevel(entry.name, true, {.spawnAsChunk = true});
        const vindle::IReadOnlyLevelData& data = *chunk->Data();
        EXPECT_TRUE(data.IsChunk());
        EXPECT_EQ(data.Difficulty(), entry.difficulty);
        ASSERT_NE(chunk->HighestLevelObject(), nullptr);

        float bottom = 1e9f;
        for (const LevelObjectData& object : data.LevelObjects()) {
            EXPECT_TRUE(kTrapClearance.contains(object.name)) << object.name;
            EXPECT_LE(std::abs(object.transformData->position.x), kBallReach) << object.name;
            bottom = std::min(bottom, object.transformData->position.y);
        }
        // Cut chunks start 3 below their base; the gap below them is the run's to give.
        EXPECT_GE(bottom, -3);
        const std::vector<Trap> traps = TrapsOf(data.LevelObjects());
        const std::vector<bool> anywhere(Columns(), true);
        const std::vector<bool> exit =
            Reachable(traps, anywhere, bottom - 3, chunk->MaxYPosition() + 3);
        EXPECT_NE(std::find(exit.begin(), exit.end(), true), exit.end()) << "no way through";
        // Entered from anywhere across the board, three below its lowest object, the ball can
        // still climb past its apex: then any order of chunks can be climbed.
        const std::vector<bool> entries =
            Leavable(traps, Columns(), bottom - 3, chunk->MaxYPosition() + 3);
        for (int i = 0; i < Columns(); ++i)
            EXPECT_TRUE(entries[i]) << "blocked when entered at x = " << -kBallReach + i * kColumn;
        chunk->ClearLevel();
    }
    // The gap between chunks keeps those windows apart: the next chunk's lowest object stands
    // at least 3 below its base, so its window opens ChunkOffset - 6 above the last apex.
    EXPECT_GE(vindle::LoadChunkWeightData().ChunkOffset, 9);
    EXPECT_GE(manifest.chunkDifficultyTable.size(), 24u);
    // Any weighting of the difficulties finds chunks to draw.
    for (ChunkDifficulty difficulty : {ChunkDifficulty::Beginner, ChunkDifficulty::Easy,
                                       ChunkDifficulty::Medium, ChunkDifficulty::Hard})
        EXPECT_GE(perDifficulty[difficulty], 6) << eng::EnumToString(difficulty);
}

TEST_F(AuthoredLevelsTest, EveryStoredObjectIsACatalogueKindInItsFolder) {
    std::vector<std::string> files;
    for (int pack = 0; pack < vindle::VindleConsts::LEVEL_PACK_COUNT; ++pack)
        for (const std::string& name : Pack(pack))
            files.push_back(name);
    const std::string manifestName = std::string(vindle::VindleConsts::CHUNKS_FOLDER_NAME) + "/" +
                                     std::string(vindle::VindleConsts::CHUNK_MANIFEST_FILENAME);
    const std::optional<std::string> manifest = eng::Resources::LoadText(manifestName);
    ASSERT_TRUE(manifest);
    for (const auto& entry :
         vindle::ReadChunkManifestData(*manifest, manifestName).chunkDifficultyTable)
        files.push_back(entry.name);
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string resource = LevelLoader::LevelResourcePath(file);
        const std::optional<std::string> text = eng::Resources::LoadText(resource);
        ASSERT_TRUE(text);
        for (const LevelObjectData& object : vindle::ReadLevelData(*text, resource).levelObjects) {
            const vindle::ItemKind* kind = vindle::ItemCatalogue::Find(object.name);
            ASSERT_NE(kind, nullptr) << object.name << " is no kind of the item catalogue";
            EXPECT_EQ(object.category, vindle::CategoryFolder(kind->category)) << object.name;
        }
    }
}

TEST_F(AuthoredLevelsTest, PoolCapacitiesNameTheHoleTemplates) {
    const std::vector<vindle::ObjectPoolCapacity> capacities = vindle::LoadObjectPoolCapacities();
    EXPECT_FALSE(capacities.empty());
    for (const vindle::ObjectPoolCapacity& entry : capacities)
        EXPECT_TRUE(entry.prefabName == kTarget || kTrapClearance.contains(entry.prefabName))
            << entry.prefabName;
}

}  // namespace
