#pragma once
// What the save layer's tests share: a fresh persistent data folder with its own preferences
// file, a fixed clock, and an engine for the tests that need components and frames.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/engine.hpp"
#include "persistence/date_time_offset.hpp"

namespace vindle::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }
    /// Writes a file directly, bypassing the code under test.
    void Put(std::string_view name, std::string_view bytes) const;
    /// Exact bytes of a file, or "<missing>".
    std::string Get(std::string_view name) const;
    /// Every file below the folder, relative and sorted.
    std::vector<std::string> Files() const;

private:
    std::filesystem::path path_;
};

/// 2025-03-04T05:06:07+02:00, day 20151 of the daily clock.
tallow::DateTimeOffset FixedNow();
inline constexpr float kToday = 20151.0f;

/// Persistent data under a fresh folder, preferences in "<folder>/prefs.json", the save clock
/// fixed at FixedNow() and kToday. Everything goes back to the defaults afterwards.
class PersistenceTest : public ::testing::Test {
protected:
    PersistenceTest();
    ~PersistenceTest() override;

    /// The preferences as a new process would read them from disk.
    std::unique_ptr<eng::PrefsStore> PrefsOnDisk() const;
    std::string PrefsPath() const { return folder / "prefs.json"; }

    eng::LogCapture log;
    TempFolder folder;
};

/// PersistenceTest with a running engine.
class PersistenceSceneTest : public PersistenceTest {
protected:
    void Frame(int count = 1) { engine.RunFrames(count); }
    eng::Engine engine;
};

}  // namespace vindle::test
