/*
 * Covers reading and writing of level files, the level list and the chunk manifest. Most tests
 * pass JSON text to a reader and check the record, or write a record and check the text; the round
 * trips do both, starting from one fully filled level and comparing member by member. Two ways of
 * reading are held against each other: the direct one for files laid out as the game writes them,
 * and the general one that accepts any order, nulls and missing members. Bad input must throw an
 * error that names the file and the member.
 */
#include "core/level_data.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/scoped_locale.hpp"

namespace {

using eng::Json;
using eng::Vec3;
using ::testing::StartsWith;
using namespace vindle;

// A level that sets every member to something other than its default.
LevelData FullLevel() {
    LevelData level;
    level.type = LevelType::SingleScreen;
    level.name = "Chunk_12";
    level.isChunk = true;
    level.difficulty = ChunkDifficulty::Hard;
    level.isTutorial = true;
    level.tutorialType = TutorialType::Slingshot;
    // Hammer, barrier and magnet amounts, in that order. They all differ, so two swapped members
    // would show, and the negative one checks that the sign survives.
    level.boosters = {3, -1, 7};

    LevelObjectData laser;
    // 0.1 has no exact binary form, so it comes back unchanged only if enough digits are written;
    // the other fractions here are exact.
    laser.transformData = TransformData{{-2.75f, 131.125f, -3}, {1.5f, 0.1f, 1}, {0, 180, 359.5f}};
    laser.name = "Laser";
    laser.category = "Obstacles";
    // The parameter values are strings even where they look like numbers or flags, and must stay
    // strings through the round trip.
    laser.parameters = Json::parse(R"({"RotationSpeed": "12.5", "AlwaysActive": "False"})");
    LevelObjectBehaviorData move;
    move.behaviorTarget = PairedTarget::Second;
    move.name = "Gameplay.LevelObjectBehaviors.MovementBehavior";
    move.parameters = Json::parse(R"({"MovementDirection": "Left", "Distance": "3"})");
    // Has neither target nor parameters, so both kinds of behavior, filled and bare, pass through
    // the round trip.
    LevelObjectBehaviorData teleport;
    teleport.name = "Gameplay.LevelObjectBehaviors.TeleportBehavior";
    laser.behaviors = {move, teleport};

    LevelObjectData text;  // no transform, no parameters, no category
    text.name = "Thorn";

    level.levelObjects = {laser, text};
    return level;
}

// No tolerance: a float written as text and read back must be the very same value.
void ExpectSameVector(Vec3 a, Vec3 b, const char* what) {
    EXPECT_TRUE(eng::ExactlyEqual(a, b)) << what << ": (" << a.x << ", " << a.y << ", " << a.z
                                         << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

void ExpectSameLevel(const LevelData& a, const LevelData& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.isChunk, b.isChunk);
    EXPECT_EQ(a.difficulty, b.difficulty);
    EXPECT_EQ(a.isTutorial, b.isTutorial);
    EXPECT_EQ(a.tutorialType, b.tutorialType);
    EXPECT_EQ(a.boosters, b.boosters);
    // Has to stop here on a mismatch, because the loop indexes both lists by the size of the
    // first. The same goes for the behaviors below.
    ASSERT_EQ(a.levelObjects.size(), b.levelObjects.size());
    for (std::size_t i = 0; i < a.levelObjects.size(); ++i) {
        const auto& x = a.levelObjects[i];
        const auto& y = b.levelObjects[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.category, y.category);
        EXPECT_EQ(x.parameters, y.parameters);
        // Both must have a transform or both none, since the block below reads the two without
        // asking again.
        ASSERT_EQ(x.transformData.has_value(), y.transformData.has_value());
        if (x.transformData) {
            ExpectSameVector(x.transformData->position, y.transformData->position, "Position");
            ExpectSameVector(x.transformData->scale, y.transformData->scale, "Scale");
            ExpectSameVector(x.transformData->rotation, y.transformData->rotation, "Rotation");
        }
        ASSERT_EQ(x.behaviors.size(), y.behaviors.size());
        for (std::size_t j = 0; j < x.behaviors.size(); ++j) {
            EXPECT_EQ(x.behaviors[j].behaviorTarget, y.behaviors[j].behaviorTarget);
            EXPECT_EQ(x.behaviors[j].name, y.behaviors[j].name);
            EXPECT_EQ(x.behaviors[j].parameters, y.behaviors[j].parameters);
        }
    }
}

TEST(LevelData, FileWithOnlyANameGetsDefaults) {
    LevelData level = ReadLevelData(R"({"Name": "Level_4"})");
    EXPECT_EQ(level.name, "Level_4");
    // The default for a file that gives no type. A new editor level starts as SingleScreen
    // instead, so the two defaults must not be merged.
    EXPECT_EQ(level.type, LevelType::MultiScreen);
    EXPECT_TRUE(level.levelObjects.empty());
    EXPECT_EQ(level.boosters, BoosterCollection{});
    EXPECT_FALSE(level.isChunk);
    EXPECT_FALSE(level.isTutorial);

    // The same object seen through its read-only interface, which must report what was read.
    const IReadOnlyLevelData& view = level;
    EXPECT_EQ(view.Name(), "Level_4");
    EXPECT_EQ(view.Type(), LevelType::MultiScreen);
}

TEST(LevelData, NewEditorLevelIsOneEmptyScreen) {
    LevelData level = LevelData::DefaultLevelData("Chunk_3", true);
    EXPECT_EQ(level.name, "Chunk_3");
    EXPECT_TRUE(level.isChunk);
    // Set on purpose by DefaultLevelData; a plain LevelData is MultiScreen.
    EXPECT_EQ(level.type, LevelType::SingleScreen);
    EXPECT_TRUE(level.levelObjects.empty());
    EXPECT_EQ(level.boosters, BoosterCollection{});
}

TEST(LevelData, WritesMembersInFileOrderWithNulls) {
    LevelData level;
    level.name = "L";
    LevelObjectData coin;
    coin.name = "Coin";
    coin.category = "Items";
    coin.transformData = TransformData{{0, 12.5f, 0}, {1, 1, 1}, {0, 0, 90}};
    LevelObjectBehaviorData behavior;
    behavior.name = "B";
    coin.behaviors = {behavior};
    // The second object is left at its defaults to show how absence is written: null for the
    // transform, behaviors and parameters, but an empty string for name and category.
    level.levelObjects = {coin, LevelObjectData{}};

    // Compares the whole text, so member order counts. An empty behavior list becomes null, not
    // [], and a vector becomes one string of three numbers without spaces.
    EXPECT_EQ(
        WriteLevelData(level, false),
        R"({"Type":"MultiScreen","Name":"L","IsChunk":false,"Difficulty":"Beginner",)"
        R"("IsTutorial":false,"TutorialType":"Movement","LevelObjects":[)"
        R"({"TransformData":{"Position":"0,12.5,0","Scale":"1,1,1","Rotation":"0,0,90"},)"
        R"("Name":"Coin","Behaviors":[{"BehaviorTarget":null,"Name":"B","Parameters":null}],)"
        R"("Parameters":null,"Category":"Items"},)"
        R"({"TransformData":null,"Name":"","Behaviors":null,"Parameters":null,"Category":""}],)"
        R"("Boosters":{"HammerAmount":0,"BarrierAmount":0,"MagnetAmount":0}})");
    // The indented form puts two spaces before a member and one after the colon; the start is
    // enough to tell it from the single line.
    EXPECT_THAT(WriteLevelData(level, true), StartsWith("{\n  \"Type\": \"MultiScreen\",\n"));
}

// The reader refuses numbers that are not finite, so a level written with one could never be
// loaded again. Writing it has to fail instead.
TEST(LevelData, AVectorThatIsNotFiniteIsNotWritten) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        TransformData transform;
        const char* says;
    };
    // Each case spoils one vector and leaves the other two valid, so the path in the message must
    // name the right one.
    const Case cases[] = {
        {{{nan, 0, 0}, {1, 1, 1}, {}},
         "LevelObjects[1].TransformData.Position: the vector nan,0,0"},
        {{{}, {1, -inf, 1}, {}}, "LevelObjects[1].TransformData.Scale: the vector 1,-inf,1"},
        {{{}, {1, 1, 1}, {0, 0, inf}}, "LevelObjects[1].TransformData.Rotation: "},
    };
    for (const Case& c : cases) {
        LevelData level;
        // The bad transform sits in the second object, so the message must show index 1 and not
        // just the first entry.
        level.levelObjects.resize(2);
        level.levelObjects[1].transformData = c.transform;
        try {
            (void)WriteLevelData(level, true);
            // Reached only if the writer let the vector through; the exception is the expected way
            // out.
            ADD_FAILURE() << c.says << " was written";
        } catch (const eng::JsonError& e) {
            EXPECT_THAT(e.what(), StartsWith(c.says));
        }
    }
}

