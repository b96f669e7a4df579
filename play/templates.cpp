/*
 * Builds the game objects behind the named play templates. Each builder takes a root object and
 * its JSON data, reads the authored values with fallbacks for the absent ones, then adds
 * components and child objects. It also wires the root's main component with pointers to the parts
 * just made, which is how play code reaches them. Register hands the builders to the engine by
 * name, and a piece is built when its builder is called. Parts meant for a later moment, such as
 * the blocker, the magnets and the hint, are created inactive.
 */
#include "play/templates.hpp"

#include <cmath>
#include <string>

#include "core/authored_limits.hpp"
#include "engine/anim/animation.hpp"
#include "engine/core/json.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "play/ball.hpp"
#include "play/ball_collectible_assist.hpp"
#include "play/movement_tutorial.hpp"
#include "play/outcome_templates.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle::PlayTemplates {

namespace {

using eng::Json;
using eng::SceneObject;
using eng::Vec3;
using namespace AuthoredLimits;

// The position is relative to the parent, so leaving it out puts the child at the parent's origin.
SceneObject& Child(SceneObject& parent, std::string name, Vec3 localPosition = {}) {
    SceneObject& child = eng::CreateObject(std::move(name), &parent.GetTransform());
    child.GetTransform().SetLocalPosition(localPosition);
    return child;
}

/// A body that rests until the game moves it: kinematic, every axis held.
eng::Rigidbody2D& RestingBody(SceneObject& object, float mass, float gravityScale) {
    // Mass and gravity scale are stored here, but a kinematic body answers to neither gravity nor
    // forces. They count once the body is made dynamic, and the frozen axes must be released too
    // before it can move.
    auto& body = object.AddComponent<eng::Rigidbody2D>();
    body.SetBodyType(eng::RigidbodyType2D::Kinematic);
    body.SetConstraints(eng::RigidbodyConstraints2D::FreezeAll);
    body.SetMass(mass);
    body.SetGravityScale(gravityScale);
    return body;
}

// Builds a triangle fan: vertex 0 is the centre, and vertices 1 to segments run anticlockwise
// round the rim from the positive x axis. Rim points above the centre line take the top colour and
// the rest the bottom one, so equal colours give a plain disc and different ones a two-tone disc
// with a blended middle. With 32 segments there are 33 vertices and 96 indices.
eng::MeshRef Disc(float radius, int segments, eng::Color top, eng::Color bottom) {
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->vertices.push_back({0, 0, 0});
    mesh->colors.push_back(eng::Lerp(bottom, top, 0.5f));
    mesh->uv.push_back({0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * eng::kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float x = std::cos(a), y = std::sin(a);
        mesh->vertices.push_back({x * radius, y * radius, 0});
        mesh->colors.push_back(y > 0 ? top : bottom);
        // Shifts cosine and sine from -1..1 to 0..1, so the rim reaches the edges of the texture
        // square whatever the radius.
        mesh->uv.push_back({0.5f + 0.5f * x, 0.5f + 0.5f * y});
    }
    for (int i = 0; i < segments; ++i) {
        mesh->triangles.push_back(0);
        mesh->triangles.push_back(1 + i);
        // The modulo closes the fan: with 32 segments the last triangle, i = 31, uses vertices 0,
        // 32 and 1. Without it the last index would be 33, one past the end.
        mesh->triangles.push_back(1 + (i + 1) % segments);
    }
    return mesh;
}

// --- the board ----------------------------------------------------------------------------------

void BuildPlatform(SceneObject& root, const Json& data) {
    // Sizes and masses a board can have: past them the physics cannot compute its mass.
    const float length =
        eng::MemberIn<float>(data, "Length", Platform::kLever, kMinSize, kMaxLength);
    const float thickness = eng::MemberIn<float>(data, "Thickness", 0.3f, kMinSize, kMaxSize);
    const float mass = eng::MemberIn<float>(data, "Mass", 1, kMinSize, kMaxMass);
    const float endMass = eng::MemberIn<float>(data, "EndMass", 0.25f, kMinSize, kMaxMass);
    // The fallback depends on the thickness read above, so that read must come first: a thickness
    // of 0.3 gives a radius of 0.15, and the end is then exactly as tall as the board.
    const float endRadius =
        eng::MemberIn<float>(data, "EndRadius", thickness * 0.5f, kMinSize, kMaxSize);
    const float gravityScale =
        eng::MemberIn<float>(data, "GravityScale", 0, -kMaxGravityScale, kMaxGravityScale);
    const float wallHeight = eng::MemberIn<float>(data, "BlockerHeight", 1.5f, kMinSize, kMaxSize);
    const float wallThickness =
        eng::MemberIn<float>(data, "BlockerThickness", 0.2f, kMinSize, kMaxSize);
    const eng::Color colour = eng::ColorMemberOr(data, "Colour", eng::Color::White());

    root.SetTag("Platform");
    root.SetLayer(Platform::kLayer);
    eng::Rigidbody2D& body = RestingBody(root, mass, gravityScale);
    root.AddComponent<eng::BoxCollider2D>().SetSize({length, thickness});

    SceneObject& model = Child(root, "Model");
    // The quad repeats the collider's size; change both together, or the board seen and the board
    // hit will differ.
    model.AddComponent<eng::MeshFilter>().mesh = eng::Mesh::Quad(length, thickness);
    auto& renderer = model.AddComponent<eng::MeshRenderer>();
    renderer.GetMaterial().SetColor(colour);
    // The first clip is the default one.
    eng::Animation& animation = AddAnimation(model, {"Platform_PopIn", "Platform_PopOut"});

    // Makes one end piece and returns its body for the wiring below. The ends carry the board's
    // own tag and layer, so a check on either cannot tell an end from the board. The lambda
    // captures locals by reference and must not outlive this function.
    auto end = [&](std::string name, float x) -> eng::Rigidbody2D& {
        SceneObject& object = Child(root, std::move(name), {x, 0, 0});
        object.SetTag("Platform");
        object.SetLayer(Platform::kLayer);
        eng::Rigidbody2D& endBody = RestingBody(object, endMass, gravityScale);
        // A solid shape gives the end its inertia; the welds need it to turn with the board.
        object.AddComponent<eng::CircleCollider2D>().SetRadius(endRadius);
        return endBody;
    };
    // The offset is Platform's constant and not half the authored length, so changing Length in
    // the data does not move the ends.
    eng::Rigidbody2D& left = end("LeftEnd", -Platform::kEndOffset);
    eng::Rigidbody2D& right = end("RightEnd", Platform::kEndOffset);

    SceneObject& blocker = Child(root, "Blocker");
    // Both walls hang under this one object, so activating it brings them in together.
    blocker.SetActive(false);
    std::vector<eng::Ref<eng::Animation>> blockerAnims;
    for (float side : {-1.0f, 1.0f}) {
        // Puts each wall's inner face on the board's edge and its foot on the board's top. With
        // length 10, thickness 0.3 and a wall 0.2 by 1.5, the right wall's centre is at x 5.1, y
        // 0.9: it spans 5.0 to 5.2 across and 0.15 to 1.65 up.
        const float x = side * (length + wallThickness) * 0.5f;
        SceneObject& wall = Child(blocker, side < 0 ? "LeftWall" : "RightWall",
                                  {x, (thickness + wallHeight) * 0.5f, 0});
        wall.AddComponent<eng::BoxCollider2D>().SetSize({wallThickness, wallHeight});
        wall.AddComponent<eng::MeshFilter>().mesh = eng::Mesh::Quad(wallThickness, wallHeight);
        wall.AddComponent<eng::MeshRenderer>().GetMaterial().SetColor(colour);
        // The loop runs left then right, so entry 0 belongs to the left wall and entry 1 to the
        // right.
        blockerAnims.emplace_back(&AddAnimation(wall, {"PopOut"}));
    }

    auto& platform = root.AddComponent<Platform>();
    platform.platformTransform = &root.GetTransform();
    platform.platformRenderer = &renderer;
    platform.platformAnim = &animation;
    platform.platformBody = &body;
    platform.leftBody = &left;
    platform.rightBody = &right;
    platform.blocker = &blocker;
    platform.blockerAnims = std::move(blockerAnims);
}

// --- the ball -----------------------------------------------------------------------------------

void BuildBall(SceneObject& root, const Json& data) {
    const float radius = eng::MemberIn<float>(data, "Radius", 0.45f, kMinSize, kMaxSize);
    const float collectRadius =
        eng::MemberIn<float>(data, "CollectRadius", 0.6f, kMinSize, kMaxLength);
    const float magnetDiameter =
        eng::MemberIn<float>(data, "MagnetDiameter", 3, kMinSize, kMaxLength);
    const float platformOffset =
        eng::MemberIn<float>(data, "PlatformOffset", 1, -kMaxLength, kMaxLength);
    const float minXThreshold = eng::MemberIn<float>(data, "MinXThreshold", 4.5f, 0.0f, kMaxLength);
    bool interactable = false;
    eng::ReadMember(data, "IsInteractable", interactable);
    const eng::Color colour = eng::ColorMemberOr(data, "Colour", eng::Color::White());
    const eng::Color lid = eng::ColorMemberOr(data, "BlinkColour", {0.2f, 0.2f, 0.2f, 1});

    root.SetTag("Player");
    // The children inherit this scale, so the authored sizes are local ones: a radius of 0.45 is
    // drawn as 0.45 times kScale.
    root.GetTransform().SetLocalScale({Ball::kScale, Ball::kScale, Ball::kScale});
    auto& body = root.AddComponent<eng::Rigidbody2D>();
    // Still and out of the world until a level start brings it in.
    body.SetBodyType(eng::RigidbodyType2D::Kinematic);
    body.SetSimulated(false);
    auto& collider = root.AddComponent<eng::CircleCollider2D>();
    collider.SetRadius(radius);

    SceneObject& model = Child(root, "Model");
    auto& filter = model.AddComponent<eng::MeshFilter>();
    // This one mesh goes to the filter and to defaultMesh, so putting defaultMesh back after a
    // blink restores the starting look.
    const eng::MeshRef open = Disc(radius, 32, colour, colour);
    filter.mesh = open;
    auto& renderer = model.AddComponent<eng::MeshRenderer>();
    eng::Animation& animation = AddAnimation(model, {"Ball_PopIn", "BallHit"});

    SceneObject& area = Child(root, "CollectArea");
    auto& areaCollider = area.AddComponent<eng::CircleCollider2D>();
    // A trigger reports overlaps without pushing anything. By default it reaches 0.6 against the
    // ball's 0.45, so an item is noticed 0.15 local units before the ball's surface gets to it.
    areaCollider.SetIsTrigger(true);
    areaCollider.SetRadius(collectRadius);
    auto& assist = area.AddComponent<BallCollectibleAssist>();

    SceneObject& magnets = Child(root, "Magnets");
    magnets.SetActive(false);
    magnets.AddComponent<eng::SpriteRenderer>().sprite = eng::Sprite::Ring(magnetDiameter, 0.08f);

    auto& ball = root.AddComponent<Ball>();
    ball.ballTransform = &root.GetTransform();
    ball.ballCollider = &collider;
    ball.ballRigidbody = &body;
    ball.ballRenderer = &renderer;
    ball.ballMeshFilter = &filter;
    ball.defaultMesh = open;
    // Same radius and segment count as the open mesh, so swapping the two changes the colours and
    // not the outline; the lid colour fills the upper half.
    ball.blinkMesh = Disc(radius, 32, lid, colour);
    ball.ballAnim = &animation;
    ball.magnets = &magnets;
    ball.ballCollectibleAssist = &assist;
    ball.platformOffset = platformOffset;
    ball.SetMinXThreshold(minXThreshold);
    ball.SetIsInteractable(interactable);
}

// --- the player controller ----------------------------------------------------------------------

void BuildPlayerController(SceneObject& root, const Json& data) {
    auto& player = root.AddComponent<PlayerController>();
    player.force = eng::MemberOr<float>(data, "Force", 0);
    player.platformStartPosition = eng::Vec3MemberOr(data, "PlatformStartPosition", {});
    player.ballStartPosition = eng::Vec3MemberOr(data, "BallStartPosition", {});
    // The fallback sets the camera back along z, off the z = 0 plane in which the pieces are laid
    // out.
    player.camStartPosition = eng::Vec3MemberOr(data, "CamStartPosition", {0, 0, -15});

    SceneObject& ring = Child(root, "BackgroundRing");
    ring.SetActive(false);
    auto& ringRenderer = ring.AddComponent<eng::SpriteRenderer>();
    // The ring is made with diameter 1, so the object's scale reads directly as the ring's
    // diameter.
    ringRenderer.sprite = eng::Sprite::Ring(1, 0.05f);
    player.backgroundRing = &ringRenderer;

    SceneObject& hint = Child(root, "MovementTutorial");
    hint.SetActive(false);
    auto& tutorial = hint.AddComponent<MovementTutorial>();
    SceneObject& text = Child(hint, "Text", {0, 2, 0});
    auto& textRenderer = text.AddComponent<eng::TextRenderer>();
    textRenderer.text = "Hold a side to tilt";
    tutorial.tutorialText = &textRenderer;
    SceneObject& hands = Child(hint, "Hands");
    tutorial.handsParent = &hands;
    // Hands sit at x -3 and 3. The left one is added first, so hands[0] is left and hands[1] is
    // right.
    for (float side : {-1.0f, 1.0f}) {
        SceneObject& hand = Child(hands, side < 0 ? "LeftHand" : "RightHand", {side * 3, 0, 0});
        auto& sprite = hand.AddComponent<eng::SpriteRenderer>();
        sprite.sprite = eng::Sprite::Circle(1);
        tutorial.hands.emplace_back(&sprite);
    }
    player.movementTutorial = &tutorial;
    AddLevelCompleteRings(player, root, data);
}

}  // namespace

// Clip order matters, since the first becomes the default: reordering a caller's list changes what
// a play without a name starts.
eng::Animation& AddAnimation(SceneObject& object, std::initializer_list<std::string_view> clips) {
    auto& animation = object.AddComponent<eng::Animation>();
    // The game plays every clip itself, at the moment its sequence asks.
    animation.playAutomatically = false;
    for (std::string_view clip : clips)
        animation.AddClip(clip);
    return animation;
}

// Must run before a piece is instantiated by one of these names. The name constants are string
// views, so each is turned into a string for the call.
void Register() {
    eng::Templates::Register(std::string(kPlatform), BuildPlatform);
    eng::Templates::Register(std::string(kBall), BuildBall);
    eng::Templates::Register(std::string(kPlayerController), BuildPlayerController);
    eng::Templates::Register(std::string(kCamera), BuildCamera);
}

}  // namespace vindle::PlayTemplates
