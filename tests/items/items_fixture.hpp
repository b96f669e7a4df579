#pragma once
// Items on the headless engine with the pieces they reach: physics, scripted touches, clips,
// tweens, the headless audio and haptics stand-ins, the hub with the authored tuning data and
// colour schemes of its own, the feedback services, the level manager (arcade, loaded and ready),
// the board, ball, player controller and camera from their templates, the checkpoint manager,
// the coin counter, and every hole and item template.
//
// A test builds a small level from the records of its objects (Build) and plays it: the level
// manager owns it, so a death resets it as in the game. Frames are 0.02 s with one fixed step
// each; contacts are delivered after each step.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/headless_audio_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/scene/engine.hpp"
#include "feedback/feedback_services.hpp"
#include "items/check_point_manager.hpp"
#include "levels/level.hpp"
#include "levels/level_manager.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"
#include "progression/coin_hud.hpp"

namespace vindle::test {

class ItemsScene {
public:
    static constexpr float kStep = 0.02f;

    ItemsScene();
    ~ItemsScene();
    ItemsScene(const ItemsScene&) = delete;
    ItemsScene& operator=(const ItemsScene&) = delete;

    eng::Engine& engine() { return *engine_; }
    Platform& platform() { return *platform_; }
    Ball& ball() { return *ball_; }
    PlayerController& player() { return *player_; }
    LevelManager& levels() { return *levels_; }
    CameraController& camera() { return *camera_; }
    CheckPointManager& checkPoints() { return *checkPoints_; }
    CoinHUD& coins() { return *coins_; }
    eng::HeadlessAudioBackend& played();
    eng::RecordingHaptics& felt() { return *eng::Haptics::Recorder(); }
    eng::ScriptedInputSource& touches() { return *touches_; }

    void Frames(int n = 1);
    /// Runs frames until `done` holds, at most `limit`; whether it came.
    template <class F>
    bool FramesUntil(F done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Frames(1);
        }
        return done();
    }

    /// Builds a level of these object records (a JSON array of level-object records, as a
    /// level file's "LevelObjects") from the templates, as the level build does, hands it to
    /// the level manager and raises OnPostLevelLoaded.
    Level& Build(std::string_view levelObjects);
    /// The level's objects of type T, in build order.
    template <class T>
    std::vector<T*> Objects() {
        std::vector<T*> found;
        if (Level* level = levels_->CurrentLevel())
            for (const auto& ref : level->LevelObjects())
                if (auto* object = dynamic_cast<T*>(ref.Get()))
                    found.push_back(object);
        return found;
    }

    /// The ball in the world at (x, y), interactable, not simulated, collecting: it touches
    /// whatever is there at the next step and stays where it is put.
    void HoldBall(float x, float y);
    /// The ball free under gravity from where it is.
    void ReleaseBall();
    /// The board and the ball in play at the level start, with control on.
    void StartPlay();

private:
    std::unique_ptr<eng::Engine> engine_;
    eng::ScriptedInputSource* touches_ = nullptr;
    eng::AudioSystem* audio_ = nullptr;
    FeedbackServices feedback_;
    LevelManager* levels_ = nullptr;
    Platform* platform_ = nullptr;
    Ball* ball_ = nullptr;
    PlayerController* player_ = nullptr;
    CameraController* camera_ = nullptr;
    CheckPointManager* checkPoints_ = nullptr;
    CoinHUD* coins_ = nullptr;
};

class ItemsTest : public ::testing::Test {
protected:
    ItemsTest();
    ~ItemsTest() override;

    ItemsScene& scene() { return *scene_; }
    void Frames(int n = 1) { scene_->Frames(n); }
    /// A fresh scene for the next case of a table.
    void NewScene();

    eng::LogCapture log;

private:
    std::optional<ItemsScene> scene_;
};

/// A level-object record: `name` at (x, y) with `parameters` (a JSON object text) and
/// `behaviors` (a JSON array text); the category follows the name as the editor stores it.
std::string Object(std::string_view name, float x, float y, std::string_view parameters = "{}",
                   std::string_view behaviors = "[]", float zRotation = 0);

}  // namespace vindle::test
