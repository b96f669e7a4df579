/*
 * Builds scene objects in code from JSON data, with built-in defaults for absent members.
 * BuildCamera makes the camera rig under a root and hands its parts to a CameraController;
 * AddLevelCompleteRings hangs the rings, their mask and the endless transition under a root and
 * stores references to them in the player controller. Both use the small helpers at the top to
 * read numbers and colours and to create children placed relative to their parent.
 */
#include "play/outcome_templates.hpp"

#include <string>
#include <vector>

#include "core/authored_limits.hpp"
#include "core/transition_button.hpp"
#include "engine/anim/animation.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/world.hpp"
#include "play/camera_controller.hpp"
#include "play/hazard_collision.hpp"
#include "play/player_controller.hpp"

namespace vindle::PlayTemplates {

namespace {

using eng::Json;
using eng::SceneObject;

// fallback is a by-value copy that the read may overwrite, so the default survives when the member
// is absent.
float Number(const Json& data, std::string_view name, float fallback) {
    eng::ReadMember(data, name, fallback);
    return fallback;
}

eng::Color ColourOf(const Json& value) {
    if (!value.is_array() || value.size() != 4)
        throw eng::JsonError("expected an array of four numbers (r, g, b, a)");
    return {eng::JsonAs<float>(value[0]), eng::JsonAs<float>(value[1]),
            eng::JsonAs<float>(value[2]), eng::JsonAs<float>(value[3])};
}

// Only an absent member gives the fallback; one that is present but malformed throws, with its
// name passed to ReadIn.
eng::Color Colour(const Json& data, std::string_view name, eng::Color fallback) {
    const Json* member = eng::FindMember(data, name);
    if (!member)
        return fallback;
    return eng::ReadIn(name, [&] { return ColourOf(*member); });
}

SceneObject& Child(SceneObject& parent, std::string name, eng::Vec3 localPosition = {}) {
    SceneObject& child = eng::CreateObject(std::move(name), &parent.GetTransform());
    child.GetTransform().SetLocalPosition(localPosition);
    return child;
}

}  // namespace

void BuildCamera(SceneObject& root, const Json& data) {
    using namespace AuthoredLimits;
    const float size = eng::MemberIn(data, "CameraSize", 13.5f, kMinSize, kMaxLength);
    const float killGap = eng::MemberIn(data, "KillTriggerGap", 2.0f, -kMaxLength, kMaxLength);
    const float killWidth = eng::MemberIn(data, "KillTriggerWidth", 40.0f, kMinSize, kMaxLength);
    const float killHeight = eng::MemberIn(data, "KillTriggerHeight", 2.0f, kMinSize, kMaxLength);

    root.GetTransform().SetPosition({0, 0, CameraController::kDepth});
    // The shake node sits between root and camera, so moving it shifts the view but not the root.
    // The kill trigger and the lowest marker hang from the root directly and stay out of the
    // shake.
    SceneObject& shake = Child(root, "Shake");
    SceneObject& view = Child(shake, "MainCamera");
    view.SetTag("MainCamera");
    auto& camera = view.AddComponent<eng::Camera>();
    camera.SetOrthographicSize(size);
    camera.SetBackgroundColor(Colour(data, "BackgroundColour", {0.13f, 0.15f, 0.22f, 1}));
    auto& pulse = view.AddComponent<eng::Animation>();
    pulse.playAutomatically = false;
    pulse.AddClip("Camera_Pulse");

    // With the defaults the centre is at -(13.5 + 2) = -15.5 and the height of 2 spans -16.5 to
    // -14.5, one unit below the view's lower edge at -13.5.
    SceneObject& kill = Child(root, "KillTrigger", {0, -(size + killGap), 0});
    auto& killBody = kill.AddComponent<eng::Rigidbody2D>();
    // Kinematic, so gravity and contacts do not move the trigger away from the camera.
    killBody.SetBodyType(eng::RigidbodyType2D::Kinematic);
    auto& killArea = kill.AddComponent<eng::BoxCollider2D>();
    killArea.SetIsTrigger(true);
    killArea.SetSize({killWidth, killHeight});
    kill.AddComponent<HazardCollision>().deathSourceType = BallDeathSource::Fall;

    SceneObject& lowest = Child(root, "Lowest", {0, -size, 0});

    // Added once the parts exist, since its references point at them.
    auto& controller = root.AddComponent<CameraController>();
    controller.mainCam = &camera;
    controller.cameraTransform = &root.GetTransform();
    controller.shakeTransform = &shake.GetTransform();
    controller.cameraAnim = &pulse;
    controller.cameraSize = size;
    controller.shakeIntensity = Number(data, "ShakeIntensity", 0);
    controller.shakeSpeed = Number(data, "ShakeSpeed", 40);
    controller.decreaseRate = Number(data, "DecreaseRate", 1);
    controller.scrollOffset = Number(data, "ScrollOffset", 0);
    controller.LowestTransform = &lowest.GetTransform();
    controller.killTrigger = &kill;
}

void AddLevelCompleteRings(PlayerController& player, SceneObject& root, const Json& data) {
    std::vector<eng::Color> colours;
    // A given list replaces the defaults entirely; an empty array yields no rings.
    if (const Json* member = eng::FindMember(data, "RingColours")) {
        eng::ReadIn("RingColours", [&] {
            if (!member->is_array())
                throw eng::JsonError("expected an array of colours");
            for (const Json& colour : *member)
                colours.push_back(ColourOf(colour));
        });
    } else {
        colours = {{0.98f, 0.36f, 0.36f, 1},
                   {1, 0.78f, 0.25f, 1},
                   {0.36f, 0.85f, 0.55f, 1},
                   {0.35f, 0.6f, 1, 1}};
    }
    const float thickness = Number(data, "RingThickness", 0.06f);

    SceneObject& mask = Child(root, "LevelCompleteRingsMask");
    // Mask and rings each start inactive, so showing a ring takes activating both.
    mask.SetActive(false);
    player.ringsSpriteMask = &mask.GetTransform();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        SceneObject& ring = Child(mask, "Ring" + std::to_string(i));
        ring.SetActive(false);
        auto& renderer = ring.AddComponent<eng::SpriteRenderer>();
        renderer.sprite = eng::Sprite::Ring(1, thickness);
        renderer.color = colours[i];
        // Appended, while ringColours below is replaced: ring i matches colour i only if the
        // player's list was empty before this call.
        player.levelCompleteRings.emplace_back(&renderer);
    }
    // Moved only after the loop, which still reads the colours.
    player.ringColours = std::move(colours);

    SceneObject& wipe = Child(root, "EndlessTransition");
    auto& transition = wipe.AddComponent<TransitionButton>();
    transition.transitionColour = Colour(data, "EndlessTransitionColour", eng::Color::Black());
    player.endlessTransition = &transition;
}

}  // namespace vindle::PlayTemplates
