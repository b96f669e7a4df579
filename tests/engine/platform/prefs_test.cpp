/*
 * Checks PrefsStore, a typed key-value store kept as a JSON file, and Prefs, the static front that
 * forwards to a current store. The usual path is to set values in memory, call Save, then open a
 * second store on the same path, which proves the data went through the disk. Other tests give the
 * store damaged, linked or unmovable files and check that it sets them aside or leaves them alone
 * rather than destroying them. The last two parts cover a reader on another thread and writers
 * killed in the middle of saving.
 */
#include "engine/platform/prefs.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/paths.hpp"
#include "tests/engine/platform/temp_folder.hpp"

using namespace eng;
using eng::test::TempFolder;

TEST(Prefs, EachTypeSurvivesASaveWithItsType) {
    TempFolder dir;
    const std::string path = dir / "prefs.json";
    {
        PrefsStore store(path);
        // Holds non-ASCII bytes, quotes and a newline, so it survives only if the text is escaped
        // on writing and unescaped on reading.
        store.SetString("name", "\xC3\xA9t\xC3\xA9 \"quoted\"\n");
        store.SetString("empty", "");
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        store.SetInt("zero", 0);
        store.SetFloat("tenth", 0.1f);
        store.SetFloat("whole", 3.0f);
        store.SetFloat("tiny", -1e-30f);
        // Keys are data, whatever they look like.
        store.SetString("../../etc/passwd", "key");
        store.SetString("player/1 . languageKey", "fr");
        ASSERT_TRUE(store.Save());
    }
    // The first store is already gone, so every value below can only have come from the file.
    PrefsStore loaded(path);
    EXPECT_EQ(loaded.GetString("name"), "\xC3\xA9t\xC3\xA9 \"quoted\"\n");
    EXPECT_TRUE(loaded.HasKey("empty"));
    // The default shows that a stored empty string counts as a value and not as a missing key; the
    // zero below does the same for ints.
    EXPECT_EQ(loaded.GetString("empty", "default"), "");
    EXPECT_EQ(loaded.GetInt("min"), INT_MIN);
    EXPECT_EQ(loaded.GetInt("max"), INT_MAX);
    EXPECT_EQ(loaded.GetInt("zero", 7), 0);
    EXPECT_EQ(loaded.GetFloat("tenth"), 0.1f);  // bit for bit
    EXPECT_EQ(loaded.GetFloat("whole"), 3.0f);
    EXPECT_EQ(loaded.GetFloat("tiny"), -1e-30f);
    EXPECT_EQ(loaded.GetString("../../etc/passwd"), "key");
    EXPECT_EQ(loaded.GetString("player/1 . languageKey"), "fr");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});

    // A value read as another type gives the default; in particular 3.0 stays a float.
    EXPECT_EQ(loaded.GetInt("whole", -1), -1);
    // Types are not converted in either direction: an int 0 is not read as a float, just as 3.0 is
    // not read as an int.
    EXPECT_EQ(loaded.GetFloat("zero", -1.0f), -1.0f);
    EXPECT_EQ(loaded.GetString("max", "d"), "d");
    EXPECT_EQ(loaded.GetInt("name", -1), -1);
    EXPECT_EQ(loaded.GetInt("absent", 5), 5);
    EXPECT_FALSE(loaded.HasKey("absent"));
}

TEST(Prefs, WritesStayInMemoryUntilSave) {
    TempFolder dir;
    const std::string path = dir / "prefs.json";
    PrefsStore store(path);
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(Files::Exists(path));  // nothing to write yet

    store.SetInt("a", 1);
    store.SetInt("b", 2);
    // Each temporary store loads the file afresh, so it shows what has been saved while the first
    // store shows what is in memory.
    EXPECT_FALSE(PrefsStore(path).HasKey("a"));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PrefsStore(path).GetInt("a"), 1);

    store.DeleteKey("a");
    EXPECT_FALSE(store.HasKey("a"));
    // A deletion is also only in memory until the next Save, so the file still has the key here.
    EXPECT_TRUE(PrefsStore(path).HasKey("a"));
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(PrefsStore(path).HasKey("a"));
    EXPECT_EQ(PrefsStore(path).GetInt("b"), 2);

    store.DeleteAll();
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(PrefsStore(path).HasKey("b"));
}

