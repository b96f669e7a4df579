// Starts whose saved records cannot be loaded. The player record: nothing goes on over it (its
// next save would replace the saved record), the player is told so and can try again, and a
// load that then works ends on Home as any start does. The settings: said, and the defaults
// play.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/selectable.hpp"
#include "menus/menu_canvases.hpp"
#include "menus/menu_manager.hpp"
#include "menus/settings.hpp"
#include "persistence/vindle_player_model.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

constexpr const char* kEditorsRecord = "EDITOR_USER_Save0_SAVE";

class HeadlessStartUpRetryTest : public HeadlessTest {};

TEST_F(HeadlessStartUpRetryTest, ARecordThatCannotBeLoadedIsSaidAndTriedAgainOnRequest) {
    struct Case {
        const char* what;
        const char* stored;
        const char* why;
    };
    const Case cases[] = {
        {"a stored null", "null", "empty record"},
        {"text that is no record", "{\"Coins\": ", "Save0_SAVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        log.Clear();
        eng::Prefs::DeleteAll();
        eng::Prefs::SetString(kEditorsRecord, c.stored);
        app::HeadlessRun run(FromSplash());
        MenuManager* menus = nullptr;
        for (int i = 0; i < 1200; ++i) {
            run.Step();
            menus = MenuManager::Instance();
            if (menus && menus->loadFailed && menus->loadFailed->ActiveInHierarchy())
                break;
        }
        ASSERT_TRUE(menus && menus->loadFailed && menus->loadFailed->ActiveInHierarchy())
            << "the failure is shown";
        EXPECT_GE(log.CountContaining(eng::LogLevel::Error, c.why), 1);
        EXPECT_FALSE(menus->loaderIndicator->ActiveSelf());
        EXPECT_TRUE(menus->eventSystem->ActiveSelf()) << "the retry button takes a press";

        // It waits, without going on and without writing over what is stored.
        for (int i = 0; i < 120; ++i)
            run.Step();
        EXPECT_TRUE(menus->isInitialLogin);
        EXPECT_FALSE(menus->startUpEnded);
        EXPECT_EQ(eng::Prefs::GetString(kEditorsRecord), c.stored);

        // Mended meanwhile (the record is gone, so the local copy starts it): the retry loads.
        eng::Prefs::DeleteKey(kEditorsRecord);
        MenuTemplates::ButtonAt(*menus->loader, "Failed/Panel/RetryButton").Press();
        run.Step();
        EXPECT_FALSE(menus->loadFailed->ActiveSelf());
        ASSERT_TRUE(UntilStartedUp(run));
        EXPECT_EQ(menus->currentMenuState, MenuState::Home);
        EXPECT_EQ(VindlePlayerModel::Instance()->PlayerId(), "EDITOR_USER");
        EXPECT_TRUE(eng::Prefs::HasKey(kEditorsRecord));
    }
}

TEST_F(HeadlessStartUpRetryTest, SettingsThatCannotBeLoadedAreSaidAndTheDefaultsPlay) {
    std::filesystem::create_directories(Folder() / "Saves");
    std::ofstream(Folder() / "Saves/EDITOR_USER_EDITOR_USER_SAVE.json") << "{\"MuteAudio\": tru";
    app::HeadlessRun run(FromSplash());
    ASSERT_TRUE(UntilStartedUp(run));
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "Settins failed with "), 1);
    const Settings& settings = *Settings::Instance();
    EXPECT_TRUE(settings.soundOn);
    EXPECT_TRUE(settings.musicOn);
    EXPECT_TRUE(settings.hapticOn);
}

}  // namespace
}  // namespace vindle::test