TEST(LevelData, RoundTripKeepsEveryMember) {
    const LevelData level = FullLevel();
    for (bool indented : {false, true}) {
        std::string text = WriteLevelData(level, indented);
        LevelData back = ReadLevelData(text);
        ExpectSameLevel(back, level);
        // Writing the result again must give the same text byte for byte, which also covers
        // anything the member comparison leaves out.
        EXPECT_EQ(WriteLevelData(back, indented), text);
    }
}

// Level files are read straight into their records when they are as the game writes them: the
// written levels and every shipped level and chunk take that way, and give what the tree gives.
TEST(LevelData, FilesTheGameWroteReadWithoutTheTree) {
    // Pairs of a name for the failure message and the file's text. The two layouts of the full
    // level come first, then the shipped files.
    std::vector<std::pair<std::string, std::string>> files;
    for (bool indented : {false, true})
        files.emplace_back(indented ? "indented" : "one line",
                           WriteLevelData(FullLevel(), indented));
    // Found from this source file, so the working folder does not matter. Of each folder only
    // files whose names start with Level_ or Chunk_ are taken.
    const auto assets = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "assets";
    for (const char* folder : {"Levels", "Chunks"})
        for (const auto& entry : std::filesystem::directory_iterator(assets / folder))
            if (const std::string file = entry.path().filename().string();
                file.starts_with("Level_") || file.starts_with("Chunk_"))
                files.emplace_back(
                    entry.path().string(),
                    (std::stringstream() << std::ifstream(entry.path()).rdbuf()).str());
    // Two entries come from the full level, so passing needs at least nine shipped files. It
    // guards against a folder that holds next to nothing, where the loop would prove little.
    ASSERT_GT(files.size(), 10u);
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        // Comes back empty when the text is not laid out as the game writes it. A shipped file
        // edited by hand into another layout fails here, even though the general reader may accept
        // it.
        const std::optional<LevelData> plain = eng::ReadPlainJsonText<LevelData>(text);
        ASSERT_TRUE(plain);
        // The two results are compared through their written text, so a difference in any written
        // member shows up.
        EXPECT_EQ(WriteLevelData(*plain, false),
                  WriteLevelData(eng::ReadJsonText<LevelData>(text, name), false));
    }
}

