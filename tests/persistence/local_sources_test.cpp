// The file source and the key-value source: first and later forms, failures that must not
// touch what is stored, and player ids from outside that must never choose a path.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "persistence/file_source.hpp"
#include "persistence/player_prefs_source.hpp"
#include "persistence/vindle_player_data.hpp"
#include "persistence/vindle_player_model.hpp"
#include "persistence/vindle_settings_data.hpp"
#include "tests/persistence/persistence_fixture.hpp"

namespace vindle {
namespace {

using tallow::FileSource;
using tallow::FileSourceParameters;
using tallow::PlayerPrefsDataSourceParameters;
using tallow::PlayerPrefsSource;
using tallow::SerializationResult;
using test::PersistenceTest;

// The check does not stop the test, so Result is still called on a task that is not complete; on a
// faulted task it throws the stored error.
template <class T>
T Done(const eng::Task<T>& task) {
    EXPECT_TRUE(task.IsCompleted()) << "a local source answers at once";
    return task.Result();
}

// Gives the message of the exception that Result throws, or an empty string if it throws nothing.
// Callers that only need some error check that the text is not empty.
template <class T>
std::string Failure(const eng::Task<T>& task) {
    EXPECT_TRUE(task.IsFaulted());
    try {
        task.Result();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

class SettingsFileTest : public PersistenceTest {
protected:
    // Each call builds a new source, so nothing but the file carries over from one to the next.
    // The id serves both as the source's own name and as the player id, which is why it appears
    // twice in the file name: p1 gives p1_p1_SAVE.json.
    std::shared_ptr<FileSource<VindleSettingsData>> Source(const std::string& playerId) {
        auto source = std::make_shared<FileSource<VindleSettingsData>>();
        source->Initialize(std::make_shared<FileSourceParameters<VindleSettingsData>>(
            playerId, &VindleSettingsModel::GetDefaultData));
        return source;
    }
    SerializationResult<VindleSettingsData> Load(const std::string& playerId) {
        return Done(Source(playerId)->LoadDataAsync(playerId));
    }
};

TEST_F(SettingsFileTest, FirstLoadWritesTheDefaultCompactlyAndSavesAreIndented) {
    // No file exists yet, so the load succeeds with the defaults and writes them on one line. Only
    // a later save produces the indented form.
    const auto first = Load("p1");
    ASSERT_TRUE(first.wasSuccessful) << first.errorCode;
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"Saves/p1_p1_SAVE.json"});
    EXPECT_EQ(folder.Get("Saves/p1_p1_SAVE.json"),
              R"({"MuteAudio":false,"DisableHaptics":false,"MuteMusic":false,)"
              R"("EnableNotifications":true,"RatingsCooldown":0,)"
              R"("SaveTime":"2025-03-04T05:06:07+02:00"})");

    first.data->muteMusic = true;
    const auto saved = Done(Source("p1")->SaveDataAsync("p1", first.data));
    // The result carries the same object that was passed in, not a copy read back from the file.
    EXPECT_EQ(saved.data, first.data);
    EXPECT_EQ(folder.Get("Saves/p1_p1_SAVE.json"),
              "{\n"
              "  \"MuteAudio\": false,\n"
              "  \"DisableHaptics\": false,\n"
              "  \"MuteMusic\": true,\n"
              "  \"EnableNotifications\": true,\n"
              "  \"RatingsCooldown\": 0,\n"
              "  \"SaveTime\": \"2025-03-04T05:06:07+02:00\"\n"
              "}");
    EXPECT_TRUE(Load("p1").data->muteMusic);
}

TEST_F(SettingsFileTest, AFileThatIsNoRecordFailsAndIsLeftAsItIs) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Each reason is a piece of text that the error must contain: for broken JSON the file name,
    // for a wrong type the member's name.
    const Case cases[] = {
        {"{\"MuteAudio\":tru", "p2_p2_SAVE.json"},  // the parser's message names the file
        {"null", "empty record"},
        {"{\"MuteAudio\":\"yes\"}", "MuteAudio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.Put("Saves/p2_p2_SAVE.json", c.text);
        const auto result = Load("p2");
        EXPECT_FALSE(result.wasSuccessful);
        EXPECT_EQ(result.data, nullptr);
        EXPECT_NE(result.errorCode.find(c.reason), std::string::npos) << result.errorCode;
        // Even though the load failed, it must not have put the defaults in place of the text.
        EXPECT_EQ(folder.Get("Saves/p2_p2_SAVE.json"), c.text);
    }
}

// A file that is there but cannot be read is copied aside, byte for byte, before the defaults
// can replace it; a missing one is a first run and nothing is set aside.
TEST_F(SettingsFileTest, AnUnreadableFileIsCopiedAsideBeforeTheDefaultsReplaceIt) {
    // Well-formed JSON, but nested 200 arrays deep, which the reader refuses; it has to be set
    // aside like broken text.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    struct Case {
        const char* name;
        std::optional<std::string> text;   // nothing: no file
        std::vector<std::string> earlier;  // copies set aside before, oldest first
        std::vector<std::string> copies;   // what is set aside afterwards, oldest first
    };
    // At most three copies remain. With old 1, old 2 and old 3 already there, a fourth drops old
    // 1, moves the others down one name and puts the new text third.
    const Case cases[] = {
        {"unparsable", "{\"MuteAudio\":tru", {}, {"{\"MuteAudio\":tru"}},
        {"too deep", deep, {}, {deep}},
        {"wrong type", "{\"MuteAudio\":\"yes\"}", {}, {"{\"MuteAudio\":\"yes\"}"}},
        {"empty", "", {}, {""}},
        {"null", "null", {}, {"null"}},
        {"byte-order mark kept",
         "\xEF\xBB\xBF{\"MuteMusic\":",
         {},
         {"\xEF\xBB\xBF{\"MuteMusic\":"}},
        {"missing", std::nullopt, {}, {}},
        {"second", "[", {"old 1"}, {"old 1", "["}},
        {"fourth", "{", {"old 1", "old 2", "old 3"}, {"old 2", "old 3", "{"}},
    };
    // The first copy has no number: p0 gives Saves/p0_p0_SAVE_CORRUPT.json for 1 and
    // Saves/p0_p0_SAVE_CORRUPT2.json for 2.
    const auto asideName = [](const std::string& id, std::size_t n) {
        return "Saves/" + id + "_" + id + "_SAVE_CORRUPT" +
               (n == 1 ? std::string() : std::to_string(n)) + ".json";
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A new id for each case keeps the copies of one case out of the next.
        const std::string id = "p" + std::to_string(i);
        const std::string file = "Saves/" + id + "_" + id + "_SAVE.json";
        for (std::size_t n = 1; n <= c.earlier.size(); ++n)
            folder.Put(asideName(id, n), c.earlier[n - 1]);
        if (c.text)
            folder.Put(file, *c.text);
        // Clearing comes before the load so that the warning counted below belongs to this case
        // alone.
        log.Clear();

        auto source = Source(id);
        const auto loaded = Done(source->LoadDataAsync(id));
        // Whatever text a case puts in the file, the load must fail; only the case with no file at
        // all succeeds.
        EXPECT_EQ(loaded.wasSuccessful, !c.text) << loaded.errorCode;
        const auto defaults = VindleSettingsModel::GetDefaultData();
        Done(source->SaveDataAsync(id, defaults));

        // The save that follows a failed load is allowed to replace the file, because its old text
        // is kept elsewhere by then.
        EXPECT_EQ(folder.Get(file), tallow::SerializeRecord(*defaults, true));
        for (std::size_t n = 1; n <= c.copies.size(); ++n)
            EXPECT_EQ(folder.Get(asideName(id, n)), c.copies[n - 1]) << n;
        // The name after the last expected copy must be free. For the missing file that is the
        // first name, which shows that nothing was set aside.
        EXPECT_EQ(folder.Get(asideName(id, c.copies.size() + 1)), "<missing>");
        if (c.text) {
            // Cuts off the six characters of "Saves/", since the warning gives the full path and
            // the folder is put in front again below.
            const std::string newest = asideName(id, c.copies.size()).substr(6);
            EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning,
                                          id + "_SAVE.json' could not be read; kept a copy as '" +
                                              (folder / "Saves/") + newest + "'"),
                      1);
        }
    }
}

