#pragma once
// The results and the coin counter on a running engine: the hub, a level manager over level
// orders of its own (pack 0: P0_1..P0_5, pack 1: P1_1, P1_2), the player record on the
// key-value source with its local copy, and the coin counter, menus and results screen. The
// persistent data and the preferences live in a fresh folder.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/world.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/player_prefs_source.hpp"
#include "persistence/vindle_player_model.hpp"
#include "progression/coin_hud.hpp"
#include "progression/level_complete.hpp"
#include "tests/core/hub_fixture.hpp"
#include "tests/persistence/record_fixture.hpp"

namespace vindle::test {

class ProgressionTest : public HubTest {
protected:
    static constexpr const char* kPlayer = "p1";

    ProgressionTest() {
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("vindle-progression-") + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "res/Levels");
        std::ofstream(folder_ / "res/Levels/LevelOrder_0.json")
            << R"({"LevelOrder": ["P0_1", "P0_2", "P0_3", "P0_4", "P0_5"]})";
        std::ofstream(folder_ / "res/Levels/LevelOrder_1.json")
            << R"({"LevelOrder": ["P1_1", "P1_2"]})";
        eng::Paths::SetResourceRoot((folder_ / "res").string());
        eng::Paths::SetPersistentDataPath((folder_ / "data").string());
        eng::Prefs::SetCurrent(
            std::make_shared<eng::PrefsStore>((folder_ / "prefs.json").string()));
        LevelManager::ResetLevelPackList();

        eng::CreateObject("Hub").AddComponent<CoreGameController>();
        localSave = &eng::CreateObject("LocalSave").AddComponent<LocalSave>();
        model = &eng::CreateObject("PlayerModel").AddComponent<VindlePlayerModel>();
        StartKeyValueRecord(*localSave, *model, kPlayer);
        levels = &eng::CreateObject("LevelManager").AddComponent<LevelManager>();
        coins = &eng::CreateObject("CoinHUD").AddComponent<CoinHUD>();
        coins->coinText = &eng::CreateObject("CoinText").AddComponent<eng::TextRenderer>();
        coins->totalCoinText = &eng::CreateObject("TotalText").AddComponent<eng::TextRenderer>();
        menus = &eng::CreateObject("MenuManager").AddComponent<MenuManager>();
        menus->menus.push_back(
            MenuOf(MenuState::LevelComplete, eng::CreateUiObject("ResultsMenu")));
        completion = &eng::CreateObject("LevelComplete").AddComponent<LevelComplete>();
        Engine().RunFrames(1);
    }
    ~ProgressionTest() override {
        LevelManager::ResetLevelPackList();
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
        eng::Paths::SetPersistentDataPath({});
        eng::Paths::SetResourceRoot("");
        std::filesystem::remove_all(folder_);
    }

    VindlePlayerData& record() { return *model->Data(); }
    /// Wins level `index` of the saved pack with this attempt's counters.
    void Win(int index, int coinsCollected, int maxCoins, int boostersUsed) {
        levels->currentLevelIndex = index;
        levels->maxCoins = maxCoins;
        levels->LevelProgress.ResetProgress();
        levels->LevelProgress.CoinsCollected = coinsCollected;
        levels->LevelProgress.BoostersUsed = boostersUsed;
        completion->OnLevelComplete();
    }
    /// The local copy as a new run would read it from disk.
    std::shared_ptr<VindlePlayerData> StoredCopy() const {
        eng::PrefsStore disk((folder_ / "prefs.json").string());
        return tallow::ParseRecord<VindlePlayerData>(disk.GetString(LocalSave::Key(kPlayer, "")),
                                                     "local copy");
    }

    eng::LogCapture log;
    LocalSave* localSave = nullptr;
    VindlePlayerModel* model = nullptr;
    LevelManager* levels = nullptr;
    CoinHUD* coins = nullptr;
    MenuManager* menus = nullptr;
    LevelComplete* completion = nullptr;

private:
    std::filesystem::path folder_;
};

}  // namespace vindle::test
