// The templates of the level objects that carry the ball (fan, portal, slingshot, cannon, jet
// pack) and of the missile, drawn from shapes in the items' colours.

#include <string>

#include "core/item_catalogue.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/particle_system_renderer.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "items/cannon.hpp"
#include "items/fan.hpp"
#include "items/item_templates.hpp"
#include "items/jet_pack.hpp"
#include "items/loop_rotation.hpp"
#include "items/missile.hpp"
#include "items/portal.hpp"
#include "items/slingshot.hpp"
#include "items/template_parts.hpp"

namespace vindle::ItemTemplates {

namespace {

using namespace TemplateParts;
using eng::Json;

constexpr Color kAir{0.70f, 0.95f, 1.0f, 1};
constexpr Color kSteel{0.30f, 0.34f, 0.42f, 1};
constexpr Color kPortalIn{0.62f, 0.36f, 1.0f, 1};
constexpr Color kPortalOut{0.25f, 0.75f, 1.0f, 1};

/// A stream of small particles along the object's up axis, `colour` fading out.
eng::ParticleSystem& Stream(SceneObject& object, Color colour, float speed, float size, float rate,
                            std::uint32_t seed, int order) {
    auto& ps = object.AddComponent<eng::ParticleSystem>();
    ps.main.loop = true;
    ps.main.startSpeed = eng::MinMaxFloat::Constant(speed);
    ps.main.startSize = eng::MinMaxFloat::Range(size * 0.5f, size);
    ps.main.startColor = colour;
    ps.main.coneAngle = 14;
    ps.main.maxParticles = 64;
    ps.main.randomSeed = seed;
    ps.emission.rateOverTime = rate;
    ps.colorOverLifetime.enabled = true;
    ps.colorOverLifetime.end = {1, 1, 1, 0};
    auto& renderer = object.AddComponent<eng::ParticleSystemRenderer>();
    renderer.GetMaterial().shader = eng::ShaderKind::Additive;
    renderer.SetSortingOrder(order);
    // Callers go on changing the result: Exhaust and CarriedJetPack widen the cone, and
    // BuildMissile swaps the shader of the smoke.
    return ps;
}

// --- fan ----------------------------------------------------------------------------------------

void BuildFan(SceneObject& root, const Json& data) {
    // The two end points lie StreamLength apart along y, 6 by default, and the housing is a
    // quarter wider than the stream.
    const float width = eng::MemberOr(data, "StreamWidth", 1.6f);
    const float length = eng::MemberOr(data, "StreamLength", 6.0f);
    SceneObject& start = Child(root, "StartPoint");
    SceneObject& end = Child(root, "EndPoint", {0, length, 0});
    auto& first = start.AddComponent<FanEndPoint>();
    auto& second = end.AddComponent<FanEndPoint>();

    // The housing below the stream and the propeller in it.
    Shape(root, "Housing", Sprite::RoundedRect({width * 1.25f, 0.5f}, 0.18f), kSteel, 4,
          {0, -0.2f, 0});
    // The blades hang under one object, so turning that object, handed to Fan as fanObject, turns
    // all three. Each blade sits at the hub at 0, 120 or 240 degrees, and its drawn part is moved
    // 0.22 outwards, so it swings round the hub.
    SceneObject& propeller = Child(root, "Propeller", {0, -0.2f, -0.01f});
    for (int i = 0; i < 3; ++i) {
        SceneObject& blade = Child(propeller, "Blade" + std::to_string(i));
        blade.GetTransform().SetLocalEulerAngles({0, 0, 120.0f * static_cast<float>(i)});
        Shape(blade, "Look", Sprite::RoundedRect({0.16f, 0.5f}, 0.08f), kMetal, 5, {0, 0.22f, 0});
    }
    Shape(propeller, "Hub", Sprite::Circle(0.18f), kMetalDark, 6);

    SceneObject& streamObject = Child(root, "Stream");
    auto& box = streamObject.AddComponent<eng::BoxCollider2D>();
    box.SetIsTrigger(true);
    // The length is the x side here, although the end points lie along y. The column below takes
    // the same pair, so the air that is drawn covers the collider; change both together.
    box.SetSize({length, width});
    auto& column = Draw(streamObject, Sprite::RoundedRect({1, 1}, 0.3f),
                        eng::ColorMemberOr(data, "StreamColour", kAir.WithAlpha(0.14f)), 1);
    // Sliced drawing stretches the middle of the sprite and keeps the round corners in shape.
    column.drawMode = eng::SpriteDrawMode::Sliced;
    column.size = {length, width};
    auto& stream = streamObject.AddComponent<FanCollider>();
    stream.boxCollider = &box;
    stream.column = &column;

    auto& fan = root.AddComponent<Fan>();
    fan.startingPoint = &first;
    fan.endingPoint = &second;
    fan.fanCollider = &stream;
    fan.fanObject = &propeller;
    const float airSpeed = eng::MemberOr(data, "AirSpeed", 5.0f);
    for (int i = 0; i < 2; ++i) {
        // Two streams side by side, the second at 0.8 of the speed (4 for the default 5) and with
        // its own seed, so they do not pulse alike.
        SceneObject& air = Child(root, "Air" + std::to_string(i), {(i ? 0.35f : -0.35f), 0, 0});
        fan.fanParticles.emplace_back(&Stream(air, kAir.WithAlpha(0.6f),
                                              airSpeed * (i ? 0.8f : 1.0f), 0.16f, 14,
                                              21 + static_cast<std::uint32_t>(i), 2));
    }
}

// --- portal -------------------------------------------------------------------------------------

/// A swirl of particles turning round a point.
eng::ParticleSystem& Swirl(SceneObject& object, Color colour, std::uint32_t seed) {
    auto& ps = object.AddComponent<eng::ParticleSystem>();
    ps.main.loop = true;
    // Silent until some code plays it, unlike the exhausts of the missile.
    ps.main.playOnAwake = false;
    ps.main.startLifetime = eng::MinMaxFloat::Range(0.3f, 0.6f);
    ps.main.startSpeed = eng::MinMaxFloat::Range(0.6f, 1.4f);
    ps.main.startSize = eng::MinMaxFloat::Range(0.06f, 0.14f);
    ps.main.startColor = colour;
    // At 30 a second and at most 0.6 s of life about 18 are alive, so the cap of 32 does not bite.
    ps.main.maxParticles = 32;
    ps.main.randomSeed = seed;
    ps.emission.rateOverTime = 30;
    ps.colorOverLifetime.enabled = true;
    ps.colorOverLifetime.end = {1, 1, 1, 0};
    auto& renderer = object.AddComponent<eng::ParticleSystemRenderer>();
    renderer.GetMaterial().shader = eng::ShaderKind::Additive;
    renderer.SetSortingOrder(7);
    return ps;
}

// Builds one end of a portal. The trigger sits on the object itself and the drawing on a child, so
// LoopRotation turns the look and not the collider. Sizes follow the radius: 0.55 gives a glow of
// 1.76, a rim of 1.43, an inner ring of 0.935 and a core of 0.715.
PortalEntry& Entry(SceneObject& root, std::string name, Vec3 at, Color colour, float radius,
                   std::uint32_t seed) {
    SceneObject& object = Child(root, name, at);
    auto& entry = object.AddComponent<PortalEntry>();
    entry.portalCollider = &Trigger(object, radius);
    SceneObject& look = Child(object, "Look");
    Shape(look, "Glow", Sprite::Circle(radius * 3.2f), colour.WithAlpha(0.25f), 2);
    Shape(look, "Rim", Sprite::Ring(radius * 2.6f, 0.28f), colour, 4);
    Shape(look, "Inner", Sprite::Ring(radius * 1.7f, 0.16f), {1, 1, 1, 0.75f}, 5);
    Shape(look, "Core", Sprite::Circle(radius * 1.3f), {0.08f, 0.04f, 0.16f, 1}, 3);
    // The rings look the same at any angle; this spot off the centre makes the turning visible.
    Shape(look, "Spark", Sprite::Circle(0.14f), {1, 1, 1, 0.9f}, 6, {radius * 1.1f, 0, 0});
    entry.loopRotation = &look.AddComponent<LoopRotation>();
    // The swirl hangs under the root beside the entry, so it neither turns with the look nor goes
    // dark with the entry, and it does not follow when the entry alone is moved. The name is still
    // needed here, which is why it is not moved into Child above.
    entry.particleSystem = &Swirl(Child(root, name + "Swirl", at), colour, seed);
    return entry;
}

// The far end is built 10 above the near one. Different seeds keep the two swirls from moving in
// step.
void BuildPortal(SceneObject& root, const Json& data) {
    const float radius = eng::MemberOr(data, "Radius", 0.55f);
    auto& portal = root.AddComponent<Portal>();
    portal.sourcePortal =
        &Entry(root, "Source", {}, eng::ColorMemberOr(data, "SourceColour", kPortalIn), radius, 31);
    portal.destPortal = &Entry(root, "Dest", {0, 10, 0},
                               eng::ColorMemberOr(data, "DestColour", kPortalOut), radius, 37);
}

// --- missile ------------------------------------------------------------------------------------

/// Exhaust blown out behind the missile (its holder points backwards).
eng::ParticleSystem& Exhaust(SceneObject& holder, std::string name, Color colour, float size,
                             float speed, std::uint32_t seed, int order) {
    auto& ps = Stream(Child(holder, std::move(name)), colour, speed, size, 40, seed, order);
    ps.main.coneAngle = 30;
    ps.main.playOnAwake = true;
    return ps;
}

void MissileLook(SceneObject& look, Color body, Color fins) {
    // Up is forward: the fins are behind the centre and the nose in front. Orders 3 to 5 put the
    // fins under the body and the nose and band over it.
    Shape(look, "Fins", Sprite::Polygon(3, 0.9f), fins, 3, {0, -0.45f, 0});
    Shape(look, "Body", Sprite::RoundedRect({0.34f, 1.1f}, 0.15f), body, 4);
    Shape(look, "Nose", Sprite::Polygon(3, 0.42f), fins, 5, {0, 0.6f, 0});
    Shape(look, "Band", Sprite::RoundedRect({0.36f, 0.1f}, 0.04f), {1, 1, 1, 0.85f}, 5,
          {0, 0.18f, 0});
}

void BuildMissile(SceneObject& root, const Json& data) {
    auto& zone = root.AddComponent<eng::BoxCollider2D>();
    zone.SetIsTrigger(true);
    // The zone belongs to the root, while the hit box below travels with the flying part, so
    // entering the path and being struck are separate contacts.
    zone.SetSize(eng::Vec3MemberOr(data, "ZoneSize", {11.1f, 1.5f, 0}).xy());
    Shape(root, "ZoneLine", Sprite::RoundedRect({11.1f, 0.05f}, 0.02f), {1, 0.35f, 0.3f, 0.3f}, 1);

    SceneObject& flying = Child(root, "MissileObject");
    auto& hit = flying.AddComponent<eng::BoxCollider2D>();
    hit.SetIsTrigger(true);
    hit.SetSize(eng::Vec3MemberOr(data, "HitSize", {0.36f, 1.2f, 0}).xy());
    auto& missileObject = flying.AddComponent<MissileObject>();
    // Pairs of body and fin colours. Both looks are built under the flying part and stored in this
    // order, so missileMesh[0] is the one with the red body.
    const Color variants[][2] = {{kLaserRed, kMetalDark}, {kMetal, kLaserRed}};
    for (int i = 0; i < 2; ++i) {
        SceneObject& look = Child(flying, "Look" + std::to_string(i));
        MissileLook(look, variants[i][0], variants[i][1]);
        missileObject.missileMesh.emplace_back(&look);
    }
    SceneObject& holder = Child(flying, "Exhaust", {0, -0.75f, 0});
    holder.GetTransform().SetLocalEulerAngles({0, 0, 180});
    missileObject.missileParticles = &holder.GetTransform();

    // The warning hangs from the root and not from the flying part, so it does not travel with the
    // missile.
    SceneObject& canvasObject = eng::CreateUiObject("Warning", &root.GetTransform());
    auto& canvas = canvasObject.AddComponent<eng::Canvas>();
    canvas.SetSortingOrder(eng::MemberOr(data, "WarningSortingOrder", 4));
    SceneObject& frame = eng::CreateUiObject("Frame", &canvasObject.GetTransform());
    auto& frameRect = *frame.GetComponent<eng::RectTransform>();
    frameRect.SetSizeDelta({150, 150});
    auto& ring = frame.AddComponent<eng::Image>();
    ring.sprite = Sprite::Ring(1.5f, 0.14f);
    ring.color = {1, 1, 1, 0.8f};
    SceneObject& iconObject = eng::CreateUiObject("Icon", &frame.GetTransform());
    auto& iconRect = *iconObject.GetComponent<eng::RectTransform>();
    iconRect.SetSizeDelta({80, 80});
    auto& icon = iconObject.AddComponent<eng::Image>();
    icon.sprite = Sprite::Polygon(3, 0.8f);
    auto& warning = canvasObject.AddComponent<MissileWarning>();
    warning.warningCanvas = &canvasObject;
    warning.warningTransform = &frameRect;
    warning.warningIconTransform = &iconRect;
    warning.warningIconImage = &icon;
    warning.defaultColour = eng::ColorMemberOr(data, "WarningColour", {1, 0.3f, 0.25f, 1});
    icon.color = warning.defaultColour;
    canvasObject.SetActive(false);

    auto& missile = root.AddComponent<Missile>();
    missile.triggerCollider = &zone;
    missile.missileObject = &missileObject;
    missile.missileWarning = &warning;
    missile.yellowFireParticles =
        &Exhaust(holder, "YellowFire", {1, 0.85f, 0.3f, 1}, 0.3f, 6, 41, 2);
    missile.redFireParticles = &Exhaust(holder, "RedFire", {1, 0.35f, 0.2f, 1}, 0.24f, 5, 43, 2);
    missile.smokeParticles = &Exhaust(holder, "Smoke", {0.7f, 0.7f, 0.75f, 0.6f}, 0.4f, 3, 47, 1);
    // Additive drawing can only brighten what is behind it, which would make grey smoke glow; the
    // shader set by Stream is replaced for the smoke alone.
    missile.smokeParticles->GetSceneObject()
        .GetComponent<eng::ParticleSystemRenderer>()
        ->GetMaterial()
        .shader = eng::ShaderKind::Unlit;
}

// --- slingshot ----------------------------------------------------------------------------------

constexpr Color kWood{0.62f, 0.40f, 0.22f, 1};
constexpr Color kBand{0.95f, 0.35f, 0.30f, 1};

/// The drag hint: a hand-sized ring pulled down along an arrow.
SceneObject& SlingshotHint() {
    // Has no parent, unlike the jet pack's visual, so the caller must place it. The shaft runs
    // from -0.3 to -1.5 and the arrowhead sits just below it at -1.6.
    SceneObject& hint = eng::CreateObject("SlingshotHint");
    Shape(hint, "Ring", Sprite::Ring(0.8f, 0.12f), {1, 1, 1, 0.8f}, 9);
    Shape(hint, "Shaft", Sprite::RoundedRect({0.12f, 1.2f}, 0.06f), {1, 1, 1, 0.6f}, 9,
          {0, -0.9f, 0});
    SceneObject& tip = Child(hint, "Tip", {0, -1.6f, 0});
    tip.GetTransform().SetLocalEulerAngles({0, 0, 180});
    Draw(tip, Sprite::Polygon(3, 0.45f), {1, 1, 1, 0.6f}, 9);
    return hint;
}

void BuildSlingshot(SceneObject& root, const Json& data) {
    auto& catcher = Trigger(root, eng::MemberOr(data, "CatchRadius", 0.6f));
    SceneObject& frame = Child(root, "Frame");
    Shape(frame, "Stem", Sprite::RoundedRect({0.26f, 1.2f}, 0.1f), kWood, 2, {0, -1.05f, 0});
    // The sign mirrors the two arms, which lean outwards by 28 degrees. The right arm's top lies
    // at x = 0.55 + 0.5 sin 28 = 0.78 and y = -0.15 + 0.5 cos 28 = 0.29, where its tip is drawn;
    // move arms and tips together.
    for (const float side : {-1.0f, 1.0f}) {
        SceneObject& arm = Child(frame, side < 0 ? "ArmL" : "ArmR", {side * 0.55f, -0.15f, 0});
        arm.GetTransform().SetLocalEulerAngles({0, 0, -side * 28});
        Draw(arm, Sprite::RoundedRect({0.22f, 1.0f}, 0.1f), kWood, 2);
        Shape(frame, side < 0 ? "TipL" : "TipR", Sprite::Circle(0.26f), kGoldDark, 3,
              {side * 0.78f, 0.28f, 0});
    }
    SceneObject& centre = Child(root, "Centre");

    SceneObject& bandObject = Child(root, "Band");
    auto& line = bandObject.AddComponent<eng::LineRenderer>();
    line.SetWidth(0.14f, 0.1f);
    line.SetColors(kBand, kBand);
    line.SetSortingOrder(5);
    SceneObject& end = Child(bandObject, "End");
    auto& sling = bandObject.AddComponent<Sling>();
    sling.lineRenderer = &line;
    sling.endTransform = &end.GetTransform();

    // Round the whole pull (the band stretches up to 6.4 below the centre), so a launch from
    // anywhere on it is watched until it has truly left.
    SceneObject& boundsObject = Child(root, "Bounds", {0, -2, 0});
    // Centred 2 below the root and 14 high by default, the box reaches from 5 above to 9 below,
    // past the longest pull.
    auto& bounds = boundsObject.AddComponent<eng::BoxCollider2D>();
    bounds.SetIsTrigger(true);
    bounds.SetSize(eng::Vec3MemberOr(data, "BoundsSize", {8, 14, 0}).xy());
    boundsObject.AddComponent<SlingshotBounds>();

    SceneObject& dots = Child(root, "Dots");
    auto& visualizer = dots.AddComponent<SlingshotTrajectoryVisualizer>();
    visualizer.nodeTransform = &dots;
    const float dotSize = eng::MemberOr(data, "DotSize", 0.24f);
    // May run after this function has returned, so the size is captured by value; a reference to
    // the local would dangle by then.
    visualizer.nodePrefab = [dotSize](eng::Transform& holder) -> TrajectoryNode& {
        SceneObject& dot = eng::CreateObject("Dot", &holder);
        auto& node = dot.AddComponent<TrajectoryNode>();
        node.spriteRenderer = &Shape(dot, "Look", Sprite::Circle(dotSize), {1, 1, 1, 1}, 8);
        return node;
    };
    dots.SetActive(false);

    auto& slingshot = root.AddComponent<Slingshot>();
    slingshot.slingshotTransform = &centre.GetTransform();
    slingshot.slingshotCollider = &catcher;
    slingshot.boundsCollider = &bounds;
    slingshot.trajectoryVisualizer = &visualizer;
    slingshot.slingshotAnim = &AddAnimation(frame, {"Slingshot_Catch"});
    slingshot.sling = &sling;
    slingshot._forceThreshold = eng::MemberOr(data, "ForceThreshold", 7.0f);
    // The function itself is stored, so no hint is built until it is called.
    slingshot.tutorialVisuals = SlingshotHint;
}

// --- cannon -------------------------------------------------------------------------------------

void BuildCannon(SceneObject& root, const Json& data) {
    auto& catcher = Trigger(root, eng::MemberOr(data, "CatchRadius", 0.7f));
    Shape(root, "Base", Sprite::RoundedRect({1.5f, 0.55f}, 0.2f), kSteel, 2, {0, -0.55f, 0});
    Shape(root, "Wheel", Sprite::Circle(0.9f), kMetalDark, 3, {0, -0.35f, 0});

    SceneObject& barrel = Child(root, "Barrel");
    // The clips play on the body, while Cannon turns the barrel around it, so the two do not
    // overwrite each other. The muzzle and dots hang from the barrel and are not moved or scaled
    // along with the body.
    SceneObject& body = Child(barrel, "Body");
    Shape(body, "Tube", Sprite::RoundedRect({0.8f, 1.6f}, 0.25f), kSteel, 4, {0, 0.5f, 0});
    Shape(body, "Rim", Sprite::RoundedRect({0.96f, 0.26f}, 0.1f), kMetal, 5, {0, 1.25f, 0});
    Shape(body, "Stripe", Sprite::RoundedRect({0.82f, 0.14f}, 0.05f), kLaserRed, 5, {0, 0.65f, 0});
    SceneObject& muzzle = Child(barrel, "Muzzle", {0, 1.2f, 0});

    auto& cannon = root.AddComponent<Cannon>();
    // Dots start 2 above the pivot and follow at steps of 0.75, so the last of the default five
    // lies at 5. A count of 0 gives a cannon with no aiming line.
    const int dots = eng::MemberOr(data, "Dots", 5);
    for (int i = 0; i < dots; ++i) {
        SceneObject& dot =
            Child(barrel, "Dot" + std::to_string(i), {0, 2.0f + 0.75f * static_cast<float>(i), 0});
        // Drawn far larger than it appears: EnableDots scales it to 0.085, which leaves 4 * 0.085
        // = 0.34.
        Draw(dot, Sprite::Circle(4), {1, 1, 1, 0.85f}, 6);
        dot.SetActive(false);
        cannon.dots.emplace_back(&dot.GetTransform());
    }

    SceneObject& boundsObject = Child(root, "Bounds");
    // The default box reaches 2 to each side and the muzzle turns at 1.2 from the pivot, so a held
    // ball is inside at any angle. A smaller BoundsSize must keep that true, or the cannon re-arms
    // as soon as it fires.
    auto& bounds = boundsObject.AddComponent<eng::BoxCollider2D>();
    bounds.SetIsTrigger(true);
    bounds.SetSize(eng::Vec3MemberOr(data, "BoundsSize", {4, 4, 0}).xy());
    // Its contacts are the cannon's own: nothing to do.
    boundsObject.AddComponent<SlingshotBounds>();

    cannon.cannonTransform = &barrel.GetTransform();
    cannon.cannonCollider = &catcher;
    cannon.boundsCollider = &bounds;
    cannon.ballPositionTransform = &muzzle.GetTransform();
    // Cannon plays these clips by name, so the spelling must match on both sides.
    cannon.cannonAnim = &AddAnimation(body, {"CannonEnter", "CannonCharge", "CannonShoot"});
    // InitializeFromGameData writes these two fields as well, so whichever runs later decides.
    cannon.easingOverShoot = eng::MemberOr(data, "EasingOverShoot", eng::kDefaultOvershoot);
    cannon.easingPeriod = eng::MemberOr(data, "EasingPeriod", 0.0f);
}

// --- jet pack -----------------------------------------------------------------------------------

/// Two tanks side by side with a strap.
void Tanks(SceneObject& parent, float size, int order) {
    // The measures follow from size. For 0.8 each tank is 0.288 wide with its centre 0.176 out,
    // which leaves a gap of 0.064, and the strap of 0.64 just reaches both outer edges.
    for (const float side : {-1.0f, 1.0f})
        Shape(parent, side < 0 ? "TankL" : "TankR",
              Sprite::RoundedRect({size * 0.36f, size}, size * 0.16f), kLaserRed, order,
              {side * size * 0.22f, 0, 0});
    Shape(parent, "Strap", Sprite::RoundedRect({size * 0.8f, size * 0.14f}, size * 0.05f),
          kMetalDark, order + 1, {0, size * 0.15f, 0});
}

/// The jet pack on the ball: the tanks behind it and their flames.
SceneObject& CarriedJetPack(eng::Transform& ball) {
    // Parented to the ball, so it moves and turns with it. The flames point down through a half
    // turn and take different seeds, or both would flicker alike.
    SceneObject& visual = eng::CreateObject("JetPackVisual", &ball);
    SceneObject& tanks = Child(visual, "Tanks", {0, -0.15f, 0});
    Tanks(tanks, 0.8f, 1);
    for (const float side : {-1.0f, 1.0f}) {
        SceneObject& flame =
            Child(visual, side < 0 ? "FlameL" : "FlameR", {side * 0.18f, -0.6f, 0});
        flame.GetTransform().SetLocalEulerAngles({0, 0, 180});
        Stream(flame, {1, 0.7f, 0.25f, 1}, 4, 0.22f, 40, side < 0 ? 51 : 53, 2).main.coneAngle = 25;
    }
    return visual;
}

void BuildJetPack(SceneObject& root, const Json& data) {
    auto& trigger = Trigger(root, eng::MemberOr(data, "Radius", 0.55f));
    // The drawn parts sit under Look, so the picture can be hidden without touching the trigger on
    // the root.
    SceneObject& look = Child(root, "Look");
    Shape(look, "Glow", Sprite::Circle(1.5f), kGold.WithAlpha(0.25f), 2);
    Tanks(look, 0.9f, 4);
    Shape(look, "Flame", Sprite::Polygon(3, 0.4f), {1, 0.7f, 0.25f, 1}, 3, {0, -0.6f, 0})
        .GetTransform()
        .SetLocalEulerAngles({0, 0, 180});
    auto& jetPack = root.AddComponent<JetPack>();
    jetPack.jetPackCollider = &trigger;
    jetPack.jetpackRenderer = &look;
    // Stored, not called: the carried visual needs a ball, which is passed in when it is built.
    jetPack.jetpackVisuals = CarriedJetPack;
}

}  // namespace

// Ties each name to the function that builds its tree from the template's data. The names are
// plain text, so Jetpack keeps its small p although the class is JetPack.
void RegisterCarriers() {
    const std::pair<std::string_view, eng::Template::Builder> builders[] = {
        {"Fan", BuildFan},         {"Portal", BuildPortal},
        {"Missile", BuildMissile}, {"Slingshot", BuildSlingshot},
        {"Cannon", BuildCannon},   {"Jetpack", BuildJetPack},
    };
    RegisterRows(builders);
}

}  // namespace vindle::ItemTemplates
