#pragma once
// What the SDK's tests share: a fresh persistent data folder, a clean SDK (no root, no bridge),
// and waiting for a task while pumping the main-thread queue as frames would.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/routine/task.hpp"

namespace vindle::sdk::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

/// Pumps MainThread::Drain until `done` holds; false after `timeout`.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

/// The task's value once it completes, pumping meanwhile; rethrows its error. A task that
/// never completes fails the test (and throws, so the test stops there).
template <class T>
T Await(const eng::Task<T>& task) {
    if (!PumpUntil([&] { return task.IsCompleted(); }))
        throw std::runtime_error("the task never completed");
    if constexpr (std::is_void_v<T>)
        task.Result();
    else
        return task.Result();
}

/// The message of the task's error; fails the test when it succeeded.
template <class T>
std::string AwaitFailure(const eng::Task<T>& task) {
    if (!PumpUntil([&] { return task.IsCompleted(); }))
        throw std::runtime_error("the task never completed");
    if (!task.IsFaulted()) {
        ADD_FAILURE() << "the task succeeded";
        return {};
    }
    try {
        std::rethrow_exception(task.Exception());
    } catch (const std::exception& e) {
        return e.what();
    }
}

/// Records the main thread, points the persistent data folder at a fresh folder and clears
/// the SDK's class-wide state before and after each test.
class SdkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string DataPath() const { return folder_.Path(); }

private:
    TempFolder folder_;
};

}  // namespace vindle::sdk::test
