#pragma once
// Holes with a real ball: a headless engine with physics, the hub and its tuning data, a level
// manager that says a level is loaded and ready, the ball from its template (kinematic but in
// the world, interactable, so the test places it) and the hole templates. No player controller:
// a hole's verdict is read off the ball (inHole, targetHolePoint).
//
// Frames are 0.02 s with one fixed step each, and contacts are delivered after each step, so a
// ball placed before Frames(1) has met the hole when it returns.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "core/core_game_controller.hpp"
#include "core/global_game_data.hpp"
#include "core/vindle_consts.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "levels/hole.hpp"
#include "levels/hole_templates.hpp"
#include "levels/hole_trigger.hpp"
#include "levels/level_manager.hpp"
#include "play/ball.hpp"
#include "play/templates.hpp"
#include "tests/core/hub_fixture.hpp"

namespace vindle::test {

class HoleTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    HoleTest() {
        ResetHubStatics();
        engine_.emplace();
        engine_->AddSystem<eng::PhysicsWorld>();
        eng::CreateObject("CoreGameController")
            .AddComponent<CoreGameController>()
            .SetGameData(std::make_shared<const GlobalGameData>(LoadGlobalGameData()));
        auto& levels = eng::CreateObject("LevelManager").AddComponent<LevelManager>();
        levels.SetLevelLoaded(true);
        levels.SetLevelReady(true);
        PlayTemplates::Register();
        HoleTemplates::Register();
        ball_ = eng::Instantiate(PlayTemplates::kBall)->GetComponent<Ball>();
        Frames(1);
        ball_->SetIsInteractable(true);
        ball_->DisableBallPhysics(false);
        PlaceBall(-20, -20);
    }
    ~HoleTest() override {
        engine_.reset();
        ResetHubStatics();
    }

    void Frames(int n = 1) { engine_->RunFrames(n, kStep); }
    Ball& ball() { return *ball_; }

    /// An instance of the template at (x, y), open as after a level build.
    Hole& MakeHole(std::string_view path, float x = 0, float y = 0) {
        Hole& hole = *eng::Instantiate(path)->GetComponent<Hole>();
        hole.GetTransform().SetPosition({x, y, 0});
        return hole;
    }
    void PlaceBall(float x, float y) {
        ball_->ballTransform->SetPosition({x, y, VindleConsts::BALL_Z});
    }

private:
    std::optional<eng::Engine> engine_;
    Ball* ball_ = nullptr;
};

}  // namespace vindle::test
