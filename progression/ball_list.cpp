/*
 * Reads the ball catalogue, refuses one that breaks its rules, and answers questions about stars
 * and unlocks. Load fetches the text and passes it to Read, which does the checking; a list filled
 * by hand skips those checks. The lookups return pointers into the balls vector, so they last only
 * as long as that vector is unchanged.
 */
#include "progression/ball_list.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/json.hpp"
#include "engine/platform/resources.hpp"

namespace vindle::balls {

BallList BallList::Read(std::string_view jsonText, std::string_view fileName) {
    try {
        const eng::Json json = eng::ParseJson(jsonText, fileName);
        BallList list;
        eng::ExpectObject(json);
        eng::ReadMembers(json, list, kMembers);
        // This check must come before front(), which is undefined on an empty vector.
        if (list.balls.empty())
            throw eng::JsonError("Balls", "the catalogue holds no ball");
        if (list.balls.front().stars != 0)
            throw eng::JsonError("Balls[0].Stars", "the starting ball needs no stars");
        for (std::size_t i = 0; i < list.balls.size(); ++i) {
            const BallData& ball = list.balls[i];
            const std::string at = "Balls[" + std::to_string(i) + "]";
            // Needs of 0, 10, 10 fail at Balls[2]. As the first need is 0, this also rules out
            // negative ones.
            if (i > 0 && ball.stars <= list.balls[i - 1].stars)
                throw eng::JsonError(at + ".Stars",
                                     std::to_string(ball.stars) +
                                         " does not rise above the ball before it (" +
                                         std::to_string(list.balls[i - 1].stars) + ")");
            if (ball.coins < 0)
                throw eng::JsonError(at + ".Coins", "a price cannot be negative");
            // NaN would slip past the comparison alone, as NaN <= 0 is false.
            if (!std::isfinite(ball.scoreMultiplier) || ball.scoreMultiplier <= 0)
                throw eng::JsonError(at + ".ScoreMultiplier", "must be above 0");
        }
        return list;
    } catch (...) {
        eng::RethrowInDocument(fileName);
    }
}

BallList BallList::Load() {
    const std::string fileName = std::string(kResource) + ".json";
    const auto text = eng::Resources::LoadText(kResource);
    if (!text)
        throw eng::JsonError({}, "the ball catalogue is missing", fileName);
    return Read(*text, fileName);
}

// Relies on rising needs to stop at the first match: with 0, 10, 25 and 10 stars held, it returns
// the ball needing 25.
const BallData* BallList::GetNextBall(int stars) const {
    for (const BallData& ball : balls)
        if (ball.stars > stars)
            return &ball;
    return nullptr;
}

float BallList::GetPreviousBallStars(const BallData& ball) const {
    // Comparing by value as well lets a copy of an entry be found.
    for (std::size_t i = 0; i < balls.size(); ++i)
        if (&balls[i] == &ball || balls[i] == ball)
            return i == 0 ? 0.0f : static_cast<float>(balls[i - 1].stars);
    return 0.0f;
}

const BallData* BallList::BallAt(int index) const {
    if (balls.empty())
        return nullptr;
    if (index < 0 || index >= static_cast<int>(balls.size()))
        return &balls.front();
    return &balls[static_cast<std::size_t>(index)];
}

// Unlocked balls are matched by index written as text, such as "3"; an empty catalogue gives true.
bool BallList::AllBallsUnlocked(const std::vector<std::string>& unlocked) const {
    for (std::size_t i = 0; i < balls.size(); ++i)
        if (std::find(unlocked.begin(), unlocked.end(), std::to_string(i)) == unlocked.end())
            return false;
    return true;
}

float StarProgress(int stars, float previousStars, int nextStars) {
    const float span = static_cast<float>(nextStars) - previousStars;
    // Two balls needing the same stars would divide by zero: the bar is then full.
    if (!(span > 0))
        return 1.0f;
    // With 15 stars between needs of 10 and 25 this is 5 / 15, about 0.33; fewer than 10 stars
    // clamps to 0.
    return std::clamp((static_cast<float>(stars) - previousStars) / span, 0.0f, 1.0f);
}

}  // namespace vindle::balls
