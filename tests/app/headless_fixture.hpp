#pragma once
// Headless runs of the real Game scene on the game's own assets, with the persistent data and
// preferences in a fresh folder per test and the hub's and the level flow's static state reset
// around it.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/headless_runner.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "levels/chunk_manifest.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "tests/core/hub_fixture.hpp"

namespace vindle::test {

/// A run from the splash, as the game starts, that asks no time server.
inline app::HeadlessSettings FromSplash(int frames = 3600) {
    app::HeadlessSettings settings;
    settings.maxFrames = frames;
    settings.timeServer.host.clear();
    return settings;
}

/// Steps a run that started from the splash until the start-up has put Home up with input
/// on; false when that takes more than `limit` frames and, since the platform and the clock
/// answer from threads of their own, more than a few seconds.
inline bool UntilStartedUp(app::HeadlessRun& run, int limit = 900) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0;; ++i) {
        const MenuManager* menus = MenuManager::Instance();
        if (menus && menus->startUpEnded && menus->eventSystem &&
            menus->eventSystem->ActiveSelf() && !menus->transitionCanvas->ActiveSelf() &&
            menus->loader && !menus->loader->ActiveSelf())
            return true;
        if (i >= limit) {
            if (std::chrono::steady_clock::now() > giveUp)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        run.Step();
    }
    const MenuManager* menus = MenuManager::Instance();
    ADD_FAILURE() << "not started up at frame " << run.Frame() << ": "
                  << (!menus                                  ? "no menus"
                      : !menus->startUpEnded                  ? "the start-up runs"
                      : !menus->eventSystem->ActiveSelf()     ? "input off"
                      : menus->transitionCanvas->ActiveSelf() ? "the transition shows"
                                                              : "the loader shows");
    return false;
}

class HeadlessTest : public ::testing::Test {
protected:
    HeadlessTest() {
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("vindle-headless-") + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        eng::Paths::SetResourceRoot("");
        eng::Paths::SetPersistentDataPath(folder_.string());
        eng::Prefs::SetCurrent(
            std::make_shared<eng::PrefsStore>((folder_ / "prefs.json").string()));
        LevelManager::ResetLevelPackList();
        ChunkManifest::ResetManifest();
        ResetHubStatics();
    }
    ~HeadlessTest() override {
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        ChunkManifest::ResetManifest();
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
        eng::Paths::SetPersistentDataPath({});
        eng::Paths::SetResourceRoot("");
        std::filesystem::remove_all(folder_);
    }

    static app::HeadlessSettings AtLevel(std::string name, std::string script, int frames = 1800) {
        app::HeadlessSettings settings;
        settings.level = app::LevelChoice{0, 0, std::move(name)};
        settings.script = std::move(script);
        settings.maxFrames = frames;
        return settings;
    }

    /// The report's event names in order, without the board contacts and control changes.
    static std::vector<std::string> Story(const eng::Json& report) {
        static const std::vector<std::string> kNoise = {
            "OnBallLandedOnPlatform", "OnBallLeftPlatform", "OnPlayerControlChanged",
            "OnGameModeChanged", "OnPostDataLoad"};
        std::vector<std::string> story;
        for (const eng::Json& e : report.at("events")) {
            const std::string name = e.at("event").get<std::string>();
            if (std::find(kNoise.begin(), kNoise.end(), name) == kNoise.end())
                story.push_back(name);
        }
        return story;
    }

    const std::filesystem::path& Folder() const { return folder_; }

    /// A fresh process on an empty data folder: a fresh install.
    void FreshFolder() {
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        log.Clear();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        eng::Prefs::SetCurrent(
            std::make_shared<eng::PrefsStore>((folder_ / "prefs.json").string()));
    }

    /// The first frame a touch reaches Home in a fresh install's run from the splash (no
    /// platform); the start-up takes the same frames every time. Leaves the folder fresh.
    int FirstHomeFrame() {
        FreshFolder();
        int first = -1;
        {
            app::HeadlessRun run(FromSplash());
            if (UntilStartedUp(run))
                first = run.Frame() + 1;
        }
        FreshFolder();
        return first;
    }

    eng::LogCapture log;

private:
    std::filesystem::path folder_;
};

/// A copy of the game's assets (no sounds) where a test may break a file.
class HeadlessAssetsCopyTest : public HeadlessTest {
protected:
    HeadlessAssetsCopyTest() {
        const auto assets = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "assets";
        std::filesystem::create_directories(Folder() / "res");
        for (const char* folder :
             {"Templates", "Data", "Levels", "Chunks", "Animations", "Textures"})
            std::filesystem::copy(assets / folder, Folder() / "res" / folder,
                                  std::filesystem::copy_options::recursive);
        eng::Paths::SetResourceRoot((Folder() / "res").string());
    }
    void Put(const std::string& name, const std::string& text) {
        std::ofstream(Folder() / "res" / (name + ".json")) << text;
    }
};

}  // namespace vindle::test
