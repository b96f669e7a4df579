#pragma once
// CurrentLevelProgress: the counters of one attempt at a level. The player controller counts
// deaths, the coin counter the coins, the booster registry the boosters banked at checkpoints;
// the results screen reads them.

namespace vindle {

struct CurrentLevelProgress {
    int Deaths = 0;
    int CoinsCollected = 0;
    int BoostersUsed = 0;
    bool TutorialComplete = false;

    void ResetProgress() { *this = CurrentLevelProgress{}; }
};

}  // namespace vindle
