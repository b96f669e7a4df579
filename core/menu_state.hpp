#pragma once
// The interface's top-level states, one menu each.

namespace vindle {

enum class MenuState : int {
    Home = 0,
    Game = 1,
    Settings = 2,
    Languages = 3,
    LevelSelection = 4,
    LevelComplete = 5,
    Leaderboard = 6,
    SelectedLevel = 7,
    BallSelection = 8,
};

}  // namespace vindle
