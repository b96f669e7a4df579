/*
 * Builds the items' object trees in code and registers the builders as templates. Register
 * completes the hole materials, registers behaviours and carriers, and hands a table of names and
 * builders to RegisterRows, which files them under their catalogue paths. A builder takes a root
 * object and JSON data, adds children, colliders and pictures, and then adds the item's component
 * and points its fields at those parts. Values missing from the JSON fall back to the defaults
 * written beside their keys.
 */
#include "items/item_templates.hpp"

#include <cmath>
#include <string>

#include "core/item_catalogue.hpp"
#include "engine/anim/animation.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/platform/resources.hpp"
#include "engine/render/particle_system_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "items/barrier.hpp"
#include "items/bezier_movement.hpp"
#include "items/bumper.hpp"
#include "items/check_point.hpp"
#include "items/checkpoint_visuals.hpp"
#include "items/coin.hpp"
#include "items/cutter.hpp"
#include "items/key_lock.hpp"
#include "items/laser.hpp"
#include "items/level_text.hpp"
#include "items/movement_behavior.hpp"
#include "items/peg.hpp"
#include "items/teleport_behavior.hpp"
#include "items/template_parts.hpp"
#include "items/thorn.hpp"
#include "levels/hole_trigger.hpp"
#include "play/platform.hpp"
#include "play/templates.hpp"

