/*
 * Exercises reading, atomic writing, folder creation, deletion and stale-temporary cleanup in
 * Files against real files in a fresh TempFolder. Most tests put files down with the folder
 * helper, make one Files call, then look at the folder's names and contents as well as the
 * returned result, because a failed write must also leave the disk as it was. The out-of-space
 * case runs in a forked child, since the limit it sets applies to the whole process.
 */
#include "engine/platform/files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/platform/temp_folder.hpp"
#include "tests/support/dead_process.hpp"

using namespace eng;
using eng::test::TempFolder;

TEST(Files, ReadsTextWithoutTheByteOrderMarkAndBytesAsTheyAre) {
    TempFolder dir;
    dir.Put("bom.txt", "\xEF\xBB\xBF{\"a\":1}");
    dir.Put("empty.txt", "");

    auto text = Files::ReadAllText(dir / "bom.txt");
    ASSERT_TRUE(text) << text.Error();
    EXPECT_EQ(*text, "{\"a\":1}");
    auto bytes = Files::ReadAllBytes(dir / "bom.txt");
    ASSERT_TRUE(bytes) << bytes.Error();
    // Three mark bytes plus the seven of {"a":1} make ten; the text read of the same file gives
    // only the seven.
    EXPECT_EQ(bytes->size(), 10u);
    EXPECT_EQ((*bytes)[0], 0xEF);

    auto empty = Files::ReadAllText(dir / "empty.txt");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");
}

TEST(Files, ReadFailuresNameThePath) {
    TempFolder dir;
    // The second path is a folder, which Linux lets a program open for reading but not read, so
    // both a failed open and a failed read can be met.
    for (const std::string& path : {dir / "missing.txt", dir.Path()}) {
        auto text = Files::ReadAllText(path);
        EXPECT_FALSE(text);
        EXPECT_NE(text.Error().find(path), std::string::npos) << text.Error();
        EXPECT_FALSE(Files::ReadAllBytes(path));
    }
}

TEST(Files, AtomicWriteReplacesTheFileAndLeavesNothingElse) {
    TempFolder dir;
    const std::string target = dir / "save.json";
    ASSERT_TRUE(Files::WriteAllTextAtomic(target, "first"));
    ASSERT_TRUE(Files::WriteAllTextAtomic(target, std::string(100000, 'x')));
    EXPECT_EQ(dir.Get("save.json"), std::string(100000, 'x'));
    // Empty content is a valid write and must replace the 100000 bytes, not be taken as nothing to
    // do.
    ASSERT_TRUE(Files::WriteAllTextAtomic(target, ""));
    EXPECT_EQ(dir.Get("save.json"), "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"save.json"});
}

TEST(Files, FailedAtomicWriteKeepsTheOldStateAndNoTemporary) {
    struct Case {
        const char* what;
        const char* target;  // inside the test folder
    } cases[] = {
        {"missing folder", "nowhere/save.json"},
        {"folder is a file", "plain/save.json"},
        {"target is a folder", "folder"},
        {"no file name", "folder/"},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        dir.Put("plain", "old");
        dir.Put("folder/inside", "old");
        // Taken after the setup and compared after the failure, so a temporary left behind shows
        // up as an extra name.
        const auto before = dir.Names();

        auto written = Files::WriteAllTextAtomic(dir / c.target, "new");
        EXPECT_FALSE(written) << c.what;
        EXPECT_FALSE(written.Error().empty()) << c.what;
        EXPECT_EQ(dir.Names(), before) << c.what;
        EXPECT_EQ(dir.Get("plain"), "old") << c.what;
        EXPECT_EQ(dir.Get("folder/inside"), "old") << c.what;
    }
}

TEST(Files, WriteThatRunsOutOfSpaceKeepsTheOldFile) {
    // A file-size limit makes write() fail part-way, as a full disk would. A writer that
    // truncated the target first would lose "old" here.
    TempFolder dir;
    dir.Put("save.json", "old");
    // The limit is lowered only in the child, so the parent can still write files and report
    // results.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
        // child, so the writer's own failure path runs.
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit drops. The first 1000 of the 5000 bytes fit, so the failure comes
        // after some data has reached the disk.
        limit.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto written = Files::WriteAllTextAtomic(dir / "save.json", std::string(5000, 'n'));
        ::_exit(!written && !written.Error().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself; _exit also skips
    // destructors there, leaving the folder to the parent.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed";
    EXPECT_EQ(dir.Get("save.json"), "old");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"save.json"});
}

TEST(Files, CreateDirectoriesAndDelete) {
    TempFolder dir;
    EXPECT_TRUE(Files::CreateDirectories(dir / "a/b/c"));
    EXPECT_TRUE(Files::CreateDirectories(dir / "a/b/c/"));  // already there
    EXPECT_TRUE(Files::Exists(dir / "a/b/c"));
    dir.Put("file", "x");
    // A plain file on the way, or at the end, is a failure, unlike a folder that already exists.
    EXPECT_FALSE(Files::CreateDirectories(dir / "file/sub"));
    EXPECT_FALSE(Files::CreateDirectories(dir / "file"));

    EXPECT_TRUE(Files::Delete(dir / "file"));
    EXPECT_FALSE(Files::Exists(dir / "file"));
    EXPECT_TRUE(Files::Delete(dir / "file"));  // already gone
    EXPECT_FALSE(Files::Delete(dir / "a"));    // folders are not deleted
    EXPECT_TRUE(Files::Exists(dir / "a/b/c"));
}

TEST(Files, RemovesOnlyTemporariesOfDeadWriters) {
    const std::string deadPid = std::to_string(vindle::test::EndedProcessId());
    const std::string livePid = std::to_string(::getpid());

    TempFolder dir;
    // Only the "-3" entry has both this file's name and the number of an ended process. The others
    // each miss one condition: a live writer, another target, and a suffix that holds no process
    // number.
    dir.Put("prefs.json", "{}");
    dir.Put(".prefs.json.tmp-" + deadPid + "-3", "torn");
    dir.Put(".prefs.json.tmp-" + livePid + "-1", "in progress");
    dir.Put(".other.json.tmp-" + deadPid + "-1", "not ours");
    dir.Put(".prefs.json.tmp-notapid", "unknown");

    Files::RemoveStaleTemporaries(dir / "prefs.json");
    // The comparison depends on order: the expected names are in byte order, so the dot files come
    // first and digits sort before "notapid".
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".other.json.tmp-" + deadPid + "-1",
                                                     ".prefs.json.tmp-" + livePid + "-1",
                                                     ".prefs.json.tmp-notapid", "prefs.json"}));
}