TEST(Prefs, SaveCreatesTheFolder) {
    TempFolder dir;
    PrefsStore store(dir / "deep/er/prefs.json");
    store.SetInt("x", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PrefsStore(dir / "deep/er/prefs.json").GetInt("x"), 1);
}

TEST(Prefs, RefusesValuesTheFileCannotHold) {
    TempFolder dir;
    PrefsStore store(dir / "prefs.json");
    store.SetFloat("f", 2.5f);
    // Capturing starts after the valid 2.5, and the five calls that follow must each log one
    // error.
    LogCapture log;
    // JSON has no way to write NaN or infinity as a number.
    store.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    store.SetFloat("f", std::numeric_limits<float>::infinity());
    // Three kinds of invalid UTF-8: a lead byte without its second byte, an encoded surrogate
    // (U+D800), and a two-byte form of "/", which needs only one. The last is in the key, so keys
    // are checked as well as values.
    store.SetString("s", "bad \xC3");
    store.SetString("s", "surrogate \xED\xA0\x80");
    store.SetString("overlong \xC0\xAF", "v");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "not stored"), 5);
    // A refused write leaves the earlier value in place instead of clearing it.
    EXPECT_EQ(store.GetFloat("f"), 2.5f);
    EXPECT_FALSE(store.HasKey("s"));
    // The rest of the store still saves.
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(PrefsStore(dir / "prefs.json").GetFloat("f"), 2.5f);
}

TEST(Prefs, KeepsMembersItDoesNotUnderstand) {
    TempFolder dir;
    dir.Put("prefs.json", R"({"flag": true, "list": [1, 2], "big": 99999999999, "n": 4})");
    PrefsStore store(dir / "prefs.json");
    // 99999999999 is above INT_MAX (2147483647), so an int read gives the default instead of a
    // cut-off number, yet the member is saved back whole.
    EXPECT_EQ(store.GetInt("big", -1), -1);
    EXPECT_TRUE(store.HasKey("flag"));
    store.SetInt("n", 5);
    ASSERT_TRUE(store.Save());
    // Parsed directly from the file, because the store has no getter for a bool or a list.
    auto again = nlohmann::json::parse(dir.Get("prefs.json"));
    EXPECT_EQ(again["flag"], true);
    EXPECT_EQ(again["list"], nlohmann::json::array({1, 2}));
    EXPECT_EQ(again["big"], 99999999999);
    EXPECT_EQ(again["n"], 5);
}

TEST(Prefs, BadFileIsKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"torn", R"({"a": 1, "b": "unfini)"},
        {"empty", ""},
        {"not an object", "[1, 2]"},
        {"bare text", "\"text\""},
        {"invalid UTF-8", "{\"a\": \"\xFF\"}"},
        // Deeper than any save can copy or write back.
        {"nested 80000 deep", "{\"a\": " + std::string(80000, '[') + std::string(80000, ']') + "}"},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        dir.Put("prefs.json", c.content);
        // With number 1 taken, the bad file must go to number 2; reusing the name would destroy
        // the earlier copy.
        dir.Put("prefs.json.corrupt-1", "an earlier one");
        LogCapture log;
        PrefsStore store(dir / "prefs.json");
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "prefs.json.corrupt-2"), 1) << c.what;
        // The torn case has a complete "a": 1 before the break, but nothing is salvaged from a
        // file that does not parse.
        EXPECT_FALSE(store.HasKey("a")) << c.what;
        EXPECT_EQ(dir.Get("prefs.json.corrupt-2"), c.content) << c.what;
        EXPECT_EQ(dir.Get("prefs.json.corrupt-1"), "an earlier one") << c.what;

        store.SetInt("a", 2);
        ASSERT_TRUE(store.Save()) << c.what;
        EXPECT_EQ(PrefsStore(dir / "prefs.json").GetInt("a"), 2) << c.what;
        // Saving the new prefs.json must not touch the copy set aside.
        EXPECT_EQ(dir.Get("prefs.json.corrupt-2"), c.content) << c.what;
    }
}

