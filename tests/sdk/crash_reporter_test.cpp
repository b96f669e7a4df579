// Crash-report attributes from the platform's config, their updates, the submit address, and
// the report a fatal signal leaves behind.

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "sdk/crash/android_crash_reporter.hpp"
#include "sdk/crash/crash_report_client.hpp"
#include "tests/sdk/device_fixture.hpp"

namespace vindle::sdk {
namespace {

using Keys = CrashReporter::AttributeKeys;

// The project id "proj" does not become an attribute; it belongs to the submit address. Flags are
// written as "True" and "False", and the comparison covers the order of the pairs too.
TEST(CrashReporter, ConfigToAttributesDictionary) {
    CrashReporter::Config config{"proj", "p1", "app", "1.2", "34", "Pixel", "14", false};
    EXPECT_EQ(CrashReporter::ConfigToAttributesDictionary(config),
              (CrashAttributes{
                  {"velmora.application.foreground", "False"},
                  {"velmora.application.version", "1.2"},
                  {"velmora.application.build_version", "34"},
                  {"velmora.application.id", "app"},
                  {"velmora.device.model", "Pixel"},
                  {"velmora.device.os_version", "14"},
                  {"velmora.player.id", "p1"},
              }));
    config.applicationIsInForeground = true;
    // Index 0 relies on the foreground flag being the first pair. A missing config, checked next,
    // gives no attributes instead of blank ones.
    EXPECT_EQ(CrashReporter::ConfigToAttributesDictionary(config)[0].second, "True");
    EXPECT_TRUE(CrashReporter::ConfigToAttributesDictionary(std::nullopt).empty());
}

// The id is escaped so that it stays a single segment: the slash in "../admin" becomes %2F. An id
// that is just ".." has its dots escaped as well, because a bare one would be resolved as the
// parent folder. A trailing slash on the base is not doubled.
TEST(CrashReporter, TheProjectIdIsOnePathSegmentOfAnHttpsAddress) {
    struct Case {
        const char* base;
        const char* id;
        const char* url;
    };
    const Case cases[] = {
        {"https://reports.example", "vindle", "https://reports.example/velmora/vindle/json"},
        {"https://reports.example/", "v-1.2_x~", "https://reports.example/velmora/v-1.2_x~/json"},
        {"https://reports.example", "../admin", "https://reports.example/velmora/..%2Fadmin/json"},
        {"https://reports.example", "..", "https://reports.example/velmora/%2E%2E/json"},
        {"https://reports.example", "a b?c#d",
         "https://reports.example/velmora/a%20b%3Fc%23d/json"},
        {"https://reports.example", "", ""},
        {"http://reports.example", "vindle", ""},
    };
    eng::LogCapture log;
    for (const auto& c : cases)
        EXPECT_EQ(CrashReporter::SubmitUrlFor(c.base, c.id), c.url) << c.id;
    // Two rows give no address, the empty id and the plain http base, and each logs one error.
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "will not be submitted"), 2);
}

class DeviceCrashReporterTest : public test::DevicePathTest {
protected:
    // For use after Launch, which the tests call first.
    CrashReportClient& Client() {
        auto* reporter = root->GetCrashReporter();
        EXPECT_NE(reporter, nullptr);
        EXPECT_NE(reporter->Client(), nullptr);
        return *reporter->Client();
    }
};

TEST_F(DeviceCrashReporterTest, TheClientIsTaggedFromThePlatformsConfig) {
    auto settings = Settings();
    settings.playerId = "p1";
    settings.applicationVersion = "2.0";
    settings.deviceModel = "Board";
    settings.sdkVersion = "9.9";
    settings.symbolicationId = "sym-1";
    Launch(settings);
    auto& client = Client();
    // Seven attributes come from the config, and the native SDK version is the eighth. The
    // symbolication id is kept apart from them.
    EXPECT_EQ(client.Attributes().size(), 8u);
    EXPECT_EQ(client.Attribute(std::string(Keys::PlayerID)), "p1");
    EXPECT_EQ(client.Attribute(std::string(Keys::ApplicationVersion)), "2.0");
    EXPECT_EQ(client.Attribute(std::string(Keys::DeviceModel)), "Board");
    EXPECT_EQ(client.Attribute(std::string(Keys::ApplicationForeground)), "True");
    EXPECT_EQ(client.Attribute(std::string(Keys::NativeSdkVersion)), "9.9");
    EXPECT_EQ(client.SymbolicationId(), "sym-1");
    EXPECT_EQ(client.GetOptions().submitUrl, "https://crash-reports.invalid/velmora/vindle/json");
    EXPECT_TRUE(client.GetOptions().reportingEnabled);
    EXPECT_TRUE(std::filesystem::is_directory(client.GetOptions().databaseFolder));
}

TEST_F(DeviceCrashReporterTest, ConfigChangesUpdateTheAttributes) {
    Launch();
    platform->SetApplicationForeground(false);
    platform->SwitchPlayer("p2", "Two");
    // Both changes must have been delivered before the attributes are read.
    platform->WaitUntilIdle();
    auto& client = Client();
    EXPECT_EQ(client.Attribute(std::string(Keys::ApplicationForeground)), "False");
    EXPECT_EQ(client.Attribute(std::string(Keys::PlayerID)), "p2");
    // This value is not among the config's attributes, so an update must leave it in place and not
    // replace the whole set.
    EXPECT_EQ(client.Attribute(std::string(Keys::NativeSdkVersion)), "orvane-stand-in-1.0");
}