// The copy follows links only while they stay in the data folder. When it cannot be made the
// load fails as before and the file is never written over.
TEST_F(SettingsFileTest, AnUnreadableFileThatCannotBeCopiedAsideIsNeverReplaced) {
    // A sibling of the data folder, so it lies outside it; the test removes it by hand at the end.
    const auto outside = folder.Path().parent_path() / (folder.Path().filename().string() + "-out");
    std::filesystem::create_directories(outside);
    folder.Put("Saves/p5_p5_SAVE.json", "{\"MuteAudio\":");
    // The link takes the name the copy would get and points at a file that does not exist. Writing
    // through it would create taken.json outside the data folder, which the emptiness check below
    // would reveal.
    std::filesystem::create_symlink(outside / "taken.json",
                                    folder.Path() / "Saves/p5_p5_SAVE_CORRUPT.json");

    auto source = Source("p5");
    const auto loaded = Done(source->LoadDataAsync("p5"));
    EXPECT_FALSE(loaded.wasSuccessful);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "could not be read nor copied aside"), 1);
    // The save has to fail as well, since it would otherwise destroy the only remaining text.
    EXPECT_FALSE(
        Failure(source->SaveDataAsync("p5", VindleSettingsModel::GetDefaultData())).empty());
    EXPECT_EQ(folder.Get("Saves/p5_p5_SAVE.json"), "{\"MuteAudio\":");
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    std::filesystem::remove_all(outside);
}

