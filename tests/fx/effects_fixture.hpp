#pragma once
// A running headless engine for the look's components, with the hub's static state reset around
// each test, a play camera rig on demand and a draw list on demand.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/log.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "play/camera_controller.hpp"
#include "tests/core/hub_fixture.hpp"

namespace vindle::test {

class EffectsTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    EffectsTest() {
        ResetHubStatics();
        engine_.emplace();
    }
    ~EffectsTest() override {
        engine_.reset();
        ResetHubStatics();
        eng::Screen::ResetSize();
    }

    void Frames(int n = 1, float dt = kFrame) { engine_->RunFrames(n, dt); }

    eng::SceneObject& Object(std::string name, eng::Transform* parent = nullptr) {
        return eng::CreateObject(std::move(name), parent);
    }

    /// The play camera as the Game scene has it: the controller on the rig's root, which the
    /// scene's effects read the height of, and the tagged camera under it.
    CameraController& PlayCamera(float size = 13.5f) {
        eng::SceneObject& rig = Object("CameraRig");
        rig.GetTransform().SetPosition({0, 0, CameraController::kDepth});
        eng::SceneObject& view = Object("MainCamera", &rig.GetTransform());
        view.SetTag("MainCamera");
        auto& camera = view.AddComponent<eng::Camera>();
        camera.SetOrthographicSize(size);
        auto& controller = rig.AddComponent<CameraController>();
        controller.mainCam = &camera;
        controller.cameraTransform = &rig.GetTransform();
        controller.cameraSize = size;
        return controller;
    }

    static void MoveCamera(CameraController& camera, float y) {
        camera.cameraTransform->SetPosition({0, y, CameraController::kDepth});
    }

    /// One frame drawn headless; the list it built.
    const eng::DrawList& Draw() {
        if (!render_)
            render_ = &engine_->AddSystem<eng::RenderSystem>();
        Frames();
        return render_->LastDrawList();
    }

    eng::LogCapture log;

private:
    std::optional<eng::Engine> engine_;
    eng::RenderSystem* render_ = nullptr;
};

}  // namespace vindle::test
