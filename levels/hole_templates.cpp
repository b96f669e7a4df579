#include "levels/hole_templates.hpp"

#include <string>

#include "engine/anim/animation.hpp"
#include "engine/core/json.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/query_collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "levels/hole.hpp"
#include "levels/hole_trigger.hpp"

namespace vindle::HoleTemplates {

namespace {

using eng::Json;
using eng::SceneObject;

template <class T>
T Read(const Json& data, std::string_view name, T fallback) {
    eng::ReadMember(data, name, fallback);
    return fallback;
}

eng::Color Colour(const Json& data, std::string_view name, eng::Color fallback) {
    const Json* member = eng::FindMember(data, name);
    if (!member)
        return fallback;
    return eng::ReadIn(name, [&] {
        if (!member->is_array() || member->size() != 4)
            throw eng::JsonError("expected an array of four numbers (r, g, b, a)");
        return eng::Color{eng::JsonAs<float>((*member)[0]), eng::JsonAs<float>((*member)[1]),
                          eng::JsonAs<float>((*member)[2]), eng::JsonAs<float>((*member)[3])};
    });
}

SceneObject& Child(SceneObject& parent, std::string name, eng::Vec3 localPosition = {}) {
    SceneObject& child = eng::CreateObject(std::move(name), &parent.GetTransform());
    child.GetTransform().SetLocalPosition(localPosition);
    return child;
}

eng::Animation& AddAnimation(SceneObject& object, std::string_view clip) {
    auto& animation = object.AddComponent<eng::Animation>();
    // The hole plays its clips when the ball or a booster asks.
    animation.playAutomatically = false;
    animation.AddClip(clip);
    return animation;
}

void BuildHole(SceneObject& root, const Json& data, HoleType defaultType) {
    const auto type = Read(data, "HoleType", defaultType);
    const auto size = Read(data, "HoleSize", HoleSize::Small);
    const float radius = Read(data, "Radius", 0.8f);
    const float threshold = Read(data, "MagnitudeThreshold", 0.5f);
    const float boosterRadius = Read(data, "BoosterRadius", radius);
    const eng::Color colour = Colour(data, "Colour", {0.08f, 0.08f, 0.1f, 1});
    const eng::Color border = Colour(data, "BorderColour", {1, 1, 1, 1});
    if (!(threshold > 0) || !(radius > 0))
        throw eng::JsonError("MagnitudeThreshold and Radius must be positive");

    SceneObject& visual = Child(root, "Visual");
    auto& inside = visual.AddComponent<eng::SpriteRenderer>();
    inside.sprite = eng::Sprite::Circle(2 * radius);
    inside.color = colour;
    SceneObject& rim = Child(visual, "Border");
    auto& rimRenderer = rim.AddComponent<eng::SpriteRenderer>();
    rimRenderer.sprite = eng::Sprite::Ring(2 * radius, 0.08f);
    rimRenderer.color = border;
    rimRenderer.SetSortingOrder(1);

    SceneObject& point = Child(root, "TargetPoint");

    SceneObject& triggerObject = Child(root, "Trigger");
    auto& collider = triggerObject.AddComponent<eng::CircleCollider2D>();
    collider.SetIsTrigger(true);
    collider.SetRadius(radius);
    auto& boosterArea = triggerObject.AddComponent<eng::QueryCollider>();
    boosterArea.shape = eng::QueryShape::Sphere;
    boosterArea.radius = boosterRadius;
    auto& trigger = triggerObject.AddComponent<HoleTrigger>();
    trigger.holeType = type;
    trigger.magnitudeThreshold = threshold;
    trigger.targetPoint = &point.GetTransform();
    trigger.holeCollider = &collider;
    trigger.boosterCollider = &boosterArea;
    trigger.parentTransform = &root.GetTransform();

    if (type == HoleType::Target) {
        SceneObject& flag = Child(root, "Flag", {0, radius * 0.25f, 0});
        auto& pole = flag.AddComponent<eng::SpriteRenderer>();
        pole.sprite = eng::Sprite::RoundedRect({0.08f, 1.6f}, 0.04f);
        pole.SetSortingOrder(2);
        SceneObject& cloth = Child(flag, "Cloth", {0.3f, 0.55f, 0});
        auto& clothRenderer = cloth.AddComponent<eng::SpriteRenderer>();
        clothRenderer.sprite = eng::Sprite::Polygon(3, 0.6f);
        clothRenderer.color = border;
        clothRenderer.SetSortingOrder(2);
        trigger.flagAnim = &AddAnimation(flag, "Flag_Wobble");
    } else {
        SceneObject& plug = Child(root, "Plug");
        auto& plugRenderer = plug.AddComponent<eng::SpriteRenderer>();
        plugRenderer.sprite = eng::Sprite::Circle(2 * radius * 1.1f);
        plugRenderer.color = border;
        plugRenderer.SetSortingOrder(3);
        trigger.barrierAnim = &AddAnimation(plug, "Plug_Close");
        // Set down only by the hammer booster.
        plug.SetActive(false);
    }

    auto& hole = root.AddComponent<Hole>();
    hole.holeSize = size;
    hole.holeTrigger = &trigger;
}

}  // namespace

void Register() {
    eng::Templates::Register(std::string(kTargetHole), [](SceneObject& root, const Json& data) {
        BuildHole(root, data, HoleType::Target);
    });
    for (std::string_view trap :
         {kTrapHoleSmall, kTrapHoleMedium, kTrapHoleLarge, kTrapHoleVeryLarge}) {
        eng::Templates::Register(std::string(trap), [](SceneObject& root, const Json& data) {
            BuildHole(root, data, HoleType::Trap);
        });
    }
}

}  // namespace vindle::HoleTemplates