TEST(Prefs, ALinkLeadingOutOfTheFolderIsSetAsideAndNeverWrittenThrough) {
    TempFolder dir;
    TempFolder outside;
    outside.Put("elsewhere.json", R"({"a": 1})");
    std::filesystem::create_symlink(outside / "elsewhere.json", dir / "prefs.json");
    LogCapture log;
    PrefsStore store(dir / "prefs.json");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "through a symbolic link"), 1);
    // The link itself was renamed, not the file it points to, so the path is free for a regular
    // file and the outside file keeps its content.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "prefs.json.corrupt-1"));
    store.SetInt("b", 2);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(outside.Get("elsewhere.json"), R"({"a": 1})");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "prefs.json"));
    EXPECT_EQ(PrefsStore(dir / "prefs.json").GetInt("b"), 2);

    // One that stays in the folder is followed.
    TempFolder here;
    here.Put("real.json", R"({"c": 3})");
    // The target is in the same folder as the link, so the value is read through it.
    std::filesystem::create_symlink(here / "real.json", here / "prefs.json");
    EXPECT_EQ(PrefsStore(here / "prefs.json").GetInt("c"), 3);
}

TEST(Prefs, UnreadableFileIsKeptAside) {
    TempFolder dir;
    // Creates a folder named prefs.json, so the path exists but cannot be read as a file; it is
    // renamed with its content.
    dir.Put("prefs.json/inside", "a folder where the file should be");
    LogCapture log;
    PrefsStore store(dir / "prefs.json");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "prefs.json.corrupt-1"), 1);
    EXPECT_EQ(dir.Get("prefs.json.corrupt-1/inside"), "a folder where the file should be");
    store.SetInt("a", 1);
    EXPECT_TRUE(store.Save());
}

TEST(Prefs, BadFileThatCannotBeMovedIsNeverOverwritten) {
    TempFolder dir;
    dir.Put("prefs.json", "{torn");
    const std::string folder = dir.Path();
    // Make the folder refuse renames: read-only for ordinary users, immutable for root.
    ::chmod(folder.c_str(), 0555);
    // The descriptor stays open because the flag is set, and later cleared, through it.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    bool immutable = false;
    if (::geteuid() == 0 && fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // Root ignores permission bits, so the read-only mode alone would not stop a rename; the
        // immutable flag stops root too. The old flags are kept to be put back.
        int set = flags | FS_IMMUTABLE_FL;
        immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &set) == 0;
    }
    // Must run on every way out, or the folder could not be emptied afterwards. The flag is
    // cleared first because an immutable folder refuses chmod as well.
    auto restore = [&] {
        if (immutable)
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        if (fd >= 0)
            ::close(fd);
        ::chmod(folder.c_str(), 0755);
    };
    // Some file systems and containers do not allow the flag, and then root could rename the file
    // and the test would prove nothing.
    if (::geteuid() == 0 && !immutable) {
        restore();
        GTEST_SKIP() << "cannot make a folder refuse renames here";
    }

    LogCapture log;
    PrefsStore store(dir / "prefs.json");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "will not overwrite"), 1);
    store.SetInt("a", 1);
    // The result is kept and the folder restored before anything is checked, so a failed check
    // cannot leave it locked.
    auto saved = store.Save();
    restore();
    EXPECT_FALSE(saved);
    EXPECT_EQ(dir.Get("prefs.json"), "{torn");
    EXPECT_EQ(store.GetInt("a"), 1);  // still there for the rest of the run
}

