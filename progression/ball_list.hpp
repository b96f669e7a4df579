#pragma once
// The ball catalogue: the balls a player can earn, in order. A ball is known everywhere by its
// index here; ball 0 is the starting ball, always unlocked and needing no stars. A ball opens
// for purchase once the player holds its stars, then costs its coins. Read from
// "Data/BallList" (the catalogue's entries, not the ball's physics tuning of the same name in
// the tuning data); the star needs must rise strictly from ball to ball, or the progress bar
// between two balls has nothing to fill.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_members.hpp"

namespace vindle::balls {

struct BallData {
    /// The term of the ball's name.
    std::string name;
    /// The look in the menu and in play (a texture under Textures/); empty keeps the default.
    std::string ballTexture;
    /// The price.
    int coins = 0;
    /// The stars needed before it can be bought.
    int stars = 0;
    /// The daily run's distance score multiplier while it is selected.
    float scoreMultiplier = 1;

    bool operator==(const BallData&) const = default;

    static constexpr auto kMembers = eng::Members(
        eng::Member("Name", &BallData::name), eng::Member("BallTexture", &BallData::ballTexture),
        eng::Member("Coins", &BallData::coins), eng::Member("Stars", &BallData::stars),
        eng::Member("ScoreMultiplier", &BallData::scoreMultiplier));
};

struct BallList {
    static constexpr std::size_t kMaxBalls = 256;
    static constexpr std::string_view kResource = "Data/BallList";

    std::vector<BallData> balls;

    static constexpr auto kMembers =
        eng::Members(eng::Member<eng::BoundedListForm<eng::JsonForm<BallData>, kMaxBalls>>(
            "Balls", &BallList::balls));

    /// Throws eng::JsonError naming the file for a catalogue that cannot be played: none, a
    /// first ball needing stars, needs that do not rise, a negative price or multiplier.
    static BallList Read(std::string_view jsonText, std::string_view fileName);
    /// The game's catalogue; throws when it is missing or broken.
    static BallList Load();

    /// The first ball needing more stars than `stars`; none when every ball is reachable.
    const BallData* GetNextBall(int stars) const;
    /// The star need of the ball before `ball` in the catalogue; 0 for the first ball or a ball
    /// not in it.
    float GetPreviousBallStars(const BallData& ball) const;
    /// The ball of a saved selection; ball 0 for an index outside the catalogue (a record from
    /// a larger catalogue), none for an empty catalogue.
    const BallData* BallAt(int index) const;
    bool AllBallsUnlocked(const std::vector<std::string>& unlocked) const;
};

/// The share of the way from the previous ball's need to the next's that `stars` covers,
/// in 0..1; 1 when the two needs are equal or out of order.
float StarProgress(int stars, float previousStars, int nextStars);

}  // namespace vindle::balls
