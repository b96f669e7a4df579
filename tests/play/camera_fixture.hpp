#pragma once
// The player's pieces (PlayScene) with the camera rig from its template and, for the outcome
// sequences, the singletons they talk to: the menus (with a Game menu to read), the checkpoint
// record and the booster bar. The level manager says a level is loaded and ready with its top at
// 100 until a test says otherwise.

#include <gtest/gtest.h>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "items/check_point_manager.hpp"
#include "levels/level_object_base.hpp"
#include "menus/menu_manager.hpp"
#include "play/camera_controller.hpp"
#include "play/templates.hpp"
#include "progression/booster_controller.hpp"
#include "tests/play/play_scene_fixture.hpp"

namespace vindle::test {

/// A placed object with no behaviour of its own (a checkpoint stand-in).
class Marker final : public LevelObjectBase {
public:
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}
};

class CameraSceneTest : public PlaySceneTest {
protected:
    CameraSceneTest() : PlaySceneTest(PlayScene::Options{true}) {
        camera_ = eng::Instantiate(PlayTemplates::kCamera)->GetComponent<CameraController>();
        menus_ = &eng::CreateObject("MenuManager").AddComponent<MenuManager>();
        menus_->menus.push_back(MenuOf(MenuState::Game, eng::CreateUiObject("GameMenu")));
        menus_->EnableMenu(MenuState::Game);
        checkPoints_ = &eng::CreateObject("CheckPointManager").AddComponent<CheckPointManager>();
        eng::CreateObject("BoosterController").AddComponent<BoosterController>();
    }

    CameraController& camera() { return *camera_; }
    PlayerController& player() { return scene().player(); }
    Ball& ball() { return scene().ball(); }
    Platform& board() { return scene().platform(); }
    LevelManager& levels() { return scene().level(); }
    MenuManager& menus() { return *menus_; }
    eng::CanvasGroup& gameMenu() { return *menus_->FindMenu(MenuState::Game)->canvasGroup; }

    eng::Vec3 CameraPosition() const { return camera_->cameraTransform->Position(); }
    float CameraSize() const { return camera_->mainCam->OrthographicSize(); }
    void PlaceCamera(eng::Vec3 position) { camera_->cameraTransform->SetPosition(position); }

    /// A checkpoint reached at (x, y).
    void ReachCheckPoint(float x, float y) {
        auto& marker = eng::CreateObject("CheckPoint").AddComponent<Marker>();
        marker.GetTransform().SetPosition({x, y, 0});
        checkPoints_->SetCurrentCheckPoint(marker);
    }

private:
    CameraController* camera_ = nullptr;
    MenuManager* menus_ = nullptr;
    CheckPointManager* checkPoints_ = nullptr;
};

}  // namespace vindle::test
