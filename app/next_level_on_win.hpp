#pragma once
// NextLevelOnWin: a won level whose results never offer their buttons moves on by itself, and
// an ended endless run starts the day's run again once its results have shown a while.
// A level's results that end their presentation on Next, Replay and Home are left to the
// player; should they never come up, or their buttons never take touches, a while later it
// starts the next level of the pack, the first of the next pack after a pack's last, and level
// 1 again after the last pack.

#include "app/game_scene.hpp"
#include "app/options.hpp"
#include "engine/scene/component.hpp"

namespace vindle {
class Level;
}

namespace vindle::app {

class NextLevelOnWin final : public eng::Component {
public:
    /// Real seconds an endless run's results stay up before the day's run starts again.
    static constexpr float kResultsSeconds = 1.5f;
    /// Real seconds after a win when the results never came up, or after they came up when
    /// their buttons never took touches.
    static constexpr float kGiveUpSeconds = 10.0f;

    void SetScene(const GameScene& scene) { scene_ = scene; }

    /// The level after (pack, index) in the game's level orders.
    static LevelChoice After(int pack, int index);

protected:
    void Awake() override;
    void Update() override;

private:
    void OnLevelComplete(Level* level);

    GameScene scene_;
    bool won_ = false;
    float sinceWin_ = 0;
    float sinceResults_ = 0;
};

}  // namespace vindle::app
