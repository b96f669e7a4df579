// Building levels from their files: placement, target and top height, chunks and their apex,
// behaviours, failures, and clearing back into the pool.

#include "levels/level.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"
#include "levels/level_loader.hpp"
#include "levels/level_object_pool_holder.hpp"
#include "tests/levels/level_build_fixture.hpp"

namespace {

using eng::LogLevel;
using eng::Vec3;
using vindle::ChunkDifficulty;
using vindle::Level;
using vindle::LevelData;
using vindle::LevelLoader;
using vindle::LevelObjectBase;
using vindle::LevelObjectData;
using vindle::LevelType;
using vindle::PairedTarget;
using vindle::test::Behavior;
using vindle::test::CountingBehavior;
using vindle::test::LevelBuildTest;
using vindle::test::Place;
using vindle::test::Sample;
using vindle::test::Span;

// Adds the round trip the tests below share: level data is written to a file and read back by the
// real loader, so what they check has passed through the JSON format too.
class LevelBuildTestCase : public LevelBuildTest {
protected:
    std::unique_ptr<Level> Load(const LevelData& data, vindle::LevelBuildOptions options = {},
                                bool usePool = true) {
        // Written and loaded under the same name, and the name decides the folder, so a test only
        // has to name its level.
        WriteLevel(data);
        return LevelLoader::LoadLevel(data.name, usePool, options);
    }