// Setup has to be repeatable. The client must stay the same object, and a second listener would
// show as two log lines for one player switch.
TEST_F(DeviceCrashReporterTest, ASecondSetupChangesNothing) {
    Launch();
    auto* reporter = root->GetCrashReporter();
    CrashReportClient* client = reporter->Client();
    // Starts after Launch, so the lines of the first setup are not counted.
    eng::LogCapture log;
    reporter->Setup();
    EXPECT_EQ(reporter->Client(), client);
    // One listener registered: one conversion per change.
    platform->SwitchPlayer("p2", "Two");
    platform->WaitUntilIdle();
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Info, "AndroidCrashReporter playerID=p2"), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "AndroidCrashReporter Setup"), 0);
}

// Text is passed straight to the listener where a config object belongs. The failure must stay
// inside the callback, and the attributes keep their last good values.
TEST_F(DeviceCrashReporterTest, AConfigThatDoesNotReadIsLogged) {
    Launch();
    auto* reporter = dynamic_cast<AndroidCrashReporter*>(root->GetCrashReporter());
    ASSERT_NE(reporter, nullptr);
    eng::LogCapture log;
    const JavaValue args[] = {std::string("not a config")};
    EXPECT_NO_THROW(reporter->Listener()->Invoke("onConfigChanged", args));
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "config change failed"), 1);
    EXPECT_EQ(Client().Attribute(std::string(Keys::PlayerID)), "local_player");
}

// Carries the folder to the child process. The threadsafe death test style runs the test binary
// again, so the child repeats the test body and shares no variables with the parent, but it does
// inherit the environment.
constexpr char kCrashFolder[] = "VINDLE_SDK_CRASH_FOLDER";

// Being volatile, it must be read on every call, so the compiler cannot conclude that the
// recursion never ends.
volatile bool gNeverTrue = false;

// Deep enough to run out of any stack: each call keeps a kilobyte live.
[[gnu::noinline]] int Overflow(int depth) {
    volatile char frame[1024];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    if (gNeverTrue)
        return frame[0];
    // Reading the frame after the inner call keeps it live and stops the call from being turned
    // into a loop. With a kilobyte each, 8192 calls are enough to fill an 8 MiB stack.
    return Overflow(depth + 1) + frame[depth % sizeof frame];
}

struct FatalCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* what;
    int signal;
    // A plain function pointer, so the lambdas given for it cannot capture.
    void (*crash)();
};

class FatalSignals : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalSignals, LeaveAReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child writes into the parent's folder and makes none of its own.
    const char* inherited = std::getenv(kCrashFolder);
    std::optional<test::TempFolder> temp;
    if (!inherited)
        temp.emplace();
    const std::string folder = inherited ? inherited : temp->Path() + "/reports";
    // Must be set before the death test starts, because the child reads it at the top of its own
    // run.
    setenv(kCrashFolder, folder.c_str(), 1);

    const FatalCase& c = GetParam();
    // Dies of the signal, or, under a sanitizer that handles it after us, exits with an error.
    const auto diedOfIt = [](int status) {
        return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    };
    // The client is built inside the statement, so its signal handling is installed in the child
    // and not in the test runner. The player id changes from p1 to p2 before the crash, so the
    // report must carry the values as they stood at the signal, not those from construction.
    EXPECT_EXIT(
        {
            CrashReportClient client({"https://r.example/velmora/v/json", true, folder, true},
                                     {{"velmora.player.id", "p1"}});
            client.SetAttribute("velmora.player.id", "p2");
            client.SetSymbolicationId("sym");
            c.crash();
        },
        diedOfIt, "");
    // Without this, the next case in the same process would take itself for a child and write into
    // this case's folder.
    unsetenv(kCrashFolder);

    std::vector<std::filesystem::path> reports;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        reports.push_back(entry.path());
    // Asserted because the first report is opened next. One crash must leave one file, even if a
    // sanitizer also handles the signal.
    ASSERT_EQ(reports.size(), 1u);
    std::ifstream in(reports[0]);
    // A report that was cut short fails here, since parsing throws.
    eng::Json report = eng::Json::parse(in);
    EXPECT_EQ(report["signal"], c.signal);
    EXPECT_EQ(report["attributes"]["velmora.player.id"], "p2");
    EXPECT_EQ(report["symbolicationId"], "sym");
    EXPECT_EQ(report["submitUrl"], "https://r.example/velmora/v/json");
}

// The overflow case is the harder one: the stack is used up when SIGSEGV arrives, so a report can
// be written only if the handler runs on a stack of its own.
INSTANTIATE_TEST_SUITE_P(CrashReportClient, FatalSignals,
                         ::testing::Values(FatalCase{"Abort", SIGABRT, [] { std::abort(); }},
                                           FatalCase{"StackOverflow", SIGSEGV,
                                                     [] { (void)Overflow(0); }}),
                         [](const auto& test) { return std::string(test.param.what); });

// With reporting off, no report path is set and the folder is not even created, yet the attributes
// can still be read, so callers need no special case.
TEST(CrashReportClient, WithReportingOffNothingIsCaught) {
    test::TempFolder temp;
    CrashReportClient client({"", false, temp.Path() + "/reports", true}, {{"k", "v"}});
    EXPECT_TRUE(client.ReportPath().empty());
    EXPECT_FALSE(std::filesystem::exists(temp.Path() + "/reports"));
    EXPECT_EQ(client.Attribute("k"), "v");
}

}  // namespace
}  // namespace vindle::sdk
