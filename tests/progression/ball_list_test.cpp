// The ball catalogue: what a playable catalogue must hold, and the answers the results screen
// and the ball in play take from it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/json.hpp"
#include "progression/ball_list.hpp"

namespace vindle::test {
namespace {

using balls::BallData;
using balls::BallList;

// Checks that the catalogue reader refuses bad data by name, and that the lookups by stars, by
// position and by unlocked entries hold at their edges. The reader is tested on JSON text, while
// the lookups run on small lists built here, where just the star need and the name made from it
// vary. These lists skip the reader's checks, so a test has to pass star needs in rising order
// itself.
BallList Catalogue(std::initializer_list<int> starNeeds) {
    BallList list;
    for (int stars : starNeeds)
        list.balls.push_back(BallData{"Ball_" + std::to_string(stars), "", 10, stars, 1});
    return list;
}

TEST(BallListTest, TheGamesCatalogueReadsAndStartsFree) {
    const BallList list = BallList::Load();
    ASSERT_FALSE(list.balls.empty());
    EXPECT_EQ(list.balls.front().stars, 0);
    EXPECT_EQ(list.balls.front().coins, 0);
}

TEST(BallListTest, UnplayableCataloguesAreRefusedNamingTheMember) {
    struct Case {
        const char* json;
        const char* names;
    };
    // Star needs must rise strictly: an equal need (5, 5) is refused like a falling one (5, 3),
    // and the error names the later ball of the pair.
    const Case cases[] = {
        {R"({"Balls": []})", "Balls"},
        {R"({"Balls": [{"Stars": 2}]})", "Balls[0].Stars"},
        {R"({"Balls": [{"Stars": 0}, {"Stars": 5}, {"Stars": 5}]})", "Balls[2].Stars"},
        {R"({"Balls": [{"Stars": 0}, {"Stars": 5}, {"Stars": 3}]})", "Balls[2].Stars"},
        {R"({"Balls": [{"Stars": 0, "Coins": -1}]})", "Balls[0].Coins"},
        {R"({"Balls": [{"Stars": 0, "ScoreMultiplier": 0}]})", "Balls[0].ScoreMultiplier"},
        {R"({"Balls": [{"Stars": "three"}]})", "Balls[0].Stars"},
        {R"([1, 2])", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            BallList::Read(c.json, "BallList.json");
            ADD_FAILURE() << "read without an error";
        } catch (const eng::JsonError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("BallList.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.names), std::string::npos) << what;
        }
    }
}

TEST(BallListTest, TheNextBallIsTheFirstNeedingMoreStarsThanHeld) {
    const BallList list = Catalogue({0, 10, 20, 35});
    struct Case {
        int stars;
        int next;  // -1: none
        float previous;
    };
    // A need equal to the stars held counts as reached: with 10 stars the next ball is the one at
    // 20, and the ball before it needs 10.
    const Case cases[] = {{0, 10, 0},   {9, 10, 0},  {10, 20, 10},
                          {34, 35, 20}, {35, -1, 0}, {500, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        const BallData* next = list.GetNextBall(c.stars);
        if (c.next < 0) {
            EXPECT_EQ(next, nullptr);
            continue;
        }
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->stars, c.next);
        EXPECT_EQ(list.GetPreviousBallStars(*next), c.previous);
    }
    EXPECT_EQ(list.GetPreviousBallStars(BallData{"Elsewhere", "", 0, 99, 1}), 0);
}

TEST(BallListTest, ASavedSelectionOutsideTheCatalogueReadsAsTheFirstBall) {
    const BallList list = Catalogue({0, 10});
    EXPECT_EQ(list.BallAt(1)->stars, 10);
    // Compares addresses, so the fallback has to be the list's own first element and not a copy of
    // it.
    EXPECT_EQ(list.BallAt(7), &list.balls.front());
    EXPECT_EQ(list.BallAt(-1), &list.balls.front());
    EXPECT_EQ(BallList{}.BallAt(0), nullptr);
    // The order of the entries does not matter, but two balls need both of them.
    EXPECT_TRUE(list.AllBallsUnlocked({"1", "0"}));
    EXPECT_FALSE(list.AllBallsUnlocked({"0"}));
}

TEST(BallListTest, TheProgressBarFillsBetweenTwoBallsAndNeverDividesByZero) {
    struct Case {
        int stars;
        float previous;
        int next;
        float fill;
    };
    // The fill is (stars - previous) / (next - previous), so 15 between 10 and 20 gives 0.5. 3
    // would give -0.7 and 25 would give 1.5, and both are clamped to 0..1. A span of zero (7, 7)
    // or below (9, 7) reads as full.
    const Case cases[] = {
        {15, 10, 20, 0.5f}, {10, 10, 20, 0}, {20, 10, 20, 1}, {3, 10, 20, 0},
        {25, 10, 20, 1},    {7, 7, 7, 1},    {7, 9, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        const float fill = balls::StarProgress(c.stars, c.previous, c.next);
        EXPECT_TRUE(std::isfinite(fill));
        EXPECT_FLOAT_EQ(fill, c.fill);
    }
}

}  // namespace
}  // namespace vindle::test
