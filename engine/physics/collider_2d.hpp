#pragma once
// Collider2D: a 2D shape on an object, solid or a trigger. CircleCollider2D and
// BoxCollider2D are the concrete shapes.
//
// A collider belongs to the nearest Rigidbody2D on its object or an ancestor; without one it
// gets a static body of its own that follows the object's transform. The shape follows the
// object's world scale and its pose relative to that body. It takes part in the simulation
// only while enabled and active. Enabling it where it already overlaps gives an enter at the
// next step; disabling or deactivating it gives its exits at the next step, and destroying it
// gives them when it is torn down at the end of the frame (until then it is still simulated,
// but no enter or stay names it).
//
// Contacts reach the components of the collider's object and, when it differs, of its body's
// object, through Component::OnTriggerEnter2D/Stay2D/Exit2D and OnCollisionEnter2D/Exit2D,
// after the step.

#include <array>
#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

class b2Fixture;

namespace eng {

class Rigidbody2D;
namespace detail {
class PhysicsState;
struct BodyRecord;
}  // namespace detail

/// An axis-aligned box in world units.
struct Bounds2D {
    Vec2 center;
    Vec2 extents;  // half the size

    Vec2 Min() const { return center - extents; }
    Vec2 Max() const { return center + extents; }
    Vec2 Size() const { return extents * 2.0f; }
    /// Edges count as inside.
    bool Contains(Vec2 point) const {
        return point.x >= center.x - extents.x && point.x <= center.x + extents.x &&
               point.y >= center.y - extents.y && point.y <= center.y + extents.y;
    }
};

struct ContactPoint2D {
    Vec2 point;
    Vec2 normal;  // from the other collider towards this one
};

/// A solid contact as the receiving side sees it. Pointers are valid for this frame only.
struct Collision2D {
    Collider2D* collider = nullptr;         // the other collider
    Collider2D* otherCollider = nullptr;    // the receiver's own collider
    Rigidbody2D* rigidbody = nullptr;       // the other collider's body, if it has one
    Rigidbody2D* otherRigidbody = nullptr;  // the receiver's body, if it has one
    /// The other body's velocity relative to the receiver's, after the step.
    Vec2 relativeVelocity;
    /// 0 on exits.
    int contactCount = 0;
    std::array<ContactPoint2D, 2> contacts{};

    SceneObject& GetSceneObject() const;
};

class Collider2D : public Component {
public:
    bool IsTrigger() const { return isTrigger_; }
    /// Switching kind ends the contacts of the old kind and starts those of the new one.
    void SetIsTrigger(bool isTrigger);
    /// Centre of the shape in the object's local space (scaled with it).
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);

    /// The body this collider belongs to, or nullptr for a collider on its own static body.
    Rigidbody2D* AttachedRigidbody() const;

    /// World-space box around the shape, from the current transform (enabled or not).
    Bounds2D Bounds() const;
    /// Whether the world point lies in the shape, from the current transform.
    bool OverlapPoint(Vec2 point) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    enum class Shape : std::uint8_t { Circle, Box };
    explicit Collider2D(Shape shape) : shape_(shape) {}

    // Size and radius live here so the physics side reads every shape the same way.
    float radius_ = 0.5f;
    Vec2 size_{1.0f, 1.0f};
    void GeometryChanged();

private:
    friend class detail::PhysicsState;

    /// The shape's centre, half extents (or radius in x) and angle in world space.
    void WorldShape(Vec2& center, Vec2& half, float& angleRad) const;

    Shape shape_;
    bool isTrigger_ = false;
    Vec2 offset_{};

    detail::PhysicsState* state_ = nullptr;
    detail::BodyRecord* record_ = nullptr;  // the body the fixture is on
    b2Fixture* fixture_ = nullptr;
    std::uint64_t syncedVersion_ = 0;
    bool dirty_ = false;       // shape settings changed since the fixture was built
    bool rebuilt_ = false;     // fixture made or dropped since the last step's contact pass
    bool sharedBody_ = false;  // its fixture is on one of the shared trigger bodies
    // Places in the physics state's lists, and how many current contact pairs name it.
    std::uint32_t colliderSlot_ = 0xFFFFFFFFu;
    std::uint32_t dirtySlot_ = 0xFFFFFFFFu;
    std::uint32_t rebuiltSlot_ = 0xFFFFFFFFu;
    std::uint32_t offHostSlot_ = 0xFFFFFFFFu;
    int pairCount_ = 0;
    std::uint32_t nearListSlot_ = 0xFFFFFFFFu;  // its own list of nearby colliders, if any
    int nearCount_ = 0;                         // lists that name it
    // Shape as built, in the body's frame: compared to skip needless rebuilds.
    Vec2 builtCenter_{};
    Vec2 builtHalf_{};
    float builtAngle_ = 0;
    bool builtTrigger_ = false;
};

}  // namespace eng
