// The editor's side of levels: capturing objects into records, saving files, levels from an
// authored root, and finding objects by position.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/files.hpp"
#include "engine/scene/world.hpp"
#include "levels/level.hpp"
#include "levels/level_loader.hpp"
#include "tests/levels/level_build_fixture.hpp"

namespace {

using eng::Vec3;
using vindle::GameMode;
using vindle::Level;
using vindle::LevelData;
using vindle::LevelLoader;
using vindle::LevelObjectBase;
using vindle::LevelRoot;
using vindle::LevelType;
using vindle::PairedTarget;
using vindle::test::Behavior;
using vindle::test::CountingBehavior;
using vindle::test::LevelBuildTest;
using vindle::test::Place;
using vindle::test::Sample;
using vindle::test::Span;
using vindle::test::TestHole;

class LevelSaveTest : public LevelBuildTest {
protected:
    // Reads the file from the given folder directly, so a save to the wrong place shows up as a
    // failed read. ASSERT cannot be used in a function that returns a value, so a failure is
    // recorded and "{}" is parsed in place of the text.
    LevelData ReadBack(const std::string& folder, const std::string& name) {
        auto text = eng::Files::ReadAllText((root_ / folder / (name + ".json")).string());
        EXPECT_TRUE(text.Ok()) << text.Error();
        return vindle::ReadLevelData(text.Ok() ? *text : "{}");
    }
};

TEST_F(LevelSaveTest, SavingWritesTheObjectsAsTheyStandNow) {
    vindle::LevelObjectData laser = Place("Laser", 0, 3);
    // The file starts with "4"; the live component is set to 6 further down, which tells a fresh
    // capture from a copy of the old record.
    laser.behaviors = {Behavior(PairedTarget::Second, R"({"MovementSpeed": "4"})")};
    LevelData data = MakeLevel("Level_7", {Place("TargetHole", 0, 9), laser});
    data.isTutorial = true;
    data.tutorialType = vindle::TutorialType::Magnet;
    data.boosters.hammerAmount = 2;
    WriteLevel(data);
    const auto level = LevelLoader::LoadLevel("Level_7", false);

    // The reference form of dynamic_cast throws if the second object is not a Span, so a wrong
    // order or type ends the test here.
    auto& span = dynamic_cast<Span&>(*level->LevelObjects()[1]);
    span.GetTransform().SetPosition({2, 5, 0});
    // 450 degrees is one full turn plus 90. The capture is expected to give 90, with a small
    // tolerance for float rounding.
    span.GetTransform().SetEulerAngles({0, 0, 450});
    span.SecondObject().SetLocalPosition({1.5f, 0, 0});
    span.width = 3;
    span.SecondObject().GetSceneObject().GetComponent<CountingBehavior>()->movementSpeed = 6;
    ASSERT_TRUE(LevelLoader::SaveLevel(*level, "Level_7", GameMode::Arcade));

    const LevelData saved = ReadBack("Levels", "Level_7");
    EXPECT_EQ(saved.name, "Level_7");
    EXPECT_EQ(saved.type, LevelType::MultiScreen);
    EXPECT_TRUE(saved.isTutorial);
    EXPECT_EQ(saved.tutorialType, vindle::TutorialType::Magnet);
    EXPECT_EQ(saved.boosters.hammerAmount, 2);  // kept with the file
    // Fatal, because the next line indexes the second record.
    ASSERT_EQ(saved.levelObjects.size(), 2u);
    const vindle::LevelObjectData& captured = saved.levelObjects[1];
    EXPECT_EQ(captured.name, "Laser");
    EXPECT_EQ(captured.category, "Obstacles");
    EXPECT_EQ(captured.transformData->position, Vec3(2, 5, 0));
    EXPECT_NEAR(captured.transformData->rotation.z, 90, 1e-3f);
    EXPECT_EQ(captured.parameters["Width"], "3");
    // The end is stored relative to the laser: it stays 1.5,0,0 although the laser stands at 2,5,0
    // and is turned by 90 degrees.
    EXPECT_EQ(captured.parameters["SecondObject"], "1.5,0,0");
    ASSERT_EQ(captured.behaviors.size(), 1u);
    // The component sits on the child "Second", and the record has to name that end again so that
    // a reload puts the behaviour back there.
    EXPECT_EQ(captured.behaviors[0].behaviorTarget, PairedTarget::Second);
    EXPECT_EQ(captured.behaviors[0].name, vindle::test::kCountingBehavior);
    EXPECT_EQ(captured.behaviors[0].parameters["MovementSpeed"], "6");

    // The saved file builds the level as it was left.
    level->ClearLevel();
    const auto again = LevelLoader::LoadLevel("Level_7", false);
    EXPECT_EQ(again->LevelObjects()[1]->GetTransform().Position(), Vec3(2, 5, 0));
}

TEST_F(LevelSaveTest, AChunkIsSavedToTheChunkFolder) {
    LevelData data = MakeLevel("Chunk_Easy_9", {Place("TrapHole", 1, 2)});
    data.isChunk = true;
    WriteLevel(data);
    const auto level = LevelLoader::LoadLevel("Chunk_Easy_9", false);
    // Moved away from the 1,2 in the file, so that the values read back can only come from the
    // save.
    level->LevelObjects()[0]->GetTransform().SetPosition({-1, 4, 0});
    // The name's prefix and the mode belong together: a "Chunk_" name goes with Endless. The next
    // test covers the pairs that do not fit.
    ASSERT_TRUE(LevelLoader::SaveLevel(*level, "Chunk_Easy_9", GameMode::Endless));
    const LevelData saved = ReadBack("Chunks", "Chunk_Easy_9");
    EXPECT_TRUE(saved.isChunk);
    ASSERT_EQ(saved.levelObjects.size(), 1u);
    EXPECT_EQ(saved.levelObjects[0].transformData->position, Vec3(-1, 4, 0));
    // Nothing in this test should write a normal level, so the mere presence of the folder would
    // mean a file went astray.
    EXPECT_FALSE(std::filesystem::exists(root_ / "Levels"));
}

TEST_F(LevelSaveTest, NamesTheLoaderWouldNotFindAreRefused) {
    struct Case {
        const char* name;
        GameMode mode;
    };
    // The first five names are refused for themselves: empty, holding a path separator or a space,
    // or being just dots. The last two are well formed but paired with the wrong mode, a chunk
    // name with Arcade and a level name with Endless.
    const Case cases[] = {
        {"", GameMode::Arcade},
        {"../Level_1", GameMode::Arcade},
        {"Sub/Level_1", GameMode::Arcade},
        {"Level 1", GameMode::Arcade},
        {"..", GameMode::Arcade},
        {"Chunk_1", GameMode::Arcade},
        {"Level_1", GameMode::Endless},
    };
    // Shared by all the cases, so the checks after the loop cover every refusal at once: no folder
    // was created and the level was given no data.
    Level level;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::IoStatus status = LevelLoader::SaveLevel(level, c.name, c.mode);
        EXPECT_FALSE(status);
        EXPECT_NE(status.Error().find("Cannot save level"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(root_ / "Levels"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "Chunks"));
    EXPECT_EQ(level.Data(), nullptr);
}

TEST_F(LevelSaveTest, ANewObjectIsNamedAfterItsTemplate) {
    auto& coin = eng::CreateObject("Coin(Clone)").AddComponent<Sample>();
    coin.GetTransform().SetPosition({1, 2, -1});
    coin.speed = 4;
    coin.GetSceneObject().AddComponent<CountingBehavior>();
    // The name comes from the scene object with "(Clone)" dropped, and the category follows from
    // that name. The behaviour is picked up as a component, without having been passed to
    // AttachBehavior.
    const vindle::LevelObjectData record = LevelLoader::CreateDataFromObject(coin);
    EXPECT_EQ(record.name, "Coin");
    EXPECT_EQ(record.category, "Items");
    EXPECT_EQ(record.transformData->position, Vec3(1, 2, -1));
    EXPECT_EQ(record.parameters["Speed"], "4");
    EXPECT_EQ(record.behaviors.size(), 1u);
    EXPECT_EQ(coin.Data().name, "Coin");  // the object's own record is brought up to date

    // A behaviour type without a registered name could not be read back.
    class Stray : public vindle::LevelObjectBehaviorBase {
    public:
        void ResetBehavior() override {}
    };
    coin.GetSceneObject().AddComponent<Stray>();
    // Moved so that a half-done capture would show. If the object's record were changed before the
    // throw, its position would read 7,7,0 and not the earlier 1,2,-1.
    coin.GetTransform().SetPosition({7, 7, 0});
    EXPECT_THROW(LevelLoader::CreateDataFromObject(coin), std::logic_error);
    EXPECT_EQ(coin.Data().transformData->position, Vec3(1, 2, -1));
}

TEST_F(LevelSaveTest, ALevelFromAnAuthoredRootCapturesItsActiveObjects) {
    eng::SceneObject& rootObject = eng::CreateObject("Level_Authored");
    LevelRoot& root = rootObject.AddComponent<LevelRoot>();
    auto& hole =
        eng::CreateObject("TargetHole", &rootObject.GetTransform()).AddComponent<TestHole>();
    hole.GetTransform().SetPosition({1, 8, 0});
    // Puts the coin two levels below the root, so it is found only if the whole tree is searched
    // and not just the direct children.
    eng::SceneObject& group = eng::CreateObject("Group", &rootObject.GetTransform());
    auto& coin = eng::CreateObject("Coin(Clone)", &group.GetTransform()).AddComponent<Sample>();
    coin.GetTransform().SetPosition({-2, 3, 0});
    coin.speed = 9;
    auto& behavior = coin.GetSceneObject().AddComponent<CountingBehavior>();
    behavior.movementSpeed = 3;
    // A third level object, switched off, which is why only two are expected in the level.
    eng::CreateObject("Hidden", &rootObject.GetTransform())
        .AddComponent<Sample>()
        .GetSceneObject()
        .SetActive(false);

    vindle::BoosterCollection boosters;
    boosters.magnetAmount = 3;
    Level level(root, nullptr, LevelType::SingleScreen, &boosters);
    ASSERT_EQ(level.LevelObjects().size(), 2u);
    EXPECT_EQ(level.Data()->Name(), "Level_Authored");
    EXPECT_EQ(level.Data()->Type(), LevelType::SingleScreen);
    EXPECT_EQ(level.Data()->Boosters().magnetAmount, 3);
    EXPECT_EQ(level.Data()->LevelObjects()[1].name, "Coin");
    EXPECT_EQ(coin.OwningLevel(), &level);
    EXPECT_EQ(coin.speed, 9);  // initialised from its own values, not reset to defaults
    EXPECT_EQ(coin.GetTransform().Position(), Vec3(-2, 3, 0));
    // Building the level resets the behaviour once, but does not enter it in the attached list, as
    // the empty AttachedBehaviors below shows.
    EXPECT_EQ(behavior.resets, 1);
    EXPECT_EQ(behavior.movementSpeed, 3);
    EXPECT_TRUE(coin.AttachedBehaviors().empty());
    EXPECT_EQ(level.LevelTarget(), nullptr);  // until the objects are collected again

    // Depth plays no part in the match: z 5 finds the coin at z 0. In x, being off by 0.001 is
    // already a miss.
    EXPECT_EQ(level.GetObjectAtPosition({-2, 3, 5}), &coin);
    EXPECT_EQ(level.GetObjectAtPosition({-2.001f, 3, 0}), nullptr);
    level.UpdateLevelObjects();
    EXPECT_EQ(level.LevelTarget(), &hole);
    // The hole's height; the coin is lower, at 3.
    EXPECT_EQ(level.MaxYPosition(), 8);

    level.ClearLevel();
    // Destroyed rather than returned, as these objects were created directly and not taken from a
    // pool. The Ref must be empty at once, before the frame below has run.
    EXPECT_FALSE(eng::Ref<Sample>(&coin));
    Engine().Frame(1.0f / 60);
}

TEST_F(LevelSaveTest, APairedObjectIsFoundByEitherEnd) {
    vindle::LevelObjectData laser = Place("Laser", 2, 2);
    // The ends are offsets from the laser at 2,2: -1,0 puts the first at 1,2 and 1,1 puts the
    // second at 3,3, the two positions looked up below.
    laser.parameters = {{"FirstObject", "-1,0,0"}, {"SecondObject", "1,1,0"}};
    WriteLevel(MakeLevel("Pair", {Place("Coin", 2, 2), laser}));
    const auto level = LevelLoader::LoadLevel("Pair");
    LevelObjectBase* span = level->LevelObjects()[1].Get();
    EXPECT_EQ(level->GetObjectAtPosition({1, 2, 0}), span);
    EXPECT_EQ(level->GetObjectAtPosition({3, 3, 0}), span);
    // The coin is listed first; the laser's own centre is no end.
    EXPECT_EQ(level->GetObjectAtPosition({2, 2, 0}), level->LevelObjects()[0].Get());
    EXPECT_EQ(Level().GetObjectAtPosition({0, 0, 0}), nullptr);
}

}  // namespace
