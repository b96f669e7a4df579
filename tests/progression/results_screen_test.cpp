// The results screen on its real canvas: the next ball's progress from the stars held before
// the win, the presentation to its end (coins counted up, medals, flying stars, buttons), a
// cloud save that raises leaving the screen usable, and the review counter in the settings.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "core/core_game_controller.hpp"
#include "core/localization.hpp"
#include "engine/platform/paths.hpp"
#include "engine/scene/templates.hpp"
#include "engine/ui/canvas.hpp"
#include "menus/menu_canvases.hpp"
#include "persistence/vindle_player_model.hpp"
#include "progression/ball_list.hpp"
#include "progression/results_screen.hpp"
#include "tests/progression/progression_fixture.hpp"

namespace vindle::test {
namespace {

/// A cloud that refuses every save with an error, as a corrupt remote record does.
class RaisingSource final : public tallow::DataSource<VindlePlayerData> {
public:
    // Not a coroutine, as the body has no co_await or co_return: the error leaves the call itself,
    // before there is a task to await. A caller therefore has to guard the call as well as the
    // await.
    eng::Task<tallow::SerializationResult<VindlePlayerData>> SaveDataAsync(
        std::string, std::shared_ptr<VindlePlayerData>) override {
        throw std::runtime_error("the remote record is corrupt");
    }
    eng::Task<tallow::SerializationResult<VindlePlayerData>> LoadDataAsync(std::string) override {
        throw std::runtime_error("no load here");
    }
};

/// The source tree's copy of a resource, before the fixture moves the root away.
const std::filesystem::path kAssets = eng::Paths::ResourceRoot();

// Swaps the fixture's bare results menu for the canvas built from the menu template and binds the
// results step to it, so the tests can read the texts, bars and buttons that a player would see.
class ResultsScreenTest : public ProgressionTest {
protected:
    ResultsScreenTest() {
        // The base constructor has already run, so this is the temporary resource folder. The
        // template and the texts have to be copied into it before the canvas is built.
        const std::filesystem::path res = eng::Paths::ResourceRoot();
        for (const char* file : {"Templates/Menus/LevelComplete.json", "Data/Localization.json"}) {
            std::filesystem::create_directories((res / file).parent_path());
            std::filesystem::copy_file(kAssets / file, res / file);
        }
        Localization::Reset();
        MenuTemplates::Register();
        canvas = eng::Instantiate(MenuTemplates::kLevelComplete, &menus->GetTransform());
        // The base fixture added a menu for the same state. It has to go, or FindMenu could return
        // that one instead of the real canvas.
        menus->menus.clear();
        menus->menus.push_back(MenuOf(MenuState::LevelComplete, *canvas));
        BindResultsScreen(*completion, *canvas);
        // The balls need 0, 10 and 20 stars. The progress figures in the tests below follow from
        // these steps.
        completion->ballList = std::make_shared<balls::BallList>(
            balls::BallList{{{"A", "", 0, 0, 1}, {"B", "", 10, 10, 1}, {"C", "", 20, 20, 1}}});
        menus->currentMenuState = MenuState::Game;
    }
    ~ResultsScreenTest() override { Localization::Reset(); }

    /// Frames until the presentation has ended (at most a minute of play).
    int PlayPresentation() {
        // One frame lets the presentation get going before the loop asks whether it is running.
        Engine().RunFrames(1);
        int frames = 1;
        while (completion->SequenceRunning() && frames < 3600) {
            Engine().RunFrames(1);
            ++frames;
        }
        // The last button's spring outlasts the presentation a little.
        Engine().RunFrames(30);
        // The 30 extra frames are not counted. A result of 3600 can mean the presentation was cut
        // off, so callers check for less.
        return frames;
    }
    bool Interactable() const {
        return menus->FindMenu(MenuState::LevelComplete)->canvasGroup->interactable;
    }
    // An unset reference counts as not shown, and so does an active object under an inactive
    // parent.
    static bool Shown(const eng::Ref<eng::RectTransform>& rect) {
        return rect && rect->GetSceneObject().ActiveInHierarchy();
    }
    // Does not check the reference, so it is for buttons already known to be set.
    static float LocalX(const eng::Ref<eng::RectTransform>& rect) {
        return rect->GetTransform().LocalPosition().x;
    }