TEST_F(SettingsFileTest, UndeclaredMembersSurviveLoadAndSave) {
    folder.Put("Saves/p3_p3_SAVE.json", R"({"MuteAudio":true,"Volume":0.5})");
    const auto loaded = Load("p3");
    ASSERT_TRUE(loaded.wasSuccessful);
    // The save goes through a new source, so the undeclared member must travel inside the loaded
    // record itself.
    Done(Source("p3")->SaveDataAsync("p3", loaded.data));
    EXPECT_NE(folder.Get("Saves/p3_p3_SAVE.json").find("\"Volume\": 0.5"), std::string::npos);
}

TEST_F(SettingsFileTest, AFailedWriteEndsTheSaveWithItsError) {
    // A folder where the file should be: the write cannot replace it.
    std::filesystem::create_directories(folder.Path() / "Saves/p4_p4_SAVE.json");
    EXPECT_FALSE(
        Failure(Source("p4")->SaveDataAsync("p4", VindleSettingsModel::GetDefaultData())).empty());
    // A folder under the file's name counts as a failed load, not as a missing file that would get
    // the defaults.
    EXPECT_FALSE(Load("p4").wasSuccessful);
}

// Player ids come from the platform. Whatever they hold, the file stays directly in "Saves/",
// and ordinary ids keep their names.
TEST_F(SettingsFileTest, PlayerIdsNeverChooseWhereTheFileGoes) {
    struct Case {
        // A std::string rather than a C string, so that an id can hold a zero byte; that case
        // passes its length of 5 explicitly, as the literal would otherwise end at the zero.
        std::string playerId;
        std::string fileName;
    };
    // Bytes outside the plain set become % and two upper-case hex digits. The % itself becomes
    // %25, so the id "%2e%2e" cannot land on the name made for "..". Dots are escaped only when
    // the whole id is "." or ".."; in a longer id the escaped slashes already keep it a single
    // name. The two UTF-8 bytes of ü give two escapes.
    const Case cases[] = {
        {"Player_1.x-Y", "Player_1.x-Y_Player_1.x-Y_SAVE.json"},
        {"..", "%2E%2E_%2E%2E_SAVE.json"},
        {".", "%2E_%2E_SAVE.json"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd_..%2F..%2Fetc%2Fpasswd_SAVE.json"},
        {"/abs", "%2Fabs_%2Fabs_SAVE.json"},
        {"a\\b", "a%5Cb_a%5Cb_SAVE.json"},
        {std::string("nul\0x", 5), "nul%00x_nul%00x_SAVE.json"},
        {"%2e%2e", "%252e%252e_%252e%252e_SAVE.json"},
        {"j\xC3\xBCrgen", "j%C3%BCrgen_j%C3%BCrgen_SAVE.json"},
        {"new\nline", "new%0Aline_new%0Aline_SAVE.json"},
        {"", "__SAVE.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const auto loaded = Load(c.playerId);
        ASSERT_TRUE(loaded.wasSuccessful) << loaded.errorCode;
        loaded.data->ratingsCooldown = 4;
        Done(Source(c.playerId)->SaveDataAsync(c.playerId, loaded.data));
        // Reading the 4 back shows that load and save arrive at the same name for the id.
        EXPECT_EQ(Load(c.playerId).data->ratingsCooldown, 4);
        EXPECT_NE(folder.Get("Saves/" + c.fileName), "<missing>");
    }
    // One file per id, all of them in the save folder; no stray temporaries.
    EXPECT_EQ(folder.Files().size(), std::size(cases));
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix.
    for (const std::string& file : folder.Files())
        EXPECT_EQ(file.rfind("Saves/", 0), 0u) << file;
    EXPECT_EQ(std::filesystem::path(folder / "Saves").parent_path(), folder.Path());
}

TEST_F(SettingsFileTest, AFormatterThatLeavesTheSaveFolderIsRefused) {
    auto source = std::make_shared<FileSource<VindleSettingsData>>();
    // The third argument replaces the usual file name. From the save folder this name leads into
    // the data folder itself, so leaving "Saves/" is refused even where the data folder is not
    // left.
    source->Initialize(std::make_shared<FileSourceParameters<VindleSettingsData>>(
        "slot", &VindleSettingsModel::GetDefaultData,
        [](const std::string&, const std::string&) { return "../escaped.json"; }));
    const auto loaded = Done(source->LoadDataAsync("p"));
    EXPECT_FALSE(loaded.wasSuccessful);
    EXPECT_NE(loaded.errorCode.find("not inside"), std::string::npos) << loaded.errorCode;
    EXPECT_FALSE(
        Failure(source->SaveDataAsync("p", VindleSettingsModel::GetDefaultData())).empty());
    // Neither the load nor the save may create anything, not even at the refused place.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{});
}

TEST_F(SettingsFileTest, ASaveFolderLinkedOutOfTheDataFolderIsRefused) {
    const auto outside = folder.Path().parent_path() / (folder.Path().filename().string() + "-out");
    std::filesystem::create_directories(outside);
    // Here the save folder itself is the link, so each path in it looks correct by name and only
    // following the link shows where it leads.
    std::filesystem::create_directory_symlink(outside, folder.Path() / "Saves");
    const auto loaded = Load("p1");
    EXPECT_FALSE(loaded.wasSuccessful);
    EXPECT_NE(loaded.errorCode.find("through a symbolic link"), std::string::npos)
        << loaded.errorCode;
    EXPECT_FALSE(
        Failure(Source("p1")->SaveDataAsync("p1", VindleSettingsModel::GetDefaultData())).empty());
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    // Deletes the target only. The link is left dangling and is removed separately below, as
    // remove acts on the link itself.
    std::filesystem::remove_all(outside);

    // A link that stays in the data folder is followed.
    std::filesystem::remove(folder.Path() / "Saves");
    std::filesystem::create_directories(folder.Path() / "elsewhere");
    std::filesystem::create_directory_symlink(folder.Path() / "elsewhere", folder.Path() / "Saves");
    ASSERT_TRUE(Load("p1").wasSuccessful);
    // Looks in the link's target directly, to show that the file really went through the link.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "elsewhere/p1_p1_SAVE.json"));
}

// ---------------------------------------------------------------------------------------------

class PrefsSourceTest : public PersistenceTest {
protected:
    // The lambda reads the member when the source asks for a default, not when the source is
    // built, so a test can swap the record at any time.
    std::shared_ptr<PlayerPrefsSource<VindlePlayerData>> Source() {
        auto source = std::make_shared<PlayerPrefsSource<VindlePlayerData>>();
        source->Initialize(std::make_shared<PlayerPrefsDataSourceParameters<VindlePlayerData>>(
            "Save0", [this] { return provided; }));
        return source;
    }
    std::shared_ptr<VindlePlayerData> provided = VindlePlayerData::GetDefaultData();
};

TEST_F(PrefsSourceTest, AnAbsentKeyIsGivenTheDefaultRecordWhichTheNextLoadReads) {
    provided->coins = 12;
    const auto first = Done(Source()->LoadDataAsync("EDITOR_USER"));
    ASSERT_TRUE(first.wasSuccessful);
    // On a first load the provider's own object is handed out, not one parsed back from the stored
    // text.
    EXPECT_EQ(first.data, provided);
    EXPECT_EQ(eng::Prefs::GetString("EDITOR_USER_Save0_SAVE"),
              tallow::SerializeRecord(*provided, false));
    // Not written to disk until something flushes.
    EXPECT_FALSE(PrefsOnDisk()->HasKey("EDITOR_USER_Save0_SAVE"));

    // A fresh default replaces the one with 12 coins, so finding 12 again proves that the second
    // load read the stored text and did not ask the provider.
    provided = VindlePlayerData::GetDefaultData();
    const auto second = Done(Source()->LoadDataAsync("EDITOR_USER"));
    EXPECT_NE(second.data, provided);
    EXPECT_EQ(second.data->coins, 12);
}

TEST_F(PrefsSourceTest, ASaveIsOnDiskWhenItAnswers) {
    provided->stars = 9;
    const auto saved = Done(Source()->SaveDataAsync("p", provided));
    EXPECT_EQ(saved.data, provided);
    // Unlike the default written by a first load, a save is flushed before its task completes.
    EXPECT_EQ(PrefsOnDisk()->GetString("p_Save0_SAVE"), tallow::SerializeRecord(*provided, false));
}

// The two failures arrive differently: a stored null gives a completed task with an unsuccessful
// result, while text that does not parse faults the task. The file source reports both as
// unsuccessful results. In either case the stored text stays as it was.
TEST_F(PrefsSourceTest, StoredNullFailsAndStoredGarbageEndsTheTask) {
    eng::Prefs::SetString("p_Save0_SAVE", "null");
    const auto empty = Done(Source()->LoadDataAsync("p"));
    EXPECT_FALSE(empty.wasSuccessful);
    EXPECT_EQ(empty.errorCode, "empty record");
    EXPECT_EQ(eng::Prefs::GetString("p_Save0_SAVE"), "null");

    eng::Prefs::SetString("p_Save0_SAVE", "{\"Coins\":");
    // The error names the preference key, so the entry at fault can be found.
    EXPECT_NE(Failure(Source()->LoadDataAsync("p")).find("preference 'p_Save0_SAVE'"),
              std::string::npos);
    EXPECT_EQ(eng::Prefs::GetString("p_Save0_SAVE"), "{\"Coins\":");
}

TEST_F(PrefsSourceTest, AKeyTheStoreCannotHoldIsAFailedSaveNotASilentOne) {
    // Not UTF-8: the store refuses the key.
    EXPECT_NE(Failure(Source()->SaveDataAsync("bad\xFF", provided)).find("did not keep"),
              std::string::npos);
}

}  // namespace
}  // namespace vindle
