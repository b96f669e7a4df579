/*
 * Builds the classic game's pieces from JSON data and registers one builder per template path.
 * Apart from the camera, the destroyer and the animation controller, a builder starts with Root,
 * which places and scales the piece and adds its animator, then adds child objects, colliders,
 * bodies and pictures. Where a piece has a behaviour, that component is added after the parts it
 * drives, and its fields are pointed at them. Tint then records the template path and the
 * renderers, which is how Control::ChangeColor finds pieces already made. Register must run before
 * a template can be looked up by its path.
 */
#include "classic/classic_templates.hpp"

#include <string>
#include <vector>

#include "classic/animation_group.hpp"
#include "classic/antogonist_ball_behaviour.hpp"
#include "classic/ball_behaviour.hpp"
#include "classic/color_sets.hpp"
#include "classic/counter_behaviour.hpp"
#include "classic/destroyer_behaviour.hpp"
#include "classic/hex_hole_behaviour.hpp"
#include "classic/home_hole_behaviour.hpp"
#include "classic/peg_behaviour.hpp"
#include "classic/platform_behaviour.hpp"
#include "classic/small_ball_behaviour.hpp"
#include "classic/small_side_ball_behaviour.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"

namespace vindle::classic::ClassicTemplates {

namespace {

using eng::Color;
using eng::Json;
using eng::SceneObject;
using eng::Sprite;
using eng::Vec3;

// Draw order within the default layer, back to front.
constexpr int kOrderHole = 0;
// The gaps leave room for layers inside one piece: a ball's extras use kOrderBall + 1 and + 2,
// that is 11 and 12, and still stay under the bar at 15. The mask at 20 lies over all of these, so
// it can cover a ball in a hole.
constexpr int kOrderPeg = 5;
constexpr int kOrderBall = 10;
constexpr int kOrderBar = 15;
constexpr int kOrderMask = 20;
constexpr int kOrderText = 30;

// The object is given its parent when it is created, so localPosition is an offset from that
// parent and not a place in the world.
SceneObject& Child(SceneObject& parent, std::string name, Vec3 localPosition = {}) {
    SceneObject& child = eng::CreateObject(std::move(name), &parent.GetTransform());
    child.GetTransform().SetLocalPosition(localPosition);
    return child;
}

// Returns the renderer so that a caller can keep it for tinting or change it further, as
// BuildTutorialHands does with the sorting layer.
eng::SpriteRenderer& Picture(SceneObject& object, Sprite sprite, Color colour, int order) {
    auto& renderer = object.AddComponent<eng::SpriteRenderer>();
    renderer.sprite = sprite;
    renderer.color = colour;
    renderer.SetSortingOrder(order);
    return renderer;
}

// The sorting order is fixed at kOrderText, so a button's background, drawn at kOrderText - 1,
// stays behind its label.
eng::TextRenderer& Text(SceneObject& object, std::string text, Color colour, float size) {
    auto& renderer = object.AddComponent<eng::TextRenderer>();
    renderer.text = std::move(text);
    renderer.color = colour;
    renderer.fontSize = size;
    renderer.SetSortingOrder(kOrderText);
    return renderer;
}

/// Place, starting scale and animator from the data every blueprint shares.
eng::Animator& Root(SceneObject& root, const Json& data) {
    // Without a "Position" the piece is made at its parent's origin. Control::Spawn sets the world
    // position again after the builder has run.
    root.GetTransform().SetLocalPosition(eng::Vec3MemberOr(data, "Position", {}));
    const float scale = eng::MemberOr<float>(data, "StartScale", 0);
    // One number scales the three axes. At 0 the children have no visible size either, whatever
    // their own scale, until something scales the root up.
    root.GetTransform().SetLocalScale({scale, scale, scale});
    auto& animator = root.AddComponent<eng::Animator>();
    // A template without "Animator" still gets the component, just with no states loaded, so
    // builders can hand out the returned reference without a check.
    if (const Json* states = eng::FindMember(data, "Animator"))
        eng::ReadIn("Animator", [&] { animator.LoadStates(*states); });
    return animator;
}

// Control::ChangeColor writes this same "Colour" member into the template's data, so a piece built
// after a colour change takes the set's colour and the fallback no longer counts.
Color Colour(const Json& data, Color fallback) {
    return eng::ColorMemberOr(data, "Colour", fallback);
}

// The path must be the one the piece is registered under, because ChangeColor compares it with the
// keys of the colour set. Renderers left out of the list keep their built-in colour, as the ball's
// mark and the dark inside of the home hole do.
void Tint(SceneObject& root, std::string_view path,
          std::initializer_list<eng::SpriteRenderer*> renderers) {
    auto& tint = root.AddComponent<TintedPiece>();
    tint.templatePath = std::string(path);
    for (eng::SpriteRenderer* r : renderers)
        tint.renderers.emplace_back(r);
}

// The body starts kinematic, so gravity does not pull it down as soon as it is made. Mass, gravity
// scale and angular drag are set now and come into play once the body is made dynamic.
eng::Rigidbody2D& Body(SceneObject& object, const Json& data, float defaultMass) {
    auto& body = object.AddComponent<eng::Rigidbody2D>();
    body.SetBodyType(eng::RigidbodyType2D::Kinematic);
    body.SetMass(eng::MemberOr<float>(data, "Mass", defaultMass));
    body.SetGravityScale(eng::MemberOr<float>(data, "GravityScale", 1));
    body.SetAngularDrag(eng::MemberOr<float>(data, "AngularDrag", 0.05f));
    return body;
}

// --- player ball and holes ----------------------------------------------------------------------

void BuildBall(SceneObject& root, const Json& data) {
    eng::Animator& animator = Root(root, data);
    const float radius = eng::MemberOr<float>(data, "Radius", BallBehaviour::kRadius);
    // Tag, body and collider sit together on this child, not on the root, so a collision reports
    // the tagged object.
    SceneObject& bodyObject = Child(root, "Body");
    bodyObject.SetTag("Ball");
    eng::Rigidbody2D& body = Body(bodyObject, data, 1);
    auto& collider = bodyObject.AddComponent<eng::CircleCollider2D>();
    collider.SetRadius(radius);
    // The pictures, not the ball's object, grow and shrink: the body moves away from the
    // object during play, and scaling the object would move the body with it.
    SceneObject& picture = Child(bodyObject, "Picture");
    // An empty vector is zero scale. The collider is on the parent object, so it keeps its radius
    // whatever the picture's scale is.
    picture.GetTransform().SetLocalScale({});
    eng::SpriteRenderer& renderer =
        Picture(picture, Sprite::Circle(radius * 2), Colour(data, Color::White()), kOrderBall);
    // Sprite::Circle takes a diameter. With a radius of 0.5 the mark is 0.25 wide and centred 0.25
    // above the middle, so it spans 0.125 to 0.375 and stays inside the ball. An off-centre mark
    // also makes the ball's rotation visible.
    SceneObject& mark = Child(picture, "Mark", {0, radius * 0.5f, 0});
    Picture(mark, Sprite::Circle(radius * 0.5f), {0.2f, 0.2f, 0.25f, 1}, kOrderBall + 1);

    auto& ball = root.AddComponent<BallBehaviour>();
    // The behaviour gets the transform of the "Body" child, since that is the object that travels;
    // the root stays where it was placed.
    ball.body = &bodyObject.GetTransform();
    ball.ballCollider = &collider;
    ball.ballRigidbody = &body;
    ball.animator = &animator;
    Tint(root, kBall, {&renderer});
}

void BuildHomeHole(SceneObject& root, const Json& data) {
    eng::Animator& animator = Root(root, data);
    // "TriggerRadius" and "Diameter" are independent. Their defaults, 0.5 and 1, describe the same
    // circle, but changing one in the data does not change the other.
    const float radius = eng::MemberOr<float>(data, "TriggerRadius", 0.5f);
    auto& collider = root.AddComponent<eng::CircleCollider2D>();
    collider.SetIsTrigger(true);
    collider.SetRadius(radius);
    eng::SpriteRenderer& ring =
        Picture(root, Sprite::Ring(eng::MemberOr<float>(data, "Diameter", 1.0f), 0.3f),
                Colour(data, {0.3f, 0.9f, 0.5f, 1}), kOrderHole);
    SceneObject& inside = Child(root, "Inside");
    // This disc is 0.7 of the ring's diameter and is not passed to Tint, so the hole stays dark
    // while the ring follows the colour set.
    Picture(inside, Sprite::Circle(eng::MemberOr<float>(data, "Diameter", 1.0f) * 0.7f),
            {0.05f, 0.05f, 0.08f, 1}, kOrderHole);

    auto& hole = root.AddComponent<HomeHoleBehaviour>();
    hole.hole = &ring;
    hole.holeCollider = &collider;
    hole.animator = &animator;
    Tint(root, kHomeHole, {&ring});
}

void BuildHexHole(SceneObject& root, const Json& data) {
    eng::Animator& animator = Root(root, data);
    auto& collider = root.AddComponent<eng::CircleCollider2D>();
    collider.SetIsTrigger(true);
    const Color colour = Colour(data, {0.9f, 0.3f, 0.3f, 1});
    // The circles are placeholders. The hexagons need the radii held by the behaviour, which is
    // added further down; the hole's picture is replaced at the end, while the mask keeps its
    // circle here.
    eng::SpriteRenderer& picture = Picture(root, Sprite::Circle(1), colour, kOrderHole);
    SceneObject& maskObject = Child(root, "Mask");
    eng::SpriteRenderer& mask = Picture(maskObject, Sprite::Circle(1), colour, kOrderMask);

    auto& hole = root.AddComponent<HexHoleBehaviour>();
    hole.holeCollider = &collider;
    hole.hole = &picture;
    hole.srMask = &mask;
    hole.animator = &animator;
    hole.size = static_cast<HexHoleSize>(eng::MemberOr<int>(data, "size", 0));
    // The collider starts at the simple radius whatever "size" says, and the first picture below
    // matches it. Reading the radius from the behaviour keeps the shape and the sprites on the
    // same numbers.
    collider.SetRadius(hole.radiusSimple);
    // Pictures from the sizes: the hole, the cover over a swallowed ball, and its edge.
    const auto sized = [](float radius) { return Sprite::Polygon(6, radius * 2); };
    hole.sprSimple = sized(hole.radiusSimple);
    hole.sprMedium = sized(hole.radiusMedium);
    hole.sprLarge = sized(hole.radiusLarge);
    // The covers have the same outlines as the holes, so a cover fits exactly over the hole of its
    // size.
    hole.sprSimpleMask = sized(hole.radiusSimple);
    hole.sprMediumMask = sized(hole.radiusMedium);
    hole.sprLargeMask = sized(hole.radiusLarge);
    hole.sprSimpleMaskHole = Sprite::Ring(hole.radiusSimple * 2, 0.25f);
    hole.sprMediumMaskHole = Sprite::Ring(hole.radiusMedium * 2, 0.25f);
    hole.sprLargeMaskHole = Sprite::Ring(hole.radiusLarge * 2, 0.25f);
    picture.sprite = hole.sprSimple;
    // Hole and mask are tinted together; if one were left out, the cover would stand out from the
    // hole after a colour change.
    Tint(root, kHexHole, {&picture, &mask});
}

// A picture with an animator and nothing more: there is no collider or behaviour, so the animator
// Root returns needs no wiring.
void BuildSkullSmall(SceneObject& root, const Json& data) {
    Root(root, data);
    eng::SpriteRenderer& skull =
        Picture(root, Sprite::Polygon(5, 0.35f), Colour(data, {0.95f, 0.95f, 0.95f, 1}), kOrderPeg);
    Tint(root, kSkullSmall, {&skull});
}

// Root is not used here, because its default scale of 0 would shrink the zone to nothing and there
// is nothing to animate. With the defaults, a box 4 high centred at y -14 covers y from -16 to
// -12. The default camera, at y 2.5 with a half height of 11, sees down to -8.5, so the zone lies
// below the view.
void BuildDestroyer(SceneObject& root, const Json& data) {
    root.GetTransform().SetLocalPosition(eng::Vec3MemberOr(data, "Position", {0, -14, 0}));
    const Vec3 size = eng::Vec3MemberOr(data, "Size", {40, 4, 0});
    auto& zone = root.AddComponent<eng::BoxCollider2D>();
    zone.SetIsTrigger(true);
    zone.SetSize({size.x, size.y});
    root.AddComponent<DestroyerBehaviour>();
}

// --- pegs and extra balls -----------------------------------------------------------------------

void BuildPeg(SceneObject& root, const Json& data, const Sounds& sounds) {
    eng::Animator& animator = Root(root, data);
    const float radius = eng::MemberOr<float>(data, "Radius", 0.25f);
    const Color colour = Colour(data, {0.95f, 0.8f, 0.3f, 1});
    auto& trigger = root.AddComponent<eng::CircleCollider2D>();
    trigger.SetIsTrigger(true);
    // By default the trigger reaches 0.6 from the centre and the peg itself 0.25, so a ball's edge
    // is noticed up to 0.35 before it would touch the peg.
    trigger.SetRadius(eng::MemberOr<float>(data, "TriggerRadius", 0.6f));

    SceneObject& up = Child(root, "Up");
    eng::SpriteRenderer& upPicture = Picture(up, Sprite::Circle(radius * 2), colour, kOrderPeg);
    // The solid part hangs under "Up", so it follows whatever scale and movement the raised
    // picture is given. The "Obstacle" tag is on this object and not on the root, which holds the
    // wider trigger.
    SceneObject& solid = Child(up, "Solid");
    solid.SetTag("Obstacle");
    auto& col = solid.AddComponent<eng::CircleCollider2D>();
    col.SetRadius(radius);
    // Solid only once its rising clip says so.
    col.SetIsTrigger(true);
    // Being disabled as well as a trigger, the collider neither blocks nor reports a ball at
    // first. Both settings have to change before the peg is solid.
    col.SetEnabled(false);
    SceneObject& down = Child(root, "Down");
    // The ring lies at the holes' order, below the raised disc of the same diameter, so the disc
    // hides it while both are shown at full size.
    eng::SpriteRenderer& downPicture =
        Picture(down, Sprite::Ring(radius * 2, 0.3f), colour, kOrderHole);

    // The source is only prepared here, with its clip and mixer group; nothing in this builder
    // starts it.
    auto& audio = root.AddComponent<eng::AudioSource>();
    audio.clip = sounds.peg;
    audio.outputAudioMixerGroup = sounds.effects;

    auto& pegOf = root.AddComponent<PegBehaviour>();
    pegOf.upFor = eng::MemberOr<float>(data, "upFor", 0);
    pegOf.downFor = eng::MemberOr<float>(data, "downFor", 0);
    pegOf.pegUp = &upPicture;
    pegOf.pegDown = &downPicture;
    pegOf.cols.emplace_back(&col);
    pegOf.trigger = &trigger;
    pegOf.audioSource = &audio;
    pegOf.anim = &animator;
    // Both pictures are tinted so that the peg has the same colour raised and lowered.
    Tint(root, kPeg, {&upPicture, &downPicture});
}

/// Root, body with its tag, pictures; returns the body's object.
template <class T>
T& BuildExtraBall(SceneObject& root, const Json& data, std::string_view path, const char* tag,
                  float defaultRadius, Color defaultColour) {
    // T has to offer the fields set below: body, rb, bodyCollider, trBallTop, trBallBottom and
    // animator. The three kinds of ball differ here by behaviour, tag, default radius and default
    // colour.
    eng::Animator& animator = Root(root, data);
    const float radius = eng::MemberOr<float>(data, "Radius", defaultRadius);
    const Color colour = Colour(data, defaultColour);
    SceneObject& bodyObject = Child(root, "Body");
    bodyObject.SetTag(tag);
    // The default mass is half the player ball's, so with default data an extra ball is the
    // lighter one in a collision.
    eng::Rigidbody2D& body = Body(bodyObject, data, 0.5f);
    auto& collider = bodyObject.AddComponent<eng::CircleCollider2D>();
    collider.SetRadius(radius);
    // As for the player ball, the pictures are what the appearance grows.
    SceneObject& bottom = Child(bodyObject, "Bottom");
    bottom.GetTransform().SetLocalScale({});
    eng::SpriteRenderer& bottomPicture =
        Picture(bottom, Sprite::Circle(radius * 2), colour, kOrderBall);
    // "Top" hangs from the root and not from the body, so it does not follow the body through
    // parenting. The behaviour receives its transform separately as trBallTop for this reason.
    SceneObject& top = Child(root, "Top", {0, 0.1f, 0});
    top.GetTransform().SetLocalScale({});
    Picture(top, Sprite::Circle(radius), {1, 1, 1, 0.6f}, kOrderBall + 1);

    auto& ball = root.AddComponent<T>();
    ball.body = &bodyObject.GetTransform();
    ball.rb = &body;
    ball.bodyCollider = &collider;
    ball.trBallTop = &top.GetTransform();
    ball.trBallBottom = &bottom.GetTransform();
    ball.animator = &animator;
    // Only the bottom picture follows the colour set; the highlight on top stays white at 0.6
    // alpha.
    Tint(root, path, {&bottomPicture});
    // Callers get the behaviour itself, through which BuildSmallBall reaches the body and sets the
    // skull.
    return ball;
}

void BuildAntogonistBall(SceneObject& root, const Json& data) {
    // The size comes from BallBehaviour::kRadius, so by default this ball stays as large as the
    // player's if that constant changes.
    BuildExtraBall<AntogonistBallBehaviour>(root, data, kAntogonistBall, "Antogonist",
                                            BallBehaviour::kRadius, {0.35f, 0.35f, 0.45f, 1});
}

void BuildSmallBall(SceneObject& root, const Json& data) {
    auto& ball = BuildExtraBall<SmallBallBehaviour>(root, data, kSmallBall, "Small", 0.2f,
                                                    {0.6f, 0.6f, 0.7f, 1});
    // The skull hangs from the body object and therefore moves and turns with it. Order + 2 puts
    // it above the highlight at + 1, and its zero scale hides it until something grows it.
    SceneObject& skull = Child(ball.body->GetSceneObject(), "Skull");
    skull.GetTransform().SetLocalScale({});
    Picture(skull, Sprite::Polygon(5, 0.2f), {0.1f, 0.1f, 0.1f, 1}, kOrderBall + 2);
    ball.trSkull = &skull.GetTransform();
}

void BuildSmallSideBall(SceneObject& root, const Json& data) {
    // Tag and default radius are the same as for the small ball, so code that looks at the tag
    // alone treats the two alike.
    BuildExtraBall<SmallSideBallBehaviour>(root, data, kSmallSideBall, "Small", 0.2f,
                                           {0.6f, 0.7f, 0.6f, 1});
}

// --- the bar and the in-level screen parts ------------------------------------------------------

void BuildBar(SceneObject& root, const Json& data) {
    Root(root, data);
    // By default the bar runs exactly from one end body to the other. A "Length" in the data
    // changes the bar's box and picture, while the ends stay at kEndOffset.
    const float length = eng::MemberOr<float>(data, "Length", PlatformBehaviour::kEndOffset * 2);
    const float thickness = eng::MemberOr<float>(data, "Thickness", 0.3f);
    // Half the thickness makes the end circles flush with the bar: 0.15 for a bar 0.3 thick.
    const float endRadius = eng::MemberOr<float>(data, "EndRadius", thickness * 0.5f);
    const float gravityScale = eng::MemberOr<float>(data, "GravityScale", 0);
    // The push is a force on a body without weight: drag is what keeps its speed in bounds.
    const float drag = eng::MemberOr<float>(data, "Drag", 0);
    const float angularDrag = eng::MemberOr<float>(data, "AngularDrag", 0.05f);
    const Color colour = Colour(data, {0.95f, 0.95f, 0.98f, 1});

    // Shared by the bar and both ends, so the three bodies have the same tag, gravity and drag and
    // differ in mass alone. Kinematic and fully frozen, they hold still until both the body type
    // and the constraints are changed.
    auto resting = [&](SceneObject& object, float mass) -> eng::Rigidbody2D& {
        object.SetTag("Platform");
        auto& body = object.AddComponent<eng::Rigidbody2D>();
        body.SetBodyType(eng::RigidbodyType2D::Kinematic);
        body.SetConstraints(eng::RigidbodyConstraints2D::FreezeAll);
        body.SetMass(mass);
        body.SetGravityScale(gravityScale);
        body.SetDrag(drag);
        body.SetAngularDrag(angularDrag);
        return body;
    };
    SceneObject& barObject = Child(root, "Platform");
    resting(barObject, eng::MemberOr<float>(data, "Mass", 1));
    barObject.AddComponent<eng::BoxCollider2D>().SetSize({length, thickness});
    eng::SpriteRenderer& picture = Picture(
        barObject, Sprite::RoundedRect({length, thickness}, thickness * 0.5f), colour, kOrderBar);
    // Makes one end as a body of its own beside the bar, not as part of it. By default each weighs
    // 0.25 against the bar's 1.
    auto end = [&](std::string name, float x) -> eng::Rigidbody2D& {
        SceneObject& object = Child(root, std::move(name), {x, 0, 0});
        eng::Rigidbody2D& body = resting(object, eng::MemberOr<float>(data, "EndMass", 0.25f));
        // A solid shape gives the end its inertia, which the welds need.
        object.AddComponent<eng::CircleCollider2D>().SetRadius(endRadius);
        return body;
    };
    eng::Rigidbody2D& left = end("LeftEnd", -PlatformBehaviour::kEndOffset);
    eng::Rigidbody2D& right = end("RightEnd", PlatformBehaviour::kEndOffset);

    // The behaviour sits on the "Platform" child, so it has to be searched for below the root, as
    // Control::GenerateScreens does.
    auto& bar = barObject.AddComponent<PlatformBehaviour>();
    // Control::Update reads "maxAngle" from template data too, with the same fallback of 30.
    // Change the two fallbacks together, or the game-over height no longer fits the tilt.
    bar.maxAngle = eng::MemberOr<float>(data, "maxAngle", 30);
    bar.leftBody = &left;
    bar.rightBody = &right;
    Tint(root, kBar, {&picture});
}

// The caller's text is a fallback: a "Text" member in the template's data replaces it.
void BuildText(SceneObject& root, const Json& data, const char* text) {
    Root(root, data);
    Text(root, eng::MemberOr<std::string>(data, "Text", text), Colour(data, Color::White()),
         eng::MemberOr<float>(data, "FontSize", 0.6f));
}

void BuildCounter(SceneObject& root, const Json& data) {
    Root(root, data);
    // The font size is fixed at 1 here; the data's "FontScale" goes to the behaviour and not to
    // the renderer.
    auto& text = Text(root, "0", Colour(data, Color::White()), 1);
    auto& counter = root.AddComponent<CounterBehaviour>();
    counter.text = &text;
    counter.fontScale = eng::MemberOr<float>(data, "FontScale", 5);
}

void BuildTutorialHands(SceneObject& root, const Json& data) {
    Root(root, data);
    // The loop value is both the sign and the side: the hands end up at x -3 and 3.
    for (float side : {-1.0f, 1.0f}) {
        SceneObject& hand = Child(root, side < 0 ? "LeftHand" : "RightHand", {side * 3, 0, 0});
        Picture(hand, Sprite::Circle(1), Colour(data, {1, 1, 1, 0.5f}), kOrderText)
            .SetSortingLayerName("Tutorial");
    }
}

// The default alpha of 0.25 is the same value Control::UpdateSkipButton uses for a button that
// cannot be pressed, so a new button already looks switched off.
void BuildButton(SceneObject& root, const Json& data, const char* text, const Sounds& sounds) {
    Root(root, data);
    auto& click = root.AddComponent<eng::AudioSource>();
    click.clip = sounds.click;
    click.outputAudioMixerGroup = sounds.effects;
    // The first picture: its alpha says whether the button can be used.
    Picture(root, Sprite::RoundedRect({1.6f, 0.8f}, 0.2f), Colour(data, {1, 1, 1, 0.25f}),
            kOrderText - 1);
    // The label goes on a child, which leaves the background as the renderer on the root and so
    // the first one a search from the root meets.
    SceneObject& label = Child(root, "Label");
    Text(label, eng::MemberOr<std::string>(data, "Text", text), {0.1f, 0.1f, 0.1f, 1},
         eng::MemberOr<float>(data, "FontSize", 0.4f));
}

void BuildCamera(SceneObject& root, const Json& data) {
    root.SetTag("MainCamera");
    // The camera stands at z -10, back from the pieces, which lie at z 0 by default. An
    // orthographic size is half the visible height, so 11 shows 22 units, from y -8.5 to 13.5.
    root.GetTransform().SetLocalPosition(eng::Vec3MemberOr(data, "Position", {0, 2.5f, -10}));
    auto& camera = root.AddComponent<eng::Camera>();
    camera.SetOrthographicSize(eng::MemberOr<float>(data, "OrthographicSize", 11));
    camera.SetBackgroundColor(eng::ColorMemberOr(data, "Background", Color::Black()));
    root.AddComponent<eng::AudioListener>();
}

void BuildAnimController(SceneObject& root, const Json& /*data*/) {
    // Control::MakeController looks for this component on the new object and adds one if it is not
    // there.
    root.AddComponent<AnimationGroupController>();
}

}  // namespace

void Register(const Sounds& given) {
    // The builders run long after this call, so they share one constant copy of the sounds. The
    // caller's struct may go away once Register returns.
    auto sounds = std::make_shared<const Sounds>(given);
    auto reg = [](std::string_view path, eng::Template::Builder builder) {
        eng::Templates::Register(std::string(path), std::move(builder));
    };
    reg(kCamera, BuildCamera);
    reg(kBall, BuildBall);
    reg(kHomeHole, BuildHomeHole);
    reg(kHexHole, BuildHexHole);
    // Builders with the plain (root, data) signature are registered directly; a lambda is needed
    // where sounds or a text must be passed along.
    reg(kPeg, [sounds](SceneObject& root, const Json& data) { BuildPeg(root, data, *sounds); });
    reg(kAntogonistBall, BuildAntogonistBall);
    reg(kSmallBall, BuildSmallBall);
    reg(kSmallSideBall, BuildSmallSideBall);
    reg(kSkullSmall, BuildSkullSmall);
    reg(kBar, BuildBar);
    reg(kCounter, BuildCounter);
    reg(kVindleLogo, [](SceneObject& root, const Json& data) { BuildText(root, data, "VINDLE"); });
    reg(kMadeWithLove,
        [](SceneObject& root, const Json& data) { BuildText(root, data, "made with love"); });
    reg(kTutorialHands, BuildTutorialHands);
    reg(kDestroyer, BuildDestroyer);
    reg(kAnimController, BuildAnimController);
    // The texts are string literals, so the pointers that the lambdas keep stay valid after this
    // array is gone.
    const std::pair<std::string_view, const char*> buttons[] = {
        {kButtonHome, "HOME"},
        {kButtonSkip, "SKIP"},
        {kButtonSkipMessage, "Skip the level from the sixth try"}};
    // The init capture copies the pointer under a new name, since capturing a structured binding
    // directly is not allowed before C++20.
    for (const auto& [path, text] : buttons)
        reg(path, [sounds, label = text](SceneObject& root, const Json& data) {
            BuildButton(root, data, label, *sounds);
        });
}

}  // namespace vindle::classic::ClassicTemplates
