#pragma once
// NextLevelOnWin: while the results screen's buttons take no touches, a won level moves on by
// itself, and an ended endless run starts the day's run again.
// Once the results are up (or, should they never come, a while after the win) it starts the
// next level of the pack, the first of the next pack after a pack's last, and level 1 again
// after the last pack. Results whose Next and Home can be pressed are left to the player.

#include "app/game_scene.hpp"
#include "app/options.hpp"
#include "engine/scene/component.hpp"

namespace vindle {
class Level;
}

namespace vindle::app {

class NextLevelOnWin final : public eng::Component {
public:
    /// Real seconds the results stay up before the next level starts.
    static constexpr float kResultsSeconds = 1.5f;
    /// Real seconds after a win when the results never came up.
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