    // The ends are stored as text in the parameters and are relative to the object: with the laser
    // at x 5, a first end at -1 stands at x 4.
    static LevelObjectData Paired(float x, float y, Vec3 first, Vec3 second) {
        LevelObjectData laser = Place("Laser", x, y);
        laser.parameters = {{"FirstObject", vindle::VindleUtils::SerializeVector(first)},
                            {"SecondObject", vindle::VindleUtils::SerializeVector(second)}};
        return laser;
    }
};

// Positions, owner and record are checked index by index, so the built list must keep the order of
// the file.
TEST_F(LevelBuildTestCase, ObjectsArePlacedInFileOrderAndTheFirstTargetSetsTheTop) {
    LevelData data = MakeLevel("Level_1", {Place("TrapHole", -2, 3), Place("TargetHole", 1, 9),
                                           Place("Coin", 0, 5), Place("TargetHole", 0, 12)});
    data.type = LevelType::SingleScreen;
    data.isTutorial = true;
    data.tutorialType = vindle::TutorialType::Hammer;
    const auto level = Load(data);

    ASSERT_EQ(level->LevelObjects().size(), 4u);
    const Vec3 expected[] = {{-2, 3, 2}, {1, 9, 2}, {0, 5, 0}, {0, 12, 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        LevelObjectBase& object = *level->LevelObjects()[i];
        EXPECT_EQ(object.GetTransform().Position(), expected[i]) << i;  // z from the template
        EXPECT_EQ(object.OwningLevel(), level.get());
        EXPECT_EQ(object.Data().name, data.levelObjects[i].name);
        EXPECT_TRUE(object.GetSceneObject().ActiveSelf());
    }
    // The target at y 9 comes before the one at y 12 in the file, so it wins and sets the top to 9
    // although the other stands higher.
    EXPECT_EQ(level->LevelTarget(), level->LevelObjects()[1].Get());
    EXPECT_EQ(level->MaxYPosition(), 9);
    // An apex is worked out only for a level spawned as a chunk.
    EXPECT_EQ(level->HighestLevelObject(), nullptr);
    EXPECT_EQ(level->ScreenType(), LevelType::SingleScreen);
    EXPECT_TRUE(level->IsTutorial());
    EXPECT_EQ(level->TutorialType(), vindle::TutorialType::Hammer);
    EXPECT_EQ(level->Data()->Name(), "Level_1");
    EXPECT_EQ(level->Root(), nullptr);  // pooled objects stay under their holders
}

// The top comes from the target alone: objects at y 7 and 8 do not raise it. An empty object list
// is a valid level and gives the same answers.
TEST_F(LevelBuildTestCase, WithoutATargetTheLevelHasNoneAndTopZero) {
    const auto level = Load(MakeLevel("Plain", {Place("TrapHole", 0, 7), Place("Coin", 1, 8)}));
    EXPECT_EQ(level->LevelTarget(), nullptr);
    EXPECT_EQ(level->MaxYPosition(), 0);
    const auto empty = Load(MakeLevel("Empty", {}));
    EXPECT_EQ(empty->LevelTarget(), nullptr);
    EXPECT_EQ(empty->MaxYPosition(), 0);
}

TEST_F(LevelBuildTestCase, AChunkLeavesOutTargetsAndMarksItsHighestObject) {
    LevelData chunk = MakeLevel("Chunk_A", {Place("TargetHole", 0, 12), Place("TrapHole", -1, 10),
                                            Place("Coin", 2, -3), Place("TrapHole", 3, 10)});
    chunk.isChunk = true;
    chunk.type = LevelType::SingleScreen;
    chunk.difficulty = ChunkDifficulty::Hard;

    // The offset is added to each y. The traps at 10 land on 50 and the coin at -3 on 37, while
    // the target, which would have reached 52, is left out.
    const auto asChunk = Load(chunk, {.spawnAsChunk = true, .offset = {0, 40, 0}});
    ASSERT_EQ(asChunk->LevelObjects().size(), 3u);
    // Index 1 is the coin, third in the file: a target that is left out leaves no gap in the list.
    EXPECT_EQ(asChunk->LevelObjects()[1]->GetTransform().Position().y, 37);
    EXPECT_EQ(asChunk->MaxYPosition(), 50);
    ASSERT_NE(asChunk->HighestLevelObject(), nullptr);
    // Two at the top: the later one in the file.
    EXPECT_EQ(asChunk->HighestLevelObject()->apexObjectPosition, Vec3(3, 50, 2));
    EXPECT_EQ(asChunk->HighestLevelObject()->OwningLevel(), asChunk.get());
    EXPECT_EQ(asChunk->LevelTarget(), nullptr);
    // Spawning as a chunk changes the type in the level's data, while ScreenType keeps what the
    // file said, so the two differ from here on.
    EXPECT_EQ(asChunk->Data()->Type(), LevelType::MultiScreen);
    EXPECT_EQ(asChunk->ScreenType(), LevelType::SingleScreen);  // copied before the build
    EXPECT_TRUE(asChunk->IsChunk());
    EXPECT_EQ(asChunk->Difficulty(), ChunkDifficulty::Hard);

    asChunk->ClearLevel();
    // The same data without spawnAsChunk is built as an ordinary level even though isChunk is set:
    // the target is back, it sets the top to 12, and there is no apex.
    const auto asLevel = Load(chunk);
    EXPECT_EQ(asLevel->LevelObjects().size(), 4u);
    EXPECT_EQ(asLevel->MaxYPosition(), 12);
    EXPECT_EQ(asLevel->HighestLevelObject(), nullptr);
}

TEST_F(LevelBuildTestCase, APairedObjectOffersItsHigherEndAndTheSecondOnATie) {
    struct Case {
        const char* name;
        Vec3 first, second;
        float apexX;
    };
    // The laser stands at (5, 2), so a first end at (-1, 3) is at (4, 5) and a second end at (1,
    // 3) is at (6, 5). The x of the apex therefore tells which end was chosen.
    const Case cases[] = {
        {"first higher", {-1, 3, 0}, {1, 2, 0}, 4},
        {"second higher", {-1, 2, 0}, {1, 3, 0}, 6},
        {"tie", {-1, 3, 0}, {1, 3, 0}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The coin at 4.5 is higher than the laser's own y of 2 but lower than its upper end at 5.
        // It would become the apex if the ends were not measured.
        LevelData chunk =
            MakeLevel("Chunk_Pair", {Place("Coin", 0, 4.5f), Paired(5, 2, c.first, c.second)});
        chunk.isChunk = true;
        const auto level = Load(chunk, {.spawnAsChunk = true});
        ASSERT_NE(level->HighestLevelObject(), nullptr);
        EXPECT_EQ(level->HighestLevelObject()->apexObjectPosition.x, c.apexX);
        EXPECT_EQ(level->MaxYPosition(), 5);
        level->ClearLevel();
    }
}

// The trap lands at -50 + 30 = -20, below the chunk's base at 30. This is logged once but does not
// fail the build, and the top falls back to the offset's y.
TEST_F(LevelBuildTestCase, AChunkWithNothingAtOrAboveItsBaseHasNoApexAndTopsAtItsBase) {
    LevelData chunk = MakeLevel("Chunk_Low", {Place("TrapHole", 0, -50)});
    chunk.isChunk = true;
    // Must exist before the load, since the message is written during the build.
    eng::LogCapture log;
    const auto level = Load(chunk, {.spawnAsChunk = true, .offset = {0, 30, 0}});
    EXPECT_EQ(level->HighestLevelObject(), nullptr);
    EXPECT_EQ(level->MaxYPosition(), 30);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Chunk 'Chunk_Low' has no object"), 1);
}

TEST_F(LevelBuildTestCase, ARecordWithoutPlacementIsBuiltUnmovedEvenWithAnOffset) {
    LevelObjectData loose = Place("Coin", 0, 0);
    // Removes the whole placement, which is not the same as a placement at zero: a record at (0,
    // 0) would be moved up by the offset to y 20.
    loose.transformData.reset();
    LevelData chunk = MakeLevel("Chunk_Loose", {loose, Place("TrapHole", 1, 2)});
    chunk.isChunk = true;
    const auto level = Load(chunk, {.spawnAsChunk = true, .offset = {0, 20, 0}});
    ASSERT_EQ(level->LevelObjects().size(), 2u);
    EXPECT_EQ(level->LevelObjects()[0]->GetTransform().Position(), Vec3(0, 0, 0));
    // The record kept on the object still has no placement; the build does not fill one in. The
    // trap beside it is moved as usual, from y 2 to 22.
    EXPECT_FALSE(level->LevelObjects()[0]->Data().transformData.has_value());
    EXPECT_EQ(level->LevelObjects()[1]->GetTransform().Position(), Vec3(1, 22, 2));
}

// A behaviour without a target goes on the object itself, one with a target on that end of a
// paired object. Wherever the component sits, the placed object keeps it in its own list of
// attached behaviours.
TEST_F(LevelBuildTestCase, BehavioursGoOnTheNamedEndAndAreConfiguredAndAttached) {
    LevelObjectData coin = Place("Coin", 0, 1);
    // "Second" on an object that is not paired goes on the object itself.
    coin.behaviors = {Behavior(std::nullopt, R"({"MovementSpeed": "2.5"})"),
                      Behavior(PairedTarget::Second)};
    LevelObjectData laser = Paired(0, 3, {-1, 0, 0}, {1, 0, 0});
    laser.behaviors = {Behavior(PairedTarget::First), Behavior(PairedTarget::Second),
                       Behavior(std::nullopt)};
    const auto level = Load(MakeLevel("Moving", {coin, laser}));

    LevelObjectBase& placedCoin = *level->LevelObjects()[0];
    std::vector<CountingBehavior*> onCoin;
    placedCoin.GetSceneObject().GetComponents(onCoin);
    ASSERT_EQ(onCoin.size(), 2u);
    // The parameter is the text "2.5" in the file and must arrive as a number.
    EXPECT_EQ(onCoin[0]->movementSpeed, 2.5f);
    // One reset per behaviour during the build; a second would mean it was set up twice.
    EXPECT_EQ(onCoin[0]->resets, 1);
    EXPECT_EQ(placedCoin.AttachedBehaviors().size(), 2u);

    auto& span = dynamic_cast<Span&>(*level->LevelObjects()[1]);
    // Exactly one on each of the three. GetComponents looks at the object alone, so the root does
    // not also count the behaviours on its two ends.
    for (eng::Transform* end : {&span.FirstObject(), &span.SecondObject(), &span.GetTransform()}) {
        std::vector<CountingBehavior*> found;
        end->GetSceneObject().GetComponents(found);
        EXPECT_EQ(found.size(), 1u) << end->Name();
    }
    // All three are listed on the span, including the two whose components sit on its ends.
    EXPECT_EQ(span.AttachedBehaviors().size(), 3u);
}

// A load that throws must give back what it had already placed, since the caller gets no level to
// clear.
TEST_F(LevelBuildTestCase, AFailedBuildLeavesNothingInTheScene) {
    LevelObjectData strange = Place("Coin", 0, 2);
    strange.behaviors = {Behavior(std::nullopt)};
    strange.behaviors[0].name = "Gameplay.LevelObjectBehaviors.Nope";
    LevelObjectData moving = Place("Coin", 0, 1);
    moving.behaviors = {Behavior(std::nullopt)};
    struct Case {
        const char* name;
        LevelObjectData bad;
        const char* message;
    };
    // The two rows fail at different points: the first has a coin to take but names a behaviour
    // that is not registered, the second finds no pool. "Lantern" has no category, so its key is
    // "_Lantern".
    const Case cases[] = {
        {"unknown behaviour", strange, "unknown behaviour 'Gameplay.LevelObjectBehaviors.Nope'"},
        {"no holder", Place("Lantern", 0, 2), "No pool of _Lantern name was registered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bad record comes last, so the target and a coin carrying a behaviour are already
        // placed when the build fails and have to be undone.
        WriteLevel(MakeLevel("Broken", {Place("TargetHole", 0, 9), moving, c.bad}));
        try {
            LevelLoader::LoadLevel("Broken");
            // Records the failure without leaving the test, so the scene is still checked and the
            // other row still runs.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Checked both ways: nothing is switched on in the scene, and the holders no longer count
        // an instance as handed out.
        EXPECT_EQ(ActiveInstances(), 0);
        EXPECT_TRUE(Holder("Items_Coin").ActiveObjects().empty());
        EXPECT_TRUE(Holder("Holes_TargetHole").ActiveObjects().empty());
    }
}

TEST_F(LevelBuildTestCase, FileErrorsNameTheFile) {
    try {
        LevelLoader::LoadLevel("Level_404");
        // FAIL returns from the test rather than throwing, so the catch below cannot mistake it
        // for the loader's error.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Level file 'Levels/Level_404' was not found");
    }
    // A number where the list of objects belongs. The error must name the file as the loader knows
    // it, without extension, and the field inside it.
    WriteResource("Chunks/Chunk_Bad", R"({"Name": "Chunk_Bad", "LevelObjects": 3})");
    try {
        LevelLoader::LoadLevel("Chunk_Bad");
        FAIL() << "no error";
    } catch (const eng::JsonError& e) {
        EXPECT_EQ(e.Source(), "Chunks/Chunk_Bad");
        EXPECT_EQ(e.Path(), "LevelObjects");
    }
    // Level selection reads the level folder whatever the name.
    WriteResource("Levels/Chunk_Bad", R"({"Name": "Chunk_Bad"})");
    // The broken file of the same name is still in the chunk folder, so reading it by mistake
    // would throw here.
    EXPECT_EQ(LevelLoader::GetLevelData("Chunk_Bad").name, "Chunk_Bad");
    EXPECT_THROW(LevelLoader::LoadLevel("../Levels/Level_1"), std::runtime_error);
}

TEST_F(LevelBuildTestCase, ASecondBuildReusesPlainInstancesAndDestroysCarriers) {
    // Just enough instances, so that reuse is exact.
    LevelLoader::SetPoolCapacities({{"TargetHole", 1}, {"TrapHole", 1}, {"Coin", 2}});
    // Comes after the capacities, which it needs to fill the pool.
    LevelLoader::InitialisePool();
    LevelObjectData moving = Place("Coin", 2, 4);
    moving.behaviors = {Behavior(std::nullopt)};
    const LevelData data = MakeLevel("Again", {Place("TargetHole", 0, 9), Place("Coin", 1, 2),
                                               moving, Place("TrapHole", -2, 5)});
    auto first = Load(data);
    // A copy of the references, since clearing empties the level's own list. A reference to a
    // destroyed object tests false, which is how the carrier is told from the instances that were
    // kept.
    std::vector<eng::Ref<LevelObjectBase>> before(first->LevelObjects());
    first->ClearLevel();
    EXPECT_TRUE(first->LevelObjects().empty());
    EXPECT_EQ(ActiveInstances(), 0);
    EXPECT_FALSE(before[2]);
    for (std::size_t i : {0u, 1u, 3u}) {
        EXPECT_TRUE(before[i]) << i;
        // A kept instance must not point to the level it came from, which may be gone before it is
        // used again.
        EXPECT_EQ(before[i]->OwningLevel(), nullptr) << i;
    }
    first->ClearLevel();  // again: nothing

    const auto second = Load(data);
    ASSERT_EQ(second->LevelObjects().size(), 4u);
    for (std::size_t i : {0u, 1u, 3u})
        EXPECT_EQ(second->LevelObjects()[i], before[i]) << i;
    EXPECT_NE(second->LevelObjects()[2], before[2]);
    // One behaviour, not two: the new carrier has nothing left over from the first build.
    EXPECT_EQ(second->LevelObjects()[2]->AttachedBehaviors().size(), 1u);
}

TEST_F(LevelBuildTestCase, ALevelClearedAfterEverythingCameBackTakesNothingFromTheNextOne) {
    // The level flow returns everything, builds the next level, and may clear the old one late.
    const LevelData data = MakeLevel("Flow", {Place("TargetHole", 0, 9), Place("Coin", 1, 2)});
    auto old = Load(data);
    // Everything goes back behind the old level's back, so its list still names instances that the
    // next build is free to hand out again.
    LevelLoader::LevelObjectPool()->ReturnAllToPool();
    const auto next = Load(data);
    // Both lists can now name the same instances. Clearing may take back only those that old still
    // owns, or the next level would lose objects in play.
    old->ClearLevel();
    for (const auto& object : next->LevelObjects()) {
        EXPECT_TRUE(object->GetSceneObject().ActiveSelf());
        EXPECT_EQ(object->OwningLevel(), next.get());
    }
    // Dropping a level leaves no link into it.
    LevelObjectBase* kept = next->LevelObjects()[1].Get();
    old.reset();
    LevelLoader::LevelObjectPool()->ReturnAllToPool();
    EXPECT_EQ(kept->OwningLevel(), nullptr);
    EXPECT_EQ(next->LevelObjects().size(), 2u);  // the old list stays until cleared
}

// An unknown object is logged and skipped here, while a pooled build throws for it. Three of the
// four records are therefore built.
TEST_F(LevelBuildTestCase, WithoutThePoolObjectsLiveUnderARootThatClearingDestroys) {
    LevelObjectData unknown = Place("Lantern", 0, 1);
    LevelObjectData spike = Place("Spike", 3, 4);  // category "", template in Obstacles
    const LevelData data =
        MakeLevel("Editor_1", {Place("TargetHole", 0, 9), unknown, spike, Place("Coin", 1, 1)});
    eng::LogCapture log;
    const auto level = Load(data, {}, false);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "'Lantern'"), 1);

    ASSERT_NE(level->Root(), nullptr);
    EXPECT_EQ(level->Root()->GetSceneObject().Name(), "Editor_1");
    ASSERT_EQ(level->LevelObjects().size(), 3u);
    // The opposite of a pooled build, where the objects stay under their holders and there is no
    // root.
    for (const auto& object : level->LevelObjects())
        EXPECT_EQ(object->GetTransform().Parent(), &level->Root()->GetTransform());
    // The spike moves up to index 1 because the skipped record takes no place in the list.
    EXPECT_EQ(level->LevelObjects()[1]->GetTransform().Position(), Vec3(3, 4, 0));
    EXPECT_EQ(level->LevelTarget(), level->LevelObjects()[0].Get());

    // Copied before clearing, so the test can see that the objects are destroyed rather than only
    // dropped from the list.
    const std::vector<eng::Ref<LevelObjectBase>> objects(level->LevelObjects());
    level->ClearLevel();
    EXPECT_EQ(level->Root(), nullptr);
    EXPECT_TRUE(level->LevelObjects().empty());
    for (const auto& object : objects)
        EXPECT_FALSE(object);
    // One more frame after clearing, so an update that still reached a destroyed object would show
    // up inside this test.
    Engine().Frame(1.0f / 60);
}

TEST_F(LevelBuildTestCase, AQuickBuildHandsItsObjectsToTheFastLevel) {
    WriteLevel(MakeLevel("Quick", {Place("TargetHole", 0, 9), Place("Coin", 1, 2)}));
    // Declared before the levels that point to it, so it is destroyed after them.
    Level owner;
    eng::SceneObject& parent = eng::CreateObject("Quick_Root");
    vindle::LevelRoot& root = parent.AddComponent<vindle::LevelRoot>();

    // The caller supplies the root, and the objects go under it instead of one made by the build.
    // They are listed in quick but owned by the fast level.
    const auto quick = LevelLoader::LoadLevel(
        "Quick", false, {.isFastLevel = true, .root = &root, .fastLevel = &owner});
    EXPECT_EQ(quick->FastLevel(), &owner);
    ASSERT_EQ(quick->LevelObjects().size(), 2u);
    for (const auto& object : quick->LevelObjects()) {
        EXPECT_EQ(object->OwningLevel(), &owner);
        EXPECT_EQ(object->GetTransform().Parent(), &root.GetTransform());
    }
    EXPECT_EQ(quick->LevelTarget(), quick->LevelObjects()[0].Get());

    // From the pool: clearing gives them back although the fast level owns them.
    const auto pooled =
        LevelLoader::LoadLevel("Quick", true, {.isFastLevel = true, .fastLevel = &owner});
    const std::vector<eng::Ref<LevelObjectBase>> objects(pooled->LevelObjects());
    // Ownership cannot be compared with the level being cleared here, since the objects belong to
    // owner; clearing has to take the fast level into account or they would stay switched on.
    pooled->ClearLevel();
    for (const auto& object : objects)
        EXPECT_FALSE(object->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(Holder("Items_Coin").ActiveObjects().empty());
}

}  // namespace
