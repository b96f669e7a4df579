// The coin counter: the attempt's coins in the mode's form, rolled back to the last checkpoint on
// a failure, kept apart from the saved total.

#include <gtest/gtest.h>

#include "core/core_game_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/engine.hpp"
#include "tests/progression/progression_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

namespace vindle::test {
namespace {

using CoinHUDTest = ProgressionTest;

TEST_F(CoinHUDTest, TheAttemptCountReadsInTheModesForm) {
    struct Case {
        GameMode mode;
        int collected;
        const char* shown;
    };
    const Case cases[] = {
        {GameMode::Arcade, 3, "3/12"},
        {GameMode::Arcade, 0, "0/12"},
        {GameMode::Endless, 5, "05"},
        {GameMode::Endless, 123, "123"},
    };
    levels->maxCoins = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        CoreGameController::SetGameMode(c.mode, false);
        levels->LevelProgress.ResetProgress();
        coins->ResetCoinHUD();
        for (int i = 0; i < c.collected; ++i)
            coins->AddCoins(1);
        coins->UpdateText();
        EXPECT_EQ(coins->coinText->text, c.shown);
        EXPECT_EQ(levels->LevelProgress.CoinsCollected, c.collected);
    }
}

TEST_F(CoinHUDTest, ACoinCountsAtOnceButShowsOnlyWhenItLands) {
    levels->maxCoins = 4;
    coins->ResetCoinHUD();
    coins->AddCoins(1);
    EXPECT_EQ(levels->LevelProgress.CoinsCollected, 1);
    EXPECT_EQ(coins->coinText->text, "0/4");
    coins->UpdateText();
    EXPECT_EQ(coins->coinText->text, "1/4");
}

TEST_F(CoinHUDTest, AFailedAttemptGoesBackToTheLastCheckPointsCount) {
    levels->maxCoins = 12;
    struct Case {
        const char* what;
        int beforeCheckPoint;  // -1: no checkpoint reached
        int after;
        int expected;
    };
    for (const Case c : {Case{"no checkpoint", -1, 3, 0}, Case{"checkpoint at 4", 4, 2, 4}}) {
        SCOPED_TRACE(c.what);
        CoreGameController::FireEvent(CoreGameController::OnLevelRestart);
        for (int i = 0; i < c.beforeCheckPoint; ++i)
            coins->AddCoins(1);
        if (c.beforeCheckPoint >= 0)
            coins->CheckpointStoreCoins();
        for (int i = 0; i < c.after; ++i)
            coins->AddCoins(1);
        CoreGameController::FireEvent(CoreGameController::OnLevelFailed);
        EXPECT_EQ(coins->levelCoins, c.expected);
        EXPECT_EQ(levels->LevelProgress.CoinsCollected, c.expected);
        EXPECT_EQ(coins->coinText->text, std::to_string(c.expected) + "/12");
    }
}

TEST_F(CoinHUDTest, TheTotalChangesInTheRecordOnlyAndIsNotSaved) {
    record().coins = 25;
    const int storedBefore = StoredCopy()->coins;
    coins->AddTotalCoins(-10);
    EXPECT_EQ(record().coins, 15);
    EXPECT_EQ(coins->totalCoinText->text, "15");
    EXPECT_EQ(StoredCopy()->coins, storedBefore);
}

TEST_F(CoinHUDTest, ALoadedRecordShowsThePlainTotalUntilTheNextLevelStart) {
    record().coins = 7;
    coins->OnDataLoaded();
    EXPECT_EQ(coins->coinText->text, "7");
    levels->maxCoins = 2;
    CoreGameController::FireEvent(CoreGameController::OnLevelRestart);
    EXPECT_EQ(coins->coinText->text, "0/2");
}

TEST_F(CoinHUDTest, TheCounterInTheViewRedrawsAndFollowsTheZoomWithoutAllocating) {
    eng::SceneObject& rig = eng::CreateObject("CameraRig");
    auto& camera = eng::CreateObject("MainCamera", &rig.GetTransform()).AddComponent<eng::Camera>();
    levels->maxCoins = 12;
    coins->ResetCoinHUD();
    coins->AddCoins(1);
    const eng::TextRenderer& text = coins->CreateCoinText(camera, rig.GetTransform());
    EXPECT_EQ(coins->coinText.Get(), &text);
    EXPECT_EQ(text.text, "1/12") << "the new counter shows the count at once";
    Engine().RunFrames(2);

    for (GameMode mode : {GameMode::Arcade, GameMode::Endless}) {
        SCOPED_TRACE(static_cast<int>(mode));
        CoreGameController::SetGameMode(mode, false);
        coins->UpdateText();
        const std::string shown = text.text;
        AllocationCounter counter;
        for (int i = 0; i < 30; ++i) {
            coins->UpdateText();
            camera.SetOrthographicSize(5 + 0.1f * static_cast<float>(i));
            Engine().RunFrames(1);
        }
        EXPECT_EQ(counter.Count(), 0);
        EXPECT_EQ(text.text, shown);
    }
}

}  // namespace
}  // namespace vindle::test