TEST(Prefs, ReadersOnAnotherThreadSeeWholeValues) {
    TempFolder dir;
    PrefsStore store(dir / "prefs.json");
    // Set before the reader starts, so it never meets a missing key, whose default would not be 64
    // characters long and would count as torn.
    store.SetString("k", std::string(64, 'a'));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            std::string v = store.GetString("k");
            // Each value is one letter repeated 64 times, so a mix of letters means two writes
            // were seen at once. The size test comes first, which keeps v[0] from being read on an
            // empty string.
            if (v.size() != 64 || v.find_first_not_of(v[0]) != std::string::npos)
                ++torn;
            store.HasKey("other");
        }
    });
    for (int i = 0; i < 200; ++i) {
        store.SetString("k", std::string(64, static_cast<char>('a' + i % 26)));
        // Adds and rewrites seven more keys, other0 to other6, so the store's contents change
        // shape while the reader looks keys up.
        store.SetInt("other" + std::to_string(i % 7), i);
        if (i % 50 == 0) {
            EXPECT_TRUE(store.Save());  // no early return: the reader must be joined
        }
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

TEST(Prefs, FacadeUsesTheCurrentStoreOrTheDefaultFile) {
    TempFolder dir;
    auto memory = std::make_shared<PrefsStore>("");
    // The test keeps its own pointer to the store, so it can check directly that the static calls
    // land there.
    Prefs::SetCurrent(memory);
    Prefs::SetInt("AllowNotifications", 1);
    EXPECT_EQ(memory->GetInt("AllowNotifications"), 1);
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});

    // The folder is set before the current store is dropped, so the default store that Prefs opens
    // next has its file in dir.
    Paths::SetPersistentDataPath(dir.Path());
    Prefs::SetCurrent(nullptr);
    EXPECT_FALSE(Prefs::HasKey("AllowNotifications"));
    EXPECT_EQ(Prefs::Current()->FilePath(), dir / "prefs.json");
    Prefs::SetString("Levels", "{}");
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(PrefsStore(dir / "prefs.json").GetString("Levels"), "{}");

    // Prefs gets a replacement store before the folder setting is cleared, so later calls do not
    // go on using the one tied to dir.
    Prefs::SetCurrent(std::make_shared<PrefsStore>(""));
    Paths::SetPersistentDataPath("");
}

namespace {

// The text depends only on n: 7 gives "7:payload 7 payload 7 " and so on to at least 32768
// characters. The number in a file therefore tells what the whole payload must be, and a mix of
// two saves cannot match.
std::string Payload(int n) {
    std::string text = std::to_string(n) + ":";
    while (text.size() < 32768)
        text += "payload " + std::to_string(n) + " ";
    return text;
}

}  // namespace

// A writer killed at any moment leaves a file that loads, holding one whole save.
TEST(PrefsCrash, KilledWriterLeavesTheOldOrTheNewFile) {
    TempFolder dir;
    const std::string path = dir / "prefs.json";
    // A fixed seed repeats the same delays in each run, though where the kill lands still depends
    // on scheduling.
    Rng rng(2024);
    int last = 0;
    for (int round = 0; round < 200; ++round) {
        // The child uses this pipe to say that its first save is complete.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // Loads what the previous killed writer left, so the count carries on from round to
            // round.
            PrefsStore store(path);
            int n = store.GetInt("n");
            // Saves without end and reports only once, after the first success; the loop stops by
            // itself only on an error, with code 3 or 4.
            for (bool told = false;; told = true) {
                ++n;
                store.SetInt("n", n);
                store.SetString("payload", Payload(n));
                if (!store.Save())
                    ::_exit(3);
                if (!told && ::write(ready[1], "x", 1) != 1)
                    ::_exit(4);
            }
        }
        ::close(ready[1]);
        char byte;
        // Blocks until the first save is done. The parent has closed its own write end, so if the
        // child dies early the read returns 0 instead of waiting forever.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "writer died in round " << round;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(rng.Range(0, 4000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that left by itself with 3 or 4 was not ended by a signal, so a failed save is
        // caught here and not mistaken for a kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed in round " << round;

        LogCapture log;
        PrefsStore store(path);
        ASSERT_EQ(log.CountContaining(LogLevel::Error, ""), 0) << "round " << round;
        const int n = store.GetInt("n");
        // If last is 5, the child saves 6 before it reports and perhaps 7 and 8 before it dies.
        // Any of these may be in the file, but 5 would mean a finished save was lost.
        ASSERT_GT(n, last) << "round " << round;  // the save reported before the kill is there
        ASSERT_EQ(store.GetString("payload"), Payload(n)) << "round " << round;
        last = n;
    }
    // Loading cleared the temporaries of the killed writers.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});
}