TEST(LevelData, RoundTripOnADeviceWithADecimalComma) {
    // Switches the number format for this test. With a decimal comma, a writer that followed the
    // locale would give -2,75,131,125,-3, which splits into five numbers instead of three.
    vindle::test::ScopedLocale german("de_DE.UTF-8");
    // The locale may not be installed on the machine, and without it the test would check nothing.
    if (!german.Active())
        GTEST_SKIP() << "de_DE.UTF-8 missing (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    const LevelData level = FullLevel();
    std::string text = WriteLevelData(level, true);
    EXPECT_THAT(text, ::testing::HasSubstr(R"("Position": "-2.75,131.125,-3")"));
    // Reading happens under the same locale, so the point must be understood as the decimal sign
    // here too.
    ExpectSameLevel(ReadLevelData(text), level);
}

TEST(LevelData, ReadsMembersInAnyOrderAndIgnoresOthers) {
    // Members are out of order, Editor is unknown, Type is a number instead of a name, and the
    // position has only two parts. None of this may stop the read.
    LevelData level = ReadLevelData(R"({
        "Boosters": {"MagnetAmount": 2},
        "Editor": "ignored",
        "LevelObjects": [{"Category": "Holes", "Name": "TargetHole",
                          "TransformData": {"Rotation": "0,0,45", "Position": "1,2"}}],
        "TutorialType": "Magnet", "Type": 1, "Name": "Level_9"
    })");
    EXPECT_EQ(level.name, "Level_9");
    EXPECT_EQ(level.type, LevelType::SingleScreen);
    EXPECT_EQ(level.tutorialType, TutorialType::Magnet);
    // Only the magnet amount was given; the other two stay 0.
    EXPECT_EQ(level.boosters, (BoosterCollection{0, 0, 2}));
    ASSERT_EQ(level.levelObjects.size(), 1u);
    EXPECT_EQ(level.levelObjects[0].name, "TargetHole");
    EXPECT_EQ(level.levelObjects[0].category, "Holes");
    // The missing third part of "1,2" is filled with 0.
    ExpectSameVector(level.levelObjects[0].transformData->position, {1, 2, 0}, "Position");
}

