#pragma once
// A count-up timer advanced by hand, once per frame, in game (scaled) time.

namespace vindle {

class ManualTimer {
public:
    explicit ManualTimer(float maxTime) : maxTime_(maxTime) {}

    float CurrentTime() const { return currentTime_; }
    float MaxTime() const { return maxTime_; }

    /// Adds this frame's game-time delta and returns the new time.
    float UpdateTimer();
    /// Strictly past the end: a timer standing exactly at MaxTime has not expired.
    bool IsExpired() const { return currentTime_ / maxTime_ > 1; }
    void Reset() { currentTime_ = 0; }
    void Reset(float newMaxTime) {
        maxTime_ = newMaxTime;
        currentTime_ = 0;
    }

private:
    float currentTime_ = 0;
    float maxTime_;
};

}  // namespace vindle
