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

// Follows a coin from pick-up to display and checks where each count lives. AddCoins raises the
// attempt's count in the level manager's progress at once, and UpdateText, called when the coin
// lands, brings the text up to date and starts the flash. Hub events start an attempt afresh or
// roll it back to the checkpoint. The total is separate: it belongs to the player's record in the
// model, and saving it is left to others.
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
        // The rows share one fixture, so the last row's count is cleared before this row's coins
        // are added.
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
    // In the second row 4 + 2 = 6 coins are held at the failure, and the two taken after the
    // checkpoint are lost.
    for (const Case c : {Case{"no checkpoint", -1, 3, 0}, Case{"checkpoint at 4", 4, 2, 4}}) {
        SCOPED_TRACE(c.what);
        CoreGameController::FireEvent(CoreGameController::OnLevelRestart);
        // With -1 this loop runs zero times and the checkpoint call below is skipped.
        for (int i = 0; i < c.beforeCheckPoint; ++i)
            coins->AddCoins(1);
        if (c.beforeCheckPoint >= 0)
            coins->CheckpointStoreCoins();
        for (int i = 0; i < c.after; ++i)
            coins->AddCoins(1);
        // The counter is not called directly: it has to hear of the failure through the hub's
        // event.
        CoreGameController::FireEvent(CoreGameController::OnLevelFailed);
        EXPECT_EQ(coins->levelCoins, c.expected);
        EXPECT_EQ(levels->LevelProgress.CoinsCollected, c.expected);
        EXPECT_EQ(coins->coinText->text, std::to_string(c.expected) + "/12");
    }
}

TEST_F(CoinHUDTest, TheTotalChangesInTheRecordOnlyAndIsNotSaved) {
    // This changes the record in memory only, so the copy on disk still holds its earlier total
    // when it is read on the next line.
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
    // The plain total has neither a maximum nor a leading zero here, unlike the total's own text,
    // which pads to two digits.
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
    // Lets the new counter and camera do their first-frame work before allocations are counted.
    Engine().RunFrames(2);

    for (GameMode mode : {GameMode::Arcade, GameMode::Endless}) {
        SCOPED_TRACE(static_cast<int>(mode));
        CoreGameController::SetGameMode(mode, false);
        // One update in the new mode before counting, so the change of form is not charged to the
        // loop.
        coins->UpdateText();
        // Copied before the counter exists, because the copy itself may allocate.
        const std::string shown = text.text;
        AllocationCounter counter;
        for (int i = 0; i < 30; ++i) {
            coins->UpdateText();
            // The size moves from 5 to 7.9 over the 30 frames, so the counter has a new zoom to
            // follow on each one.
            camera.SetOrthographicSize(5 + 0.1f * static_cast<float>(i));
            Engine().RunFrames(1);
        }
        EXPECT_EQ(counter.Count(), 0);
        EXPECT_EQ(text.text, shown);
    }
}

}  // namespace
}  // namespace vindle::test

namespace vindle::test {
namespace {

TEST_F(CoinHUDTest, TheTotalGoesToTheLivePlayersRecordAfterAPlayerChange) {
    // The record of the player who has left, as the last load notice handed it over.
    const std::shared_ptr<VindlePlayerData> left = model->Data();
    // The counter is left holding the old record, while the model below moves on to the new one
    // without a load notice.
    coins->SetCurrentData(left);
    left->coins = 40;
    // Another player: the model makes a new record and nobody is told (its load may fail).
    auto fresh = std::make_shared<VindlePlayerData>();
    fresh->coins = 3;
    model->Initialize("p2",
                      std::make_shared<tallow::PlayerPrefsDataSourceParameters<VindlePlayerData>>(
                          "Save0", [fresh] { return fresh; }),
                      std::make_shared<tallow::PlayerPrefsSource<VindlePlayerData>>());
    // If the model still held the old record, the checks below would say nothing about which of
    // the two is used.
    ASSERT_NE(model->Data(), left);
    coins->AddTotalCoins(5);
    // 3 + 5 = 8 in the live record, while the 40 of the player who left stays as it was.
    EXPECT_EQ(model->Data()->coins, 8);
    EXPECT_EQ(left->coins, 40);
    EXPECT_EQ(coins->totalCoinText->text, "08");
}

TEST_F(CoinHUDTest, ALandingPopsTheCounterAndFlashesItsTextThreeTimes) {
    coins->ResetCoinHUD();
    const eng::Color own = coins->defaultColour;
    coins->coinText->color = own;
    coins->UpdateText();
    std::vector<bool> white;
    for (int i = 0; i < 30; ++i) {
        // Sampled before the frame runs, so white[i] is the colour after i frames: white[8] is at
        // 0.16 s, just past the first change at 0.15 s.
        white.push_back(coins->coinText->color == eng::Color::White());
        Engine().RunFrames(1, 0.02f);
    }
    // White, own, white for 0.15 s each (8 frames of 0.02 s), then its own colour again.
    EXPECT_TRUE(white[0]);
    EXPECT_FALSE(white[8]);
    EXPECT_TRUE(white[16]);
    EXPECT_FALSE(white[24]);
    EXPECT_FALSE(coins->IsFlashing());
    EXPECT_EQ(coins->coinText->color, own);
    // A reset stops a flash at once.
    coins->UpdateText();
    coins->ResetCoinHUD();
    EXPECT_EQ(coins->coinText->color, own);
    EXPECT_FALSE(coins->IsFlashing());
}

}  // namespace
}  // namespace vindle::test