TEST(LevelData, NullMembersKeepTheirDefaults) {
    // The file writes null for absent values, so reading null must give the same as leaving the
    // member out.
    LevelData level = ReadLevelData(R"({
        "Name": null, "Boosters": null,
        "LevelObjects": [{"TransformData": null, "Behaviors": null, "Parameters": null},
                         {"Behaviors": [{"BehaviorTarget": null, "Parameters": null}]}]
    })");
    EXPECT_EQ(level.name, "");
    EXPECT_EQ(level.boosters, BoosterCollection{});
    ASSERT_EQ(level.levelObjects.size(), 2u);
    EXPECT_FALSE(level.levelObjects[0].transformData.has_value());
    EXPECT_TRUE(level.levelObjects[0].behaviors.empty());
    EXPECT_TRUE(level.levelObjects[0].parameters.is_null());
    // A behavior whose members are null is still an entry in the list; only a null list counts as
    // empty.
    ASSERT_EQ(level.levelObjects[1].behaviors.size(), 1u);
    EXPECT_FALSE(level.levelObjects[1].behaviors[0].behaviorTarget.has_value());
    // The list of objects itself may be null as well. A null inside the list is an error, which a
    // later test covers.
    EXPECT_TRUE(ReadLevelData(R"({"LevelObjects": null})").levelObjects.empty());
}

// Files from before scale was stored, or written by hand, must not shrink objects to nothing.
TEST(LevelData, MissingOrNullScaleIsOne) {
    struct Case {
        const char* transform;
        Vec3 scale;
    };
    // The default of one belongs to the vector as a whole, not to its parts: with no scale the
    // result is (1, 1, 1), but "2,3" gives (2, 3, 0), as for a position.
    const Case cases[] = {
        {R"({"Position": "1,2,3", "Rotation": "0,0,0"})", {1, 1, 1}},
        {R"({"Position": "1,2,3", "Scale": null})", {1, 1, 1}},
        {R"({})", {1, 1, 1}},
        {R"({"Scale": "2,3"})", {2, 3, 0}},
        {R"({"Scale": "0,0,0"})", {0, 0, 0}},  // an authored zero stays zero
    };
    for (const auto& c : cases) {
        // Puts the fragment into a level with a single object, so each case states only the
        // transform.
        LevelData level = ReadLevelData(std::string(R"({"LevelObjects": [{"TransformData": )") +
                                        c.transform + "}]}");
        ExpectSameVector(level.levelObjects[0].transformData->scale, c.scale, c.transform);
    }
}

TEST(LevelData, UnreadableFilesNameTheMember) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The path in a message counts list entries from 0 and joins members with dots. Values that
    // name nothing fail both as text and as number, and the message keeps the quotes only for
    // text: "7" against 7. For PairedTarget, 2 is already outside the known values.
    const Case cases[] = {
        {R"({"LevelObjects": [{"TransformData": {"Position": "1"}}]})",
         "level file: LevelObjects[0].TransformData.Position: vector text \"1\": needs at least "
         "two numbers"},
        {R"({"LevelObjects": [{}, {"TransformData": {"Rotation": "0,abc,0"}}]})",
         "level file: LevelObjects[1].TransformData.Rotation: vector text \"0,abc,0\""},
        {R"({"LevelObjects": [{"TransformData": {"Scale": 3}}]})",
         "level file: LevelObjects[0].TransformData.Scale: expected a string, got number 3"},
        {R"({"Type": "Tall"})", "level file: Type: \"Tall\" is not a LevelType"},
        {R"({"Difficulty": "medium"})",
         "level file: Difficulty: \"medium\" is not a ChunkDifficulty"},
        {R"({"LevelObjects": [{"Behaviors": [{"BehaviorTarget": "Third"}]}]})",
         "level file: LevelObjects[0].Behaviors[0].BehaviorTarget: \"Third\" is not a "
         "PairedTarget"},
        {R"({"LevelObjects": [{"Parameters": [1]}]})",
         "level file: LevelObjects[0].Parameters: expected an object, got array"},
        {R"({"LevelObjects": [null]})",
         "level file: LevelObjects[0]: expected an object, got null"},
        {R"({"LevelObjects": {}})", "level file: LevelObjects: expected a list, got object"},
        {R"({"IsChunk": "yes"})", "level file: IsChunk: expected true or false"},
        {R"({"Boosters": {"HammerAmount": "3"}})",
         "level file: Boosters.HammerAmount: expected a whole number"},
        // Numbers that name no value, and numbers the physics cannot take.
        {R"({"Type": "7"})", "level file: Type: \"7\" is not a LevelType"},
        {R"({"Type": 7})", "level file: Type: 7 is not a LevelType"},
        {R"({"TutorialType": -1})", "level file: TutorialType: -1 is not a TutorialType"},
        {R"({"Difficulty": "4"})", "level file: Difficulty: \"4\" is not a ChunkDifficulty"},
        {R"({"LevelObjects": [{"Behaviors": [{"BehaviorTarget": 2}]}]})",
         "level file: LevelObjects[0].Behaviors[0].BehaviorTarget: 2 is not a PairedTarget"},
        {R"({"LevelObjects": [{"TransformData": {"Position": "nan,0,0"}}]})",
         "level file: LevelObjects[0].TransformData.Position: vector text \"nan,0,0\": part "
         "\"nan\" is not a finite number"},
        {R"({"LevelObjects": [{"TransformData": {"Scale": "1,inf"}}]})",
         "level file: LevelObjects[0].TransformData.Scale: vector text \"1,inf\": part \"inf\""},
        {R"({"Name": )", "level file: parse error"},
        {R"(null)", "level file: expected an object, got null"},
    };
    for (const auto& c : cases) {
        try {
            // The file name is left out, so the messages start with the reader's default, "level
            // file".
            ReadLevelData(c.text);
            ADD_FAILURE() << c.text << " was read";
        } catch (const eng::JsonError& e) {
            // Compares the start only, so a case may leave out the tail of a message, such as the
            // JSON library's own words after a parse error.
            EXPECT_THAT(e.what(), StartsWith(c.message));
        }
    }
}