    eng::SceneObject* canvas = nullptr;
};

TEST_F(ResultsScreenTest, TheNextBallsProgressCountsFromTheStarsHeldBeforeTheWin) {
    struct Case {
        const char* what;
        int starsBefore;
        int nextBall;  // -1: none
        float fill;
        const char* progressText;
    };
    // With 15 stars the bar runs from 10 to 20: it is half full and 5 stars are missing. The first
    // win earns three stars, so counting from the new total of 18 would show 0.8 and 2 stars
    // instead.
    const Case cases[] = {
        {"half way between two balls", 15, 20, 0.5f, "5 stars to the next ball"},
        {"just reached a ball", 10, 20, 0, "10 stars to the next ball"},
        {"from nothing", 0, 10, 0, "10 stars to the next ball"},
        {"every ball reachable", 20, -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record().stars = c.starsBefore;
        completion->starProgress = 0;
        Win(0, 0, 0, 0);
        // At 20 stars no ball needs more than is held, so there is no next ball and no bar or text
        // to check.
        if (c.nextBall < 0) {
            EXPECT_FALSE(completion->nextBall);
            continue;
        }
        ASSERT_TRUE(completion->nextBall);
        EXPECT_EQ(completion->nextBall->stars, c.nextBall);
        EXPECT_FLOAT_EQ(completion->starProgress, c.fill);
        EXPECT_FLOAT_EQ(completion->starProgressBar->fillAmount, c.fill);
        EXPECT_EQ(completion->starParams->Shown(), c.progressText);
        EXPECT_EQ(completion->currentStars, c.starsBefore);
    }
}

TEST_F(ResultsScreenTest, TwoBallsNeedingTheSameStarsFillTheBarInsteadOfDividingByZero) {
    // A catalogue the reader would refuse, as a hand-made one could still be.
    completion->ballList = std::make_shared<balls::BallList>(
        balls::BallList{{{"A", "", 0, 0, 1}, {"B", "", 10, 5, 1}, {"C", "", 20, 5, 1}}});
    record().stars = 3;
    Win(0, 0, 0, 0);
    ASSERT_TRUE(completion->nextBall);
    EXPECT_EQ(completion->nextBall->name, "B");
    // 3 stars on the way from 0 to B's 5 fill 3 / 5 = 0.6.
    EXPECT_FLOAT_EQ(completion->starProgressBar->fillAmount, 0.6f);
    // C needs what B needs: nothing lies between them to fill.
    completion->nextBall = completion->ballList->balls[2];
    // Called directly, because a win would pick B again: the search stops at the first ball that
    // needs more stars than are held.
    completion->InitialiseStarProgress(5);
    EXPECT_TRUE(std::isfinite(completion->starProgressBar->fillAmount));
    EXPECT_FLOAT_EQ(completion->starProgressBar->fillAmount, 1);
    EXPECT_EQ(completion->starParams->Shown(), "0 stars to the next ball");
}

TEST_F(ResultsScreenTest, APerfectFirstWinPlaysToTheButtonsWithEveryStarLanded) {
    record().stars = 8;
    record().coins = 3;
    // All three medals are new, so the stars go from 8 to 11 and pass ball B's 10, while the coins
    // go from 3 to 10.
    Win(0, 7, 7, 0);
    const int frames = PlayPresentation();
    EXPECT_LT(frames, 3600);
    EXPECT_EQ(record().stars, 11);
    EXPECT_EQ(record().coins, 10);
    // The counters end on the saved totals, every flown star counted once.
    EXPECT_EQ(completion->totalCoinsText->GetText(), "10");
    // The screen's own star count starts at the 8 held before the win and rises as stars land, so
    // 11 shows that none was lost or counted twice.
    EXPECT_EQ(completion->currentStars, 11);
    EXPECT_EQ(completion->totalStarsText->GetText(), "11");
    EXPECT_EQ(completion->newCoinsText->GetText(), "07");
    EXPECT_FALSE(Shown(completion->newCoinsTransform));
    // Ball B (10 stars) was reached: announced, the lock gone; C is the one the bar now shows.
    EXPECT_TRUE(completion->newBall->ActiveInHierarchy());
    EXPECT_FALSE(completion->ballLock->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(completion->starProgressBar->fillAmount, 1);
    for (const auto& medal : completion->levelCompleteStars)
        EXPECT_TRUE(medal.star->ActiveInHierarchy());
    for (const auto& button : completion->levelButtons) {
        EXPECT_TRUE(Shown(button));
        EXPECT_FLOAT_EQ(LocalX(button), LevelComplete::kButtonShownX);
    }
    // This is the first of five levels in the pack, so the set of buttons for a pack's last level
    // stays hidden.
    for (const auto& button : completion->lastLevelButtons)
        EXPECT_FALSE(Shown(button));
    EXPECT_TRUE(completion->confetti->ActiveInHierarchy());
    EXPECT_TRUE(Interactable());
}

TEST_F(ResultsScreenTest, WithoutCoinsTheTotalShowsAtOnceAndAReplayFliesNoStar) {
    record().coins = 42;
    Win(0, 0, 3, 1);  // complete only
    PlayPresentation();
    EXPECT_EQ(completion->totalCoinsText->GetText(), "42");
    EXPECT_FALSE(Shown(completion->newCoinsTransform));
    EXPECT_TRUE(completion->levelCompleteStars[LevelComplete::kComplete].star->ActiveInHierarchy());
    // An unearned medal shows its empty outline in place of the star.
    EXPECT_TRUE(
        completion->levelCompleteStars[LevelComplete::kAllCoins].emptyStar->ActiveInHierarchy());
    EXPECT_EQ(completion->currentStars, 1);

    Win(0, 0, 3, 1);  // the same again: nothing new
    PlayPresentation();
    // The replay earns no new medal, so no star flies and the count stays at 1.
    EXPECT_EQ(completion->currentStars, 1);
    EXPECT_EQ(completion->totalStarsText->GetText(), "01");
    EXPECT_TRUE(Interactable());
}

TEST_F(ResultsScreenTest, APacksLastLevelOffersReplayAndHomeInsteadOfNext) {
    record().levelsFinishedForPack = std::vector<int>{4, 0};
    // Index 4 is the last of pack 0's five levels, so there is no next level to offer within the
    // pack.
    Win(4, 0, 0, 0);
    PlayPresentation();
    for (const auto& button : completion->levelButtons)
        EXPECT_FALSE(Shown(button));
    for (const auto& button : completion->lastLevelButtons) {
        EXPECT_TRUE(Shown(button));
        EXPECT_FLOAT_EQ(LocalX(button), LevelComplete::kButtonShownX);
    }
}

TEST_F(ResultsScreenTest, ACloudSaveThatRaisesLeavesTheScreenUsable) {
    // Swaps the model's source for the raising one. The record starts again from the local save's
    // default data.
    model->Initialize(kPlayer,
                      std::make_shared<tallow::PlayerPrefsDataSourceParameters<VindlePlayerData>>(
                          "Save0", [this] { return localSave->GetDefaultData(); }),
                      std::make_shared<RaisingSource>());
    Win(0, 2, 2, 0);
    const int frames = PlayPresentation();
    EXPECT_LT(frames, 3600);
    EXPECT_TRUE(Interactable());
    for (const auto& button : completion->levelButtons)
        EXPECT_TRUE(Shown(button));
    // The error must reach the log and not vanish, while the presentation still runs to its end.
    EXPECT_GE(log.CountContaining(eng::LogLevel::Error, "remote record is corrupt"), 1);
    // The win itself is kept locally.
    ASSERT_NE(StoredCopy(), nullptr);
    // The three medals of this win are on disk although the cloud refused them, because the local
    // save does not depend on the cloud one.
    EXPECT_EQ(StoredCopy()->stars, 3);
}

TEST_F(ResultsScreenTest, AScreenLeftDuringThePresentationStaysLocked) {
    Win(0, 3, 3, 0);
    // Short enough that the presentation is still under way when it is stopped.
    Engine().RunFrames(20);
    menus->currentMenuState = MenuState::Home;
    completion->StopRoutine("LevelCompleteSequence");
    Engine().RunFrames(2);
    // The buttons are unlocked at the end of the presentation, so stopping it must not unlock a
    // screen that the player has left.
    EXPECT_FALSE(Interactable());
}

TEST_F(ResultsScreenTest, EveryEleventhArcadeResultsScreenAsksForAReview) {
    // The base fixture has no settings model, and the review counter lives in its data.
    auto& settingsModel = eng::CreateObject("SettingsModel").AddComponent<VindleSettingsModel>();
    settingsModel.Initialize(
        kPlayer,
        std::make_shared<tallow::PlayerPrefsDataSourceParameters<VindleSettingsData>>(
            "Settings", [] { return std::make_shared<VindleSettingsData>(); }),
        std::make_shared<tallow::PlayerPrefsSource<VindleSettingsData>>());
    int asked = 0;
    completion->requestReview = [&asked] { ++asked; };
    struct Step {
        int cooldownBefore;
        int cooldownAfter;
        int asked;
    };
    // The counter goes up by one per screen until it holds 10. The next screen asks and sets it
    // back to 0, which makes eleven screens from 0 to the question. A stored 14, beyond the limit,
    // also asks. The last column is the running total of questions.
    const Step steps[] = {{0, 1, 0}, {8, 9, 0}, {9, 10, 0}, {10, 0, 1}, {14, 0, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.cooldownBefore);
        settingsModel.Data()->ratingsCooldown = s.cooldownBefore;
        Win(1, 0, 0, 0);
        PlayPresentation();
        EXPECT_EQ(settingsModel.Data()->ratingsCooldown, s.cooldownAfter);
        EXPECT_EQ(asked, s.asked);
    }
}

TEST_F(ResultsScreenTest, TheDailyRunShowsItsScoresAndThePosition) {
    CoreGameController::SetGameMode(GameMode::Endless, false);
    using Lookup = std::function<void(eng::TaskCompletionSource<int>)>;
    const auto answering = [](int position) -> Lookup {
        // Answers during the call itself, so the result is already there when the screen starts to
        // wait for it.
        return [position](eng::TaskCompletionSource<int> s) { s.TrySetResult(position); };
    };
    struct Case {
        const char* what;
        Lookup lookup;
        const char* shown;
        bool noConnection;
    };
    // A single-digit position gets a smaller # in size markup, while 12 has a plain one. Position
    // 0, a missing lookup and a source dropped without an answer must all end in the no-connection
    // notice.
    const Case cases[] = {
        {"third", answering(3), "<size=150>#</size>3", false},
        {"twelfth", answering(12), "#12", false},
        {"no position", answering(0), "", true},
        {"no leaderboard to ask", nullptr, "", true},
        // The lookup gave up without an answer.
        {"lookup dropped", [](eng::TaskCompletionSource<int>) {}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        completion->playerPositionSource = c.lookup;
        // Called without Win, as the daily run has no level to set up. The same screen serves all
        // rows, so a position or notice left over from an earlier row would fail a later one.
        completion->OnLevelComplete();
        PlayPresentation();
        // No run was played: the score is 0, shown with two digits.
        EXPECT_EQ(completion->currentScore->GetText(), "00");
        EXPECT_FALSE(completion->newHighscoreText->ActiveInHierarchy());
        EXPECT_EQ(completion->positionText->GetText(), c.shown);
        EXPECT_EQ(completion->noConnection->ActiveInHierarchy(), c.noConnection);
        EXPECT_FALSE(completion->positionLoader->ActiveInHierarchy());
        EXPECT_TRUE(completion->endlessParent->ActiveInHierarchy());
        EXPECT_FALSE(completion->levelsParent->ActiveInHierarchy());
        EXPECT_TRUE(Interactable());
    }
}

TEST_F(ResultsScreenTest, APositionAnsweredAfterTheScreenWasLeftChangesNothing) {
    CoreGameController::SetGameMode(GameMode::Endless, false);
    std::optional<eng::TaskCompletionSource<int>> held;
    completion->playerPositionSource = [&held](eng::TaskCompletionSource<int> s) {
        // Keeping the source alive matters: dropping it would count as giving up, and the loader
        // would not still be showing below.
        held = std::move(s);
    };
    completion->OnLevelComplete();
    PlayPresentation();
    ASSERT_TRUE(held);
    EXPECT_TRUE(completion->positionLoader->ActiveInHierarchy()) << "still asking";
    // Leaving the screen stops the lookup; its late answer lands nowhere.
    completion->StopGetPlayerPositionCoroutine();
    // The lookup has been stopped but its source can still be answered. The frames that follow
    // give a continuation that was wrongly left alive time to change the screen.
    held->TrySetResult(4);
    Engine().RunFrames(5);
    EXPECT_EQ(completion->positionText->GetText(), "");
    EXPECT_FALSE(completion->noConnection->ActiveInHierarchy());
    EXPECT_TRUE(completion->positionLoader->ActiveInHierarchy()) << "left as it was";
}

}  // namespace
}  // namespace vindle::test
