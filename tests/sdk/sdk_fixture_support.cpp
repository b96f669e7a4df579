/*
 * Gives each test a scratch folder and a reset of the SDK's class-wide state on both sides, and
 * lets it wait for tasks by pumping the main-thread queue.
 */
#include <thread>

#include "engine/platform/paths.hpp"
#include "engine/routine/main_thread.hpp"
#include "sdk/core/android_sdk.hpp"
#include "sdk/core/velmora_games_sdk.hpp"
#include "sdk/crash/crash_reporter.hpp"
#include "tests/sdk/sdk_fixture.hpp"

namespace vindle::sdk::test {

TempFolder::TempFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("vindle-sdk-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // Process ids get reused, so a folder left by an earlier run may carry this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Draining comes before the check, so even a zero timeout gets one full pass.
        eng::MainThread::Drain();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "gave up waiting after " << timeout.count() << " ms";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SdkTest::SetUp() {
    eng::MainThread::SetMainThread();
    eng::Paths::SetPersistentDataPath(folder_.Path());
    CrashReporter::SetSettings({});
    VelmoraGamesSdk::SetInstance(nullptr);
    AndroidSdk::StaticInit();
}

void SdkTest::TearDown() {
    VelmoraGamesSdk::SetInstance(nullptr);
    AndroidSdk::StaticInit();
    // Runs out work that is still queued, which would otherwise reach the next test.
    eng::MainThread::Drain();
    eng::Paths::SetPersistentDataPath({});
}

}  // namespace vindle::sdk::test