TEST(LevelData, ErrorsNameTheFileTheCallerGives) {
    try {
        // A fraction can name no enum value, so 2.5 fails instead of being cut to 2.
        ReadLevelData(R"({"Type": 2.5})", "Levels/Level_3");
        ADD_FAILURE();
    } catch (const eng::JsonError& e) {
        EXPECT_THAT(e.what(), StartsWith("Levels/Level_3: Type: "));
        // The path is kept apart from the message and holds the member alone, without the file.
        EXPECT_EQ(e.Path(), "Type");
    }
}

TEST(LevelListData, KeepsPlayOrder) {
    // This order differs from a sorted one, which would give Level_1, Level_10, Level_2, so
    // sorting anywhere on the way would be noticed.
    LevelListData list = ReadLevelListData(R"({"LevelOrder": ["Level_2", "Level_10", "Level_1"]})");
    EXPECT_THAT(list.levelOrder, ::testing::ElementsAre("Level_2", "Level_10", "Level_1"));
    EXPECT_EQ(WriteLevelListData(list, false),
              R"({"LevelOrder":["Level_2","Level_10","Level_1"]})");
    EXPECT_TRUE(ReadLevelListData(R"({"LevelOrder": null})").levelOrder.empty());
    // An entry that is not a string makes the whole list fail; it is neither skipped nor
    // converted.
    EXPECT_THROW(ReadLevelListData(R"({"LevelOrder": ["a", 2]})"), eng::JsonError);
}

TEST(ChunkManifestData, KeepsFileOrderAndWritesNames) {
    // The names are unsorted, so the table must keep file order. The second difficulty is the
    // number 1, which is accepted on reading.
    const char* text =
        R"({"ChunkDifficultyTable": {"Chunk_9": "Hard", "Chunk_1": 1, "Chunk_5": "Medium"}})";
    ChunkManifestData manifest = ReadChunkManifestData(text);
    // Stops the test on a wrong size, since the lines below index three entries.
    ASSERT_EQ(manifest.chunkDifficultyTable.size(), 3u);
    EXPECT_EQ(manifest.chunkDifficultyTable[0].name, "Chunk_9");
    EXPECT_EQ(manifest.chunkDifficultyTable[1].name, "Chunk_1");
    EXPECT_EQ(manifest.chunkDifficultyTable[1].difficulty, ChunkDifficulty::Easy);
    EXPECT_EQ(manifest.chunkDifficultyTable[2].difficulty, ChunkDifficulty::Medium);
    // Writing turns the number 1 into its name "Easy", so this text differs from the input there
    // while the order stays.
    EXPECT_EQ(WriteChunkManifestData(manifest, false),
              R"({"ChunkDifficultyTable":{"Chunk_9":"Hard","Chunk_1":"Easy","Chunk_5":"Medium"}})");

    // A manifest without the table is valid and simply has no chunks.
    EXPECT_TRUE(ReadChunkManifestData("{}").chunkDifficultyTable.empty());
    try {
        ReadChunkManifestData(R"({"ChunkDifficultyTable": {"Chunk_2": "Brutal"}})");
        ADD_FAILURE();
    } catch (const eng::JsonError& e) {
        // The whole message is compared: the chunk's own name takes the member's place in the
        // path, which points at the entry to correct.
        EXPECT_STREQ(e.what(),
                     "chunk manifest: ChunkDifficultyTable.Chunk_2: \"Brutal\" is not a "
                     "ChunkDifficulty");
    }
}

}  // namespace