namespace vindle::ItemTemplates {

namespace {

using namespace TemplateParts;

using eng::Color;
using eng::Json;
using eng::SceneObject;
using eng::Sprite;
using eng::SpriteRenderer;
using eng::Vec2;
using eng::Vec3;

/// The board passes through it; the ball does not.
void PassThrough(SceneObject& object) {
    object.SetLayer(kPassThroughLayer);
    // The rule holds for the pair of layers, not for this one object, so building more such
    // objects just sets it again.
    eng::Physics2D::IgnoreLayerCollision(Platform::kLayer, kPassThroughLayer);
}

BezierMovement& Flight(SceneObject& object, const Json& data, float duration, Vec3 maxScale,
                       bool spin) {
    // The arguments are defaults: a value in the data wins over what the builder passes. The keys
    // are the same for all items, and they are read from the data given here, which for a
    // checkpoint's flag or a lock's key is that of the whole item.
    auto& flight = object.AddComponent<BezierMovement>();
    flight.duration = eng::MemberOr(data, "FlightDuration", duration);
    flight.maxScale = eng::Vec3MemberOr(data, "FlightMaxScale", maxScale);
    flight.shouldSpin = eng::MemberOr(data, "FlightSpin", spin);
    flight.spinAngle = eng::MemberOr(data, "FlightSpinAngle", 540.0f);
    return flight;
}

/// A small burst of sparks that keeps coming while it plays.
eng::ParticleSystem& Sparks(SceneObject& parent, std::string name, Color colour,
                            std::uint32_t seed) {
    SceneObject& object = Child(parent, std::move(name));
    auto& ps = object.AddComponent<eng::ParticleSystem>();
    ps.main.duration = 1;
    ps.main.loop = true;
    // The sparks stay off until something plays them; once started, they loop.
    ps.main.playOnAwake = false;
    ps.main.startLifetime = eng::MinMaxFloat::Range(0.15f, 0.35f);
    ps.main.startSpeed = eng::MinMaxFloat::Range(1.5f, 3);
    ps.main.startSize = eng::MinMaxFloat::Range(0.08f, 0.16f);
    ps.main.startColor = colour;
    // The cap leaves room to spare: 24 particles a second living at most 0.35 s make about 8 at a
    // time.
    ps.main.maxParticles = 16;
    ps.main.randomSeed = seed;
    ps.emission.rateOverTime = 24;
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.size = eng::AnimationCurve::Linear(0, 1, 1, 0);
    auto& renderer = object.AddComponent<eng::ParticleSystemRenderer>();
    renderer.GetMaterial().shader = eng::ShaderKind::Additive;
    renderer.SetSortingOrder(6);
    return ps;
}

// --- coin ---------------------------------------------------------------------------------------

void BuildCoin(SceneObject& root, const Json& data) {
    // The trigger's radius and the picture's diameter are separate values. By default the trigger
    // reaches 0.34 and the picture 0.36, so the ball has to overlap the drawn edge slightly;
    // whoever changes one in the data should look at the other.
    const float radius = eng::MemberOr(data, "Radius", 0.34f);
    const float size = eng::MemberOr(data, "Size", 0.72f);
    auto& collider = Trigger(root, radius);
    // The pictures hang under Body while the trigger sits on the root, so an animation of the body
    // does not alter the area that can be touched.
    SceneObject& body = Child(root, "Body");
    auto& face =
        Shape(body, "Face", Sprite::Circle(size), eng::ColorMemberOr(data, "Colour", kGold), 4);
    Shape(body, "Rim", Sprite::Ring(size, 0.16f), kGoldDark, 5);
    Shape(body, "Mark", Sprite::Polygon(4, size * 0.34f), kGoldDark, 5);
    SceneObject& shine = Child(body, "Shine", {-size * 0.18f, size * 0.18f, 0});
    Draw(shine, Sprite::Circle(size * 0.22f), {1, 1, 0.9f, 0.85f}, 6);
    // Scaled to nothing in x and y, the highlight is unseen until its scale is changed.
    shine.GetTransform().SetLocalScale({0, 0, 1});

    // The largest scale is 1.8 times the coin's resting scale of 1, 1, 2 on all three axes, which
    // keeps its proportions in flight.
    BezierMovement& flight = Flight(root, data, 0.65f, {1.8f, 1.8f, 3.6f}, true);
    auto& coin = root.AddComponent<Coin>();
    coin.coinCollider = &collider;
    coin.coinRenderer = &face;
    // The root itself is the moving body, so the trigger and the pictures travel together when the
    // coin homes in or flies.
    coin.coinTransform = &root.GetTransform();
    coin.coinAnim = &AddAnimation(body, {"Coin_Shine"});
    coin.bezierMovement = &flight;
}

// --- checkpoint ---------------------------------------------------------------------------------

void BuildCheckPoint(SceneObject& root, const Json& data) {
    const float width = eng::MemberOr(data, "Width", 11.1f);
    const float height = eng::MemberOr(data, "TriggerHeight", 0.6f);
    const int lamps = eng::MemberOr(data, "Lamps", 3);
    const float poleX = eng::MemberOr(data, "PoleX", 4.6f);
    auto& trigger = root.AddComponent<eng::BoxCollider2D>();
    trigger.SetIsTrigger(true);
    // With the default height of 0.6 and offset of 0.75 the trigger spans from 0.45 to 1.05 above
    // the line.
    trigger.SetSize({width, height});
    // Above the line: a ball thrown up to it has passed the line when it is caught, so the
    // board that pops in at the line's height comes in under it.
    trigger.SetOffset({0, eng::MemberOr(data, "TriggerOffset", 0.75f)});

    // The line across the stage, dashed.
    auto& line =
        Shape(root, "Line", Sprite::RoundedRect({width, 0.06f}, 0.03f), {1, 1, 1, 0.35f}, 1);
    SceneObject& pole = Child(root, "Pole", {poleX, 0, 0});
    // The stick is 1.6 tall and centred 0.8 up, so its foot stands on the line.
    Shape(pole, "Stick", Sprite::RoundedRect({0.1f, 1.6f}, 0.05f), kMetal, 3, {0, 0.8f, 0});
    // An empty object marking where the flag belongs, near the top of the pole and a little to its
    // side. As a child of the pole it follows PoleX.
    SceneObject& top = Child(pole, "FlagTarget", {0.3f, 1.35f, 0});

    auto& visuals = root.AddComponent<CheckpointVisuals>();
    visuals.waitTime = eng::MemberOr(data, "WaitTime", 0.35f);
    visuals.flashTime = eng::MemberOr(data, "FlashTime", 0.12f);
    // The row starts as far to the left as the pole stands to the right. With the defaults the
    // three lamps are at x -4.6, -4.15 and -3.7; a count of 0 or less builds none.
    SceneObject& lampRow = Child(root, "Lamps", {-poleX, 0.45f, 0});
    for (int i = 0; i < lamps; ++i) {
        SceneObject& lamp =
            Child(lampRow, "Lamp" + std::to_string(i), {static_cast<float>(i) * 0.45f, 0, 0});
        Draw(lamp, Sprite::Circle(0.34f), {0.2f, 0.2f, 0.2f, 1}, 2);
        // The list holds the lamps' discs from left to right. The glow rings are not in it, so
        // code working through the list does not touch them.
        visuals.renderers.emplace_back(lamp.GetComponent<SpriteRenderer>());
        Shape(lamp, "Glow", Sprite::Ring(0.5f, 0.2f), {1, 1, 1, 0.25f}, 1);
    }
    SceneObject& labels = Child(root, "Label", {-poleX + 2.3f, 0.45f, 0});
    // Both texts hang under this one holder, and the visuals get its transform, so moving it moves
    // the two together.
    SceneObject& holder = Child(labels, "Text", {CheckpointVisuals::kLabelRestX, 0, 0});
    auto makeText = [&](std::string name) -> eng::TextRenderer& {
        auto& text = Child(holder, std::move(name)).AddComponent<eng::TextRenderer>();
        text.fontSize = eng::MemberOr(data, "FontSize", 0.42f);
        text.alignment = eng::TextAlignment::Left;
        text.SetSortingOrder(3);
        return text;
    };
    eng::TextRenderer& arcade = makeText("Arcade");
    arcade.text = eng::MemberOr<std::string>(data, "Label", "CHECKPOINT");
    // This text is given no string here, unlike the label above it.
    eng::TextRenderer& distance = makeText("Distance");
    visuals.text = &arcade;
    visuals.distanceText = &distance;
    visuals.textTransform = &holder.GetTransform();

    SceneObject& flag = Child(root, "Flag");
    Draw(flag, Sprite::RoundedRect({0.55f, 0.36f}, 0.05f), kGold, 7);
    // The flag starts switched off at the root's origin, not on the pole; its target and its
    // flight are handed to the visuals below.
    flag.SetActive(false);
    visuals.flag = &flag.GetTransform();
    visuals.targetPos = &top.GetTransform();
    // The flight component sits on the flag, not on the root, so that the flag can travel while
    // the line and the trigger stay.
    visuals.bezierMovement = &Flight(flag, data, 0.5f, {1.6f, 1.6f, 1}, false);
    visuals.flagAnim = &AddAnimation(flag, {"Flag_Wobble"});

    auto& checkPoint = root.AddComponent<CheckPoint>();
    checkPoint.spriteRenderer = &line;
    checkPoint.visuals = &visuals;
}

// --- bumper -------------------------------------------------------------------------------------

void BuildBumper(SceneObject& root, const Json& data) {
    const float radius = eng::MemberOr(data, "Radius", 0.6f);
    // The solid core is smaller than the picture: a ball thrown past the bumper's side clears
    // it, while one that runs into it still drops whatever held it.
    root.AddComponent<eng::CircleCollider2D>().SetRadius(
        eng::MemberOr(data, "CoreRadius", radius * 0.5f));
    // The sensing circle reaches past the picture and well past the solid core. With the defaults
    // the core ends at 0.3, the picture at 0.6 and the trigger at 0.72, so an approaching ball
    // meets the trigger first. It is on a child of its own, apart from the solid collider on the
    // root.
    Trigger(Child(root, "Sense"), radius + eng::MemberOr(data, "TriggerMargin", 0.12f));
    SceneObject& body = Child(root, "Body");
    Shape(body, "Shadow", Sprite::Circle(2 * radius), kShadow, 1, {0.08f, -0.1f, 0});
    Shape(body, "Face", Sprite::Circle(2 * radius), eng::ColorMemberOr(data, "Colour", kLaserRed),
          3);
    Shape(body, "Rim", Sprite::Ring(2 * radius, 0.22f), {1, 1, 1, 0.9f}, 4);
    Shape(body, "Core", Sprite::Circle(radius * 0.7f), {1, 1, 1, 0.9f}, 4);
    // The arrow's pivot is the bumper's centre and its tip lies 1.45 radii out, 0.87 by default,
    // so turning this object swings the tip around the rim. It is a sibling of Body, so the hit
    // animation there does not move it.
    SceneObject& arrow = Child(root, "Arrow");
    Shape(arrow, "Tip", Sprite::Polygon(3, radius * 0.8f), {1, 1, 1, 0.95f}, 5,
          {0, radius * 1.45f, 0});

    auto& bumper = root.AddComponent<Bumper>();
    bumper.bumperTransform = &body.GetTransform();
    bumper.bumperAnim = &AddAnimation(body, {"Bumper_Hit"});
    bumper.arrow = &arrow.GetTransform();
}

// --- level text ---------------------------------------------------------------------------------

void BuildLevelText(SceneObject& root, const Json& data) {
    // The text is drawn by a child, while the component that holds its pointer is on the root.
    auto& text = Child(root, "Text").AddComponent<eng::TextRenderer>();
    text.fontSize = eng::MemberOr(data, "FontSize", 0.6f);
    text.color = eng::ColorMemberOr(data, "Colour", {1, 1, 1, 0.9f});
    text.SetSortingOrder(2);
    root.AddComponent<LevelText>().textMesh = &text;
}

// --- key and lock -------------------------------------------------------------------------------

/// A key lying flat: ring head, shaft and teeth.
void KeyLook(SceneObject& parent, float size, int order) {
    // The parts are laid out in shares of the size, so one function serves the large key and the
    // small one inside the lock. At size 0.9 the shaft runs from x -0.135 to 0.405 and the head's
    // outer edge ends near -0.02, so the two overlap and read as one piece.
    Shape(parent, "Head", Sprite::Ring(size * 0.55f, 0.45f), kGold, order, {-size * 0.3f, 0, 0});
    Shape(parent, "Shaft", Sprite::RoundedRect({size * 0.6f, size * 0.14f}, size * 0.05f), kGold,
          order, {size * 0.15f, 0, 0});
    Shape(parent, "Tooth", Sprite::RoundedRect({size * 0.1f, size * 0.22f}, size * 0.03f), kGold,
          order, {size * 0.38f, -size * 0.12f, 0});
}

// Turns the given object into a key and is shared by two templates: LockedTarget calls it on a
// child, the level key on its own root. The trigger, the flight and the Key component all sit on
// the object itself and the pictures on a child, so what moves the object moves the whole key.
Key& BuildKey(SceneObject& object, const Json& data) {
    const float size = eng::MemberOr(data, "KeySize", 0.9f);
    auto& collider = Trigger(object, eng::MemberOr(data, "KeyRadius", 0.4f));
    SceneObject& look = Child(object, "Look");
    Shape(look, "Glow", Sprite::Circle(size * 1.1f), {1, 0.9f, 0.4f, 0.25f}, 3);
    KeyLook(look, size, 5);
    // The returned reference is not needed: the flight stays on the same object as the Key, and no
    // field is set to it here.
    Flight(object, data, 0.7f, {1.6f, 1.6f, 1}, true);
    auto& key = object.AddComponent<Key>();
    key.keyTransform = &object.GetTransform();
    key.keyCollider = &collider;
    return key;
}

/// A transform holding a rest pose: a copy of `part`'s local pose, beside it and unseen.
eng::Transform& RestPoseOf(SceneObject& poses, const eng::Transform& part) {
    // The copy holds local values, which have their meaning under the part's own parent. The rest
    // object hangs under another parent, so its world position may differ from the part's and is
    // not the one to use.
    SceneObject& rest = Child(poses, part.Name() + "_Start");
    rest.GetTransform().SetLocalPosition(part.LocalPosition());
    rest.GetTransform().SetLocalRotation(part.LocalRotation());
    rest.GetTransform().SetLocalScale(part.LocalScale());
    return rest.GetTransform();
}

// Builds a hole, the lock in front of it and the key that belongs to it. Lock and key are siblings
// under the root, so moving one does not carry the other, and the LockedTarget on the root holds a
// pointer to each.
void BuildLockedTarget(SceneObject& root, const Json& data,
                       const HoleTemplates::HoleMaterials& look) {
    SceneObject& lockObject = Child(root, "Lock");
    // Both branches give a temporary value, which the reference keeps alive to the end of the
    // function. Without a Hole entry the empty object leaves the hole's builder to its defaults.
    const Json& hole = data.contains("Hole") ? data.at("Hole") : Json::object();
    HoleTrigger& trigger = HoleTemplates::BuildHoleParts(lockObject, hole, HoleType::Target, look);

    // The lock's parts hang under "Root" in front of the hole: two chains crossing it, the body
    // and its shackle.
    SceneObject& partsRoot = Child(lockObject, "Root", {0, 0, -0.1f});
    SceneObject& chainL = Child(partsRoot, "Chain_L");
    Draw(chainL, Sprite::RoundedRect({1.7f, 0.16f}, 0.08f), kMetalDark, 8);
    // Opposite turns of 35 degrees make the two chains cross.
    chainL.GetTransform().SetLocalEulerAngles({0, 0, 35});
    SceneObject& chainR = Child(partsRoot, "Chain_R");
    Draw(chainR, Sprite::RoundedRect({1.7f, 0.16f}, 0.08f), kMetalDark, 8);
    chainR.GetTransform().SetLocalEulerAngles({0, 0, -35});
    // The ring is centred at 0.22 and the body's top edge is at 0.2, drawn over it, so about the
    // upper half of the ring shows as the shackle.
    SceneObject& joint1 = Child(partsRoot, "Joint_1", {0, 0.22f, 0});
    Draw(joint1, Sprite::Ring(0.5f, 0.3f), kMetal, 9);
    // A child of the first joint, so it follows when that one moves or turns.
    SceneObject& joint2 = Child(joint1, "Joint_2");
    Draw(joint2, Sprite::Circle(0.12f), kMetalDark, 10);
    SceneObject& body = Child(partsRoot, "Body", {0, -0.05f, 0});
    Draw(body, Sprite::RoundedRect({0.62f, 0.5f}, 0.1f), kGoldDark, 10);
    SceneObject& fill = Child(body, "Fill");
    Draw(fill, Sprite::RoundedRect({0.5f, 0.38f}, 0.08f), kGold, 11);
    Shape(fill, "Hole", Sprite::Circle(0.12f), kGoldDark, 12);
    SceneObject& inside = Child(body, "Key");
    KeyLook(inside, 0.45f, 12);
    // The small key inside the lock starts hidden; the lock gets its object so that it can be
    // shown.
    inside.SetActive(false);

    SceneObject& poses = Child(lockObject, "RestPoses");
    auto& lock = lockObject.AddComponent<Lock>();
    lock.holeTrigger = &trigger;
    lock.lockTransform = &body.GetTransform();
    lock.lockFill = &fill;
    lock.lockKey = &inside;
    lock.root = &partsRoot.GetTransform();
    lock.joint_1 = &joint1.GetTransform();
    lock.joint_2 = &joint2.GetTransform();
    lock.chain_L = &chainL.GetTransform();
    lock.chain_R = &chainR.GetTransform();
    // The rest poses are copied after the parts have been placed and turned. Taken before the
    // chains got their angles, they would record them lying flat. A part that is moved in this
    // builder must be moved above these lines.
    lock.lockStartPoint = &RestPoseOf(poses, body.GetTransform());
    lock.root_Start = &RestPoseOf(poses, partsRoot.GetTransform());
    lock.joint_1_Start = &RestPoseOf(poses, joint1.GetTransform());
    lock.joint_2_Start = &RestPoseOf(poses, joint2.GetTransform());
    lock.chaint_L_Start = &RestPoseOf(poses, chainL.GetTransform());
    lock.chaint_R_Start = &RestPoseOf(poses, chainR.GetTransform());
    // The animation is on the parts' common parent, which the hole is not under.
    lock.lockAnim = &AddAnimation(partsRoot, {"Lock_Open"});

    SceneObject& keyObject = Child(root, "Key");
    Key& key = BuildKey(keyObject, data);

    auto& target = root.AddComponent<LockedTarget>();
    target.key = &key;
    target.target = &lock;
}

void BuildLevelKey(SceneObject& root, const Json& data) {
    Key& key = BuildKey(root, data);
    // Here Key and LevelKey share the root, so no separate child carries the key.
    root.AddComponent<LevelKey>().key = &key;
}

// --- laser --------------------------------------------------------------------------------------

void BuildLaser(SceneObject& root, const Json& data) {
    const Color beamColour = eng::ColorMemberOr(data, "BeamColour", kLaserRed);
    const float thickness = eng::MemberOr(data, "BeamThickness", 0.22f);
    // These rings mark the laser's two ends and carry the LaserNode components. They are not the
    // heads drawn below, which belong to the beam and have names that are easily mixed up with
    // these.
    auto node = [&](std::string name) -> LaserNode& {
        SceneObject& object = Child(root, std::move(name));
        auto& marker = Draw(object, Sprite::Ring(0.5f, 0.3f), {1, 1, 1, 0.5f}, 1);
        auto& laserNode = object.AddComponent<LaserNode>();
        laserNode.nodeRenderer = &marker;
        return laserNode;
    };
    LaserNode& source = node("SourceNode");
    LaserNode& dest = node("DestNode");

    SceneObject& beamObject = Child(root, "Beam");
    auto head = [&](std::string name) -> SceneObject& {
        SceneObject& object = Child(beamObject, std::move(name));
        Draw(object, Sprite::Circle(0.62f), kMetalDark, 5);
        Shape(object, "Lens", Sprite::Circle(0.3f), beamColour, 6);
        Shape(object, "Fin", Sprite::RoundedRect({0.7f, 0.18f}, 0.06f), kMetal, 4, {0, -0.18f, 0});
        return object;
    };
    SceneObject& sourceHead = head("SourceHead");
    SceneObject& destHead = head("DestHead");
    SceneObject& strip = Child(beamObject, "BeamStrip");
    // The strip is one unit long in x, so its x scale is its length: a scale of 5 draws a beam 5
    // units long. Its core, being a child, stretches with it, and the warning strip and the
    // collider are built to the same unit length.
    auto& flash = Draw(strip, Sprite::RoundedRect({1, thickness}, thickness * 0.5f), beamColour, 3);
    Shape(strip, "Core", Sprite::RoundedRect({1, thickness * 0.35f}, thickness * 0.17f),
          {1, 0.9f, 0.92f, 0.9f}, 4);
    SceneObject& warning = Child(beamObject, "WarningStrip");
    Draw(warning, Sprite::RoundedRect({1, thickness * 0.3f}, thickness * 0.15f),
         beamColour.WithAlpha(0.45f), 2);
    // The thin warning strip starts off, while the beam's own strip starts on.
    warning.SetActive(false);

    // The collider is a child of the root beside the beam, so switching or moving the beam's
    // object does not affect it.
    SceneObject& colliderObject = Child(root, "BeamCollider");
    auto& box = colliderObject.AddComponent<eng::BoxCollider2D>();
    box.SetIsTrigger(true);
    // By default the collider is 0.176 high against a drawn beam of 0.22, so the outermost edge of
    // the picture does not count as a touch.
    box.SetSize({1, eng::MemberOr(data, "ColliderHeight", thickness * 0.8f)});
    auto& laserCollider = colliderObject.AddComponent<LaserCollider>();

    auto& beam = beamObject.AddComponent<LaserBeam>();
    beam.boxCollider = &box;
    // The beam's ends are the drawn heads, whereas the laser's fields of the same names, set
    // further down, are the marker nodes.
    beam.sourceNode = &sourceHead;
    beam.destNode = &destHead;
    beam.beam = &strip;
    beam.warning = &warning;
    // Different seeds keep the two heads from throwing the same sparks in step.
    beam.sourceNodeParticles = &Sparks(sourceHead, "Sparks", beamColour, 11);
    beam.destNodeParticles = &Sparks(destHead, "Sparks", beamColour, 13);
    beam.flashRenderer = &flash;
    beam.flashTargetColor = beamColour;
    beam.halfFlashColor = eng::ColorMemberOr(data, "HalfFlashColour", {1, 0.7f, 0.75f, 1});

    auto& laser = root.AddComponent<Laser>();
    laser.sourceNode = &source;
    laser.destNode = &dest;
    laser.laserBeam = &beam;
    laser.laserCollider = &laserCollider;
}

// --- barrier, pegs, thorn, cutter ---------------------------------------------------------------

void BuildBarrier(SceneObject& root, const Json& data) {
    const float thickness = eng::MemberOr(data, "Thickness", 0.32f);
    const Color colour = eng::ColorMemberOr(data, "Colour", kMetal);
    auto node = [&](std::string name) -> SceneObject& {
        SceneObject& object = Child(root, std::move(name));
        // The discs are 1.6 times as wide as the bar, so they cover its rounded ends when they
        // stand there.
        Draw(object, Sprite::Circle(thickness * 1.6f), kMetalDark, 4);
        return object;
    };
    SceneObject& first = node("FirstNode");
    SceneObject& second = node("SecondNode");
    // Two units tall along its local y: the y scale is half the bar's length.
    SceneObject& bar = Child(root, "Bar");
    Draw(bar, Sprite::RoundedRect({thickness, 2}, thickness * 0.5f), colour, 3);
    // The solid box and the picture have the same size, and both are on the bar, so scaling the
    // bar to its length keeps them together.
    bar.AddComponent<eng::BoxCollider2D>().SetSize({thickness, 2});
    PassThrough(bar);
    // The sensing box is a child of the bar and follows its turn and length. With the defaults it
    // is 0.62 wide against the bar's 0.32, which puts it 0.15 out on either side.
    auto& sense = Child(bar, "Sense").AddComponent<eng::BoxCollider2D>();
    sense.SetIsTrigger(true);
    sense.SetSize({thickness + eng::MemberOr(data, "SenseMargin", 0.3f), 2});

    auto& barrier = root.AddComponent<Barrier>();
    barrier.firstNode = &first;
    barrier.secondNode = &second;
    barrier.barrier = &bar;
}

// Serves both the plain and the fixed peg. The flag passed in is just the default for FixedPegUp,
// so the data can turn either kind into the other.
void BuildPeg(SceneObject& root, const Json& data, bool fixedUp) {
    const float radius = eng::MemberOr(data, "Radius", 0.42f);
    // The trigger is on the root, which is not scaled, so it keeps its full reach while the body
    // is small.
    Trigger(root, radius + eng::MemberOr(data, "SenseMargin", 0.2f));
    Shape(root, "Socket", Sprite::Ring(2 * radius, 0.25f), {0, 0, 0, 0.3f}, 1);
    SceneObject& body = Child(root, "Body");
    auto& solid = body.AddComponent<eng::CircleCollider2D>();
    solid.SetRadius(radius);
    // The peg starts lowered: the solid circle and the shadow are off and the body has the small
    // scale.
    solid.SetEnabled(false);
    PassThrough(body);
    auto& shadow = Shape(body, "Shadow", Sprite::Circle(2 * radius), kShadow, 2, {0.1f, -0.12f, 0});
    shadow.SetEnabled(false);
    Draw(body, Sprite::Circle(2 * radius), eng::ColorMemberOr(data, "Colour", {0.55f, 0.8f, 1, 1}),
         3);
    Shape(body, "Cap", Sprite::Circle(radius), {1, 1, 1, 0.6f}, 4);

    auto& peg = root.AddComponent<Peg>();
    peg.fixedPegUp = eng::MemberOr(data, "FixedPegUp", fixedUp);
    peg.disabledScale = eng::Vec3MemberOr(data, "DisabledScale", {0.3f, 0.3f, 1});
    peg.enabledScale = eng::Vec3MemberOr(data, "EnabledScale", {1, 1, 1});
    peg.scaleSpeed = eng::MemberOr(data, "ScaleSpeed", 6.0f);
    // The remembered scale and the transform must start out equal, or the picture would not match
    // what the component believes. Both use the value read from the data, not the built-in
    // default.
    peg.currentScale = peg.disabledScale;
    body.GetTransform().SetLocalScale(peg.disabledScale);
    peg.pegCollider = &solid;
    peg.pegShadow = &shadow;
    peg.pegTransform = &body.GetTransform();
}

void BuildThorn(SceneObject& root, const Json& data) {
    const float radius = eng::MemberOr(data, "Radius", 0.38f);
    const float size = eng::MemberOr(data, "Size", 1.0f);
    auto& collider = Trigger(root, radius);
    SceneObject& look = Child(root, "Look");
    SpriteRenderer* visible = nullptr;
    eng::TextureRef texture;
    // The check names the file with its ending, the load without it. If the load still gives no
    // texture, the drawn shape below is used, so the thorn has a renderer in either case.
    if (eng::Resources::Exists("Textures/Thorn.png"))
        texture = eng::Texture::Load("Textures/Thorn");
    if (texture) {
        Sprite sprite = Sprite::FromTexture(texture);
        // Makes the picture as wide as the size asks whatever its resolution: 256 pixels at size 2
        // give 128 pixels a unit, hence 2 units. The trigger's radius is a value of its own and
        // does not follow the size.
        sprite.pixelsPerUnit = static_cast<float>(texture->Width()) / size;
        visible = &Draw(look, sprite, eng::Color::White(), 4);
    } else {
        // Without the picture: a star of two triangles.
        visible = &Draw(look, Sprite::Polygon(3, size), {0.35f, 0.9f, 0.45f, 1}, 4);
    }
    auto& thorn = root.AddComponent<Thorn>();
    thorn.thornRenderer = visible;
    thorn.thornCollider = &collider;
}

void BuildCutter(SceneObject& root, const Json& data) {
    const float width = eng::MemberOr(data, "Width", 11.1f);
    auto& zone = root.AddComponent<eng::BoxCollider2D>();
    zone.SetIsTrigger(true);
    // The height of 1 is a starting value: Cutter::ParseParameters replaces it and keeps this
    // width.
    zone.SetSize({width, 1});
    auto& picture = Shape(root, "Zone", Sprite::RoundedRect({1, 1}, 0.2f),
                          eng::ColorMemberOr(data, "Colour", {0.6f, 0.95f, 1, 0.16f}), 0);
    // In sliced mode the size field sets the drawn area, which lets the cutter match the picture
    // to its zone without scaling the object.
    picture.drawMode = eng::SpriteDrawMode::Sliced;
    picture.size = {width, 1};
    auto& cutter = root.AddComponent<Cutter>();
    cutter.cutterZoneCollider = &zone;
    cutter.cutterRenderer = &picture;
}

}  // namespace

void RegisterBehaviors() {
    // The behaviours are registered under their own name constants, so the names are written in
    // one place.
    LevelObjectBehaviorBase::Register<MovementBehavior>(std::string(MovementBehavior::kName));
    LevelObjectBehaviorBase::Register<TeleportBehavior>(std::string(TeleportBehavior::kName));
}

// Takes the hole materials from the caller and makes those that are missing. One given material is
// kept even when the other has to be made.
void Register(HoleTemplates::HoleMaterials holeMaterials) {
    if (!holeMaterials.border || !holeMaterials.flag) {
        HoleTemplates::HoleMaterials made = HoleTemplates::CreateMaterials();
        if (!holeMaterials.border)
            holeMaterials.border = std::move(made.border);
        if (!holeMaterials.flag)
            holeMaterials.flag = std::move(made.flag);
    }
    RegisterBehaviors();
    RegisterCarriers();
    // The gaps in the materials must be filled before this table is built: the LockedTarget entry
    // captures them by value, so it holds its own copy after this function returns and would not
    // see a later change.
    const std::pair<std::string_view, eng::Template::Builder> builders[] = {
        {"Coin", BuildCoin},
        {"CheckPoint", BuildCheckPoint},
        {"Bumper", BuildBumper},
        {"LevelText", BuildLevelText},
        {"LockedTarget",
         [holeMaterials](SceneObject& root, const Json& data) {
             BuildLockedTarget(root, data, holeMaterials);
         }},
        {"Key", BuildLevelKey},
        {"Laser", BuildLaser},
        {"Barrier", BuildBarrier},
        {"Peg", [](SceneObject& root, const Json& data) { BuildPeg(root, data, false); }},
        {"FixedPeg", [](SceneObject& root, const Json& data) { BuildPeg(root, data, true); }},
        {"Thorn", BuildThorn},
        {"Cutter", BuildCutter},
    };
    RegisterRows(builders);
}

void RegisterRows(std::span<const std::pair<std::string_view, eng::Template::Builder>> builders) {
    for (const auto& [name, builder] : builders) {
        // The name is just the key for the catalogue; the template is registered under the path
        // found there. A name without a row is logged and passed over, and the remaining builders
        // are still registered.
        const ItemKind* kind = ItemCatalogue::Find(name);
        if (!kind) {
            eng::Log::Error("ItemTemplates: '{}' has no row in the item catalogue", name);
            continue;
        }
        eng::Templates::Register(std::string(kind->templatePath), builder);
    }
}

}  // namespace vindle::ItemTemplates
