#pragma once
// A running engine with the hub's static state reset around each test: the events and the game
// mode outlive any one engine, and a listener or mode left by one test would leak into the next.

#include <gtest/gtest.h>

#include <optional>

#include "core/core_game_controller.hpp"
#include "engine/scene/engine.hpp"

namespace vindle::test {

inline void ResetHubStatics() {
    CoreGameController::ClearEvents();
    CoreGameController::OnGamePaused.Clear();
    CoreGameController::OnGameResumed.Clear();
    CoreGameController::OnBallLandedOnPlatform.Clear();
    CoreGameController::OnBallLeftPlatform.Clear();
    CoreGameController::OnGameModeChanged.Clear();
    CoreGameController::SetGameMode(GameMode::Arcade, false);
}

class HubTest : public ::testing::Test {
protected:
    HubTest() {
        ResetHubStatics();
        engine_.emplace();
    }
    ~HubTest() override {
        // The objects' destroy hooks run first, then whatever they left is reset.
        engine_.reset();
        ResetHubStatics();
    }

    eng::Engine& Engine() { return *engine_; }

private:
    std::optional<eng::Engine> engine_;
};

}  // namespace vindle::test
