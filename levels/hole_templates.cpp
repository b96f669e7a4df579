/*
 * Assembles holes from template JSON and registers a builder for every hole kind in the item
 * catalogue. Register fills in missing materials and gives each builder the same pair. When a
 * template is built, BuildHole has BuildHoleParts create the children and wire up the trigger,
 * then adds the Hole that refers to that trigger. The hole type chosen at the start decides both
 * how the trigger treats the ball and whether a flag or a plug is made.
 */
#include "levels/hole_templates.hpp"

#include <string>

#include "core/authored_limits.hpp"
#include "core/item_catalogue.hpp"
#include "engine/anim/animation.hpp"
#include "engine/core/json.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/query_collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "levels/hole.hpp"
#include "levels/hole_trigger.hpp"
#include "levels/level_manager.hpp"

namespace vindle::HoleTemplates {

namespace {

using eng::Json;
using eng::SceneObject;

constexpr eng::Color kInside{0.08f, 0.08f, 0.1f, 1};
constexpr eng::Color kPlug{0.95f, 0.35f, 0.35f, 1};
/// The rim's width as a fraction of the hole's radius.
constexpr float kRimWidth = 0.1f;
/// The cloth keeps the flag pictures' 4:3 shape; its left edge (the picture's own pole) sits
/// on the pole.
constexpr eng::Vec2 kClothSize{0.8f, 0.6f};
constexpr float kPoleHeight = 1.6f;

// The position is set after parenting, so it is an offset from the parent and not a place in the
// world.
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

}  // namespace

HoleTrigger& BuildHoleParts(SceneObject& root, const Json& data, HoleType defaultType,
                            const HoleMaterials& materials) {
    // The data's own type wins over the one the template was registered with.
    const auto type = eng::MemberOr(data, "HoleType", defaultType);
    using namespace AuthoredLimits;
    const float radius = eng::MemberIn(data, "Radius", 0.8f, kMinSize, kMaxSize);
    // With the defaults the contact circle reaches 0.8 while the ball's centre must come within
    // 0.5 to fall, so a contact can begin well before the fall test passes.
    const float threshold = eng::MemberIn(data, "MagnitudeThreshold", 0.5f, kMinSize, kMaxSize);
    // Falls back to the radius just read, so Radius has to be read first.
    const float boosterRadius = eng::MemberIn(data, "BoosterRadius", radius, kMinSize, kMaxSize);
    const eng::Color plugColour = eng::ColorMemberOr(data, "PlugColour", kPlug);

    // Inside and rim in one draw of the shared border material; white leaves its colours as
    // they are.
    SceneObject& visual = Child(root, "Visual");
    auto& inside = visual.AddComponent<eng::SpriteRenderer>();
    // The sprite takes a diameter and the collider below a radius: a Radius of 0.8 draws a circle
    // 1.6 across, matching the contact area.
    inside.sprite = eng::Sprite::Circle(2 * radius);
    inside.SetSharedMaterial(materials.border);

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
    // HoleTrigger::RemoveMovement searches the components of this object, so a movement behaviour
    // must sit on the root to be shed once the ball is in.
    trigger.parentTransform = &root.GetTransform();

    if (type == HoleType::Target) {
        SceneObject& flag = Child(root, "Flag", {0, radius * 0.25f, 0});
        auto& pole = flag.AddComponent<eng::SpriteRenderer>();
        pole.sprite = eng::Sprite::RoundedRect({0.08f, kPoleHeight}, 0.04f);
        pole.SetSortingOrder(2);
        // Lines the cloth up with the pole's left edge and top. In x, 0.8 * 0.5 - 0.04 = 0.36,
        // which puts the cloth's left edge at -0.04, half the pole's width. In y, (1.6 - 0.6) *
        // 0.5 = 0.5, which puts its top at 0.8, half the pole's height.
        SceneObject& cloth = Child(
            flag, "Cloth", {kClothSize.x * 0.5f - 0.04f, (kPoleHeight - kClothSize.y) * 0.5f, 0});
        auto& clothRenderer = cloth.AddComponent<eng::SpriteRenderer>();
        // A shape, not a texture sprite, so the picture comes from the material.
        clothRenderer.sprite = eng::Sprite::RoundedRect(kClothSize, 0);
        clothRenderer.SetSharedMaterial(materials.flag);
        clothRenderer.SetSortingOrder(2);
        trigger.flagAnim = &AddAnimation(flag, "Flag_Wobble");
        // A lock opening on the hole waves it.
        trigger.flagAnim->AddClip("Flag_Hit");
    } else {
        SceneObject& plug = Child(root, "Plug");
        auto& plugRenderer = plug.AddComponent<eng::SpriteRenderer>();
        // A tenth wider than the hole, so it overlaps the edge all round: 1.76 across for a radius
        // of 0.8.
        plugRenderer.sprite = eng::Sprite::Circle(2 * radius * 1.1f);
        plugRenderer.color = plugColour;
        plugRenderer.SetSortingOrder(3);
        // HoleTrigger::EnableBarrier calls Play without a clip name, so the closing clip is the
        // only one added here.
        trigger.barrierAnim = &AddAnimation(plug, "Plug_Close");
        // Set down only by the hammer booster.
        plug.SetActive(false);
    }
    return trigger;
}

namespace {

void BuildHole(SceneObject& root, const Json& data, HoleType defaultType,
               const HoleMaterials& materials) {
    // The parts come first because the Hole needs the trigger they return. HoleSize is read
    // separately from Radius; neither is derived from the other.
    HoleTrigger& trigger = BuildHoleParts(root, data, defaultType, materials);
    auto& hole = root.AddComponent<Hole>();
    hole.holeSize = eng::MemberOr(data, "HoleSize", HoleSize::Small);
    hole.holeTrigger = &trigger;
}

}  // namespace

HoleMaterials CreateMaterials() {
    HoleMaterials materials;
    materials.border = eng::Material::Create(eng::ShaderKind::Layered, "HoleBorder");
    // Must name the same property that receives the white below, since the rim takes its colour
    // from it.
    materials.border->maskColorProperty = eng::PropertyToId(LevelManager::_BorderColour);
    materials.border->SetColor(kInside);
    materials.border->SetColor(LevelManager::_BorderColour, eng::Color::White());
    // A fraction, so the rim grows with the hole: 0.08 wide at radius 0.8.
    materials.border->SetFloat(eng::ShaderProperty::kMaskWidth, kRimWidth);
    materials.flag = eng::Material::Create(eng::ShaderKind::Unlit, "Flag");
    return materials;
}

void Register(HoleMaterials materials) {
    // Each material is filled in separately, so a caller can pass just one and get the default
    // look for the other.
    if (!materials.border || !materials.flag) {
        HoleMaterials made = CreateMaterials();
        if (!materials.border)
            materials.border = std::move(made.border);
        if (!materials.flag)
            materials.flag = std::move(made.flag);
    }
    for (const ItemKind& kind : ItemCatalogue::All()) {
        if (kind.category != ItemCategory::Holes)
            continue;
        // Every catalogue hole other than the target becomes a trap, including kinds added later.
        const HoleType type = kind.templatePath == kTargetHole ? HoleType::Target : HoleType::Trap;
        // The builder runs after this call has returned, so it captures the materials by value.
        // The copies refer to the same materials, which is why one colour change reaches every
        // hole.
        eng::Templates::Register(std::string(kind.templatePath),
                                 [materials, type](SceneObject& root, const Json& data) {
                                     BuildHole(root, data, type, materials);
                                 });
    }
}

}  // namespace vindle::HoleTemplates
