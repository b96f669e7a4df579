#pragma once
// Control overrides: level objects that take the ball out of the player's hands for a while
// (cutter, portal, slingshot, fan, jet pack, cannon). Each hands itself to the ball with
// Ball::OverrideControl; the ball runs one at a time, keeps the others paused on a stack and
// gives control back when the last one finishes.

#include <cstdint>

namespace vindle {

class Ball;

/// What the ball gives up while an override runs.
enum class BallControlOptions : std::int32_t {
    None = 0,
    DisableCollectible = 1,
    DisablePhysics = 2,
    /// Only together with DisablePhysics: the body is then not simulated at all.
    DisableCollisions = 4,
};

/// What the ball may die to and fall into. Bit 1 is unused.
enum class BallCollisionFlags : std::int32_t {
    None = 0,
    CanFallIntoHoles = 2,
    CanDieToObstacles = 4,
    Default = 6,
    /// Despite the name, the same bit as CanDieToObstacles; nothing uses it.
    Invincible = 4,
};

/// How a laser death looks while an override runs.
enum class BallDeathOptions : std::int32_t {
    Explosion = 0,
    Zap = 1,
    Default = 2,
};

/// The cause of a failed attempt.
enum class BallDeathSource : std::int32_t {
    Laser = 0,
    Obstacle = 1,
    Hole = 2,
    Fall = 3,
    PlatformOutOfBounds = 4,
};

constexpr BallControlOptions operator|(BallControlOptions a, BallControlOptions b) {
    return static_cast<BallControlOptions>(static_cast<std::int32_t>(a) |
                                           static_cast<std::int32_t>(b));
}
constexpr BallCollisionFlags operator|(BallCollisionFlags a, BallCollisionFlags b) {
    return static_cast<BallCollisionFlags>(static_cast<std::int32_t>(a) |
                                           static_cast<std::int32_t>(b));
}
constexpr bool HasFlag(BallControlOptions value, BallControlOptions flag) {
    return (static_cast<std::int32_t>(value) & static_cast<std::int32_t>(flag)) != 0;
}
constexpr bool HasFlag(BallCollisionFlags value, BallCollisionFlags flag) {
    return (static_cast<std::int32_t>(value) & static_cast<std::int32_t>(flag)) != 0;
}

class IBallControlOverride {
public:
    virtual ~IBallControlOverride() = default;

    virtual BallControlOptions ControlOptions() const = 0;
    /// The ball's collision flags while this runs.
    virtual BallCollisionFlags CollisionFlags() const = 0;
    virtual BallDeathOptions DeathOptions() const = 0;
    virtual bool IsPaused() const = 0;
    virtual void SetIsPaused(bool paused) = 0;
    /// The game is being paused: drop any input in progress (a held aim, a held thrust).
    virtual void OnCancelInput() = 0;
    /// After IsPaused was set true.
    virtual void OnPaused() = 0;
    /// After IsPaused was set false.
    virtual void OnResumed() = 0;
    /// End at once without finishing (a death, a reset, a collision that clears overrides).
    virtual void StopOverride() = 0;
    /// The work is done; the ball finishes it.
    virtual bool IsFinished() const = 0;
    /// Higher wins.
    virtual int Priority() const = 0;
    /// When this is the last to finish, the board pops in under the ball before control returns.
    virtual bool MovePlatformAfterFinish() const = 0;
    /// One frame of work while current, unfinished and the game not paused.
    virtual void Tick(Ball& ball) = 0;
    virtual void FinishOverride(Ball& ball) = 0;
};

/// The parts most overrides share: the pause and finish flags, no reaction to pause or input,
/// the default flags, nothing to tick or finish. Each override names its options and priority.
class BallControlOverrideBase : public IBallControlOverride {
public:
    BallCollisionFlags CollisionFlags() const override { return BallCollisionFlags::Default; }
    BallDeathOptions DeathOptions() const override { return BallDeathOptions::Default; }
    bool IsPaused() const override { return isPaused_; }
    void SetIsPaused(bool paused) override { isPaused_ = paused; }
    void OnCancelInput() override {}
    void OnPaused() override {}
    void OnResumed() override {}
    void StopOverride() override {}
    bool IsFinished() const override { return isFinished_; }
    bool MovePlatformAfterFinish() const override { return false; }
    void Tick(Ball& /*ball*/) override {}
    void FinishOverride(Ball& /*ball*/) override {}

protected:
    bool isPaused_ = false;
    bool isFinished_ = false;
};

namespace BallControlExtensions {

inline void PauseBallControl(IBallControlOverride& ballControlOverride) {
    ballControlOverride.SetIsPaused(true);
    ballControlOverride.OnPaused();
}

inline void ResumeBallControl(IBallControlOverride& ballControlOverride) {
    ballControlOverride.SetIsPaused(false);
    ballControlOverride.OnResumed();
}

}  // namespace BallControlExtensions

}  // namespace vindle
