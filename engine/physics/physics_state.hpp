#pragma once
// Internal to engine/physics: the Box2D world behind a PhysicsWorld and the bookkeeping that
// ties its bodies, fixtures and joints to components. Nothing outside this folder includes it.
//
// Components hold plain pointers into this state while they are registered (between their
// OnEnable and OnDisable); the state unregisters them all if it goes first. Box2D callbacks
// only answer filter questions and forget destroyed joints; game code runs after the step.

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/physics/physics_world.hpp"

namespace eng {
class Collider2D;
class Component;
class FixedJoint2D;
class QueryCollider;
class Rigidbody2D;
class SceneObject;
class Transform;
struct RaycastHit2D;
}  // namespace eng

namespace eng::detail {

/// One Box2D body: a Rigidbody2D's, or the static body of a collider-only object.
struct BodyRecord {
    b2Body* body = nullptr;
    Rigidbody2D* rigidbody = nullptr;      // nullptr: an implicit static body
    SceneObject* host = nullptr;           // whose transform the body follows
    const Transform* transform = nullptr;  // the host's
    std::vector<Collider2D*> attached;     // colliders on this body, fixture or not
    int colliders = 0;                     // implicit bodies go when their last collider leaves
    b2Joint* freezeJoint = nullptr;        // holds the frozen position axes of a dynamic body
    bool freezeDirty = false;              // rebuild the freeze joint at the next sync
    bool teleported = false;               // pushed from its transform since the last contact pass
    bool movedNow = false;                 // during a contact pass: its triggers are looked for
    bool dying = false;                    // its Rigidbody2D's destruction was requested
    bool moveActive = false;               // a kinematic MovePosition/MoveRotation is under way
    std::uint64_t seenVersion = 0;         // the transform's version as read by the current sync
    // What the transform held when the body last matched it.
    std::uint64_t syncedVersion = 0;
    Vec3 syncedPosition;
    Quat syncedRotation;
    b2Vec2 savedVelocity{0, 0};
    float savedAngularVelocity = 0;
};

enum class ContactKind : std::uint8_t { Trigger, Collision };
enum class ContactPhase : std::uint8_t { Enter, Stay, Exit };

/// Two colliders in contact; a has the lower id.
struct ContactPair {
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    std::uint64_t idA = 0;
    std::uint64_t idB = 0;
    ContactKind kind = ContactKind::Trigger;
    std::uint64_t seq = 0;         // when the pair first met; orders delivery
    bool entered = false;          // its enter went out (or is going out now)
    b2Contact* contact = nullptr;  // solid pairs, only while a step's events are built
};

struct ContactEvent {
    ContactPhase phase = ContactPhase::Enter;
    ContactKind kind = ContactKind::Trigger;
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    Rigidbody2D* rigidbodyA = nullptr;  // bodies as of the event, so exits still reach them
    Rigidbody2D* rigidbodyB = nullptr;
    std::uint64_t idA = 0;
    std::uint64_t idB = 0;
    std::uint64_t seq = 0;
    int pointCount = 0;
    std::array<Vec2, 2> points{};
    Vec2 normal;  // from a towards b
};

class PhysicsState final : public b2ContactFilter, public b2DestructionListener {
public:
    explicit PhysicsState(const PhysicsSettings& settings);
    ~PhysicsState() override;
    PhysicsState(const PhysicsState&) = delete;
    PhysicsState& operator=(const PhysicsState&) = delete;

    const PhysicsSettings& Settings() const { return settings_; }
    Vec2 Gravity() const;
    void SetGravity(Vec2 gravity);
    void SetIterations(int velocityIterations, int positionIterations);
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // --- components coming and going ---------------------------------------------------
    void AddBody(Rigidbody2D& rigidbody);
    void DeactivateBody(Rigidbody2D& rigidbody);
    void RemoveBody(Rigidbody2D& rigidbody);
    void AddCollider(Collider2D& collider);
    /// Its shape settings changed: looked at again at the next sync.
    void MarkDirty(Collider2D& collider);
    void RemoveCollider(Collider2D& collider);
    /// The collider's memory is about to go: events that name it are delivered now.
    void ForgetCollider(Collider2D& collider);
    void AddJoint(FixedJoint2D& joint);
    void RemoveJoint(FixedJoint2D& joint);
    void JointChanged(FixedJoint2D& joint);
    void AddQuery(QueryCollider& query);
    void RemoveQuery(QueryCollider& query);

    // --- body settings -----------------------------------------------------------------
    void ApplyBodyType(Rigidbody2D& rigidbody);
    void ApplySimulated(Rigidbody2D& rigidbody);
    void ApplyConstraints(Rigidbody2D& rigidbody);
    void ApplyMass(BodyRecord& record);
    void ApplyMove(Rigidbody2D& rigidbody);

    // --- the step ------------------------------------------------------------------------
    void Step(float dt);
    void Sync();

    // --- queries -------------------------------------------------------------------------
    int RaycastAll(Vec2 origin, Vec2 direction, float distance, std::span<RaycastHit2D> out,
                   std::uint32_t layerMask);
    int OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                      std::span<QueryCollider*> out) const;
    bool IsTouching(const BodyRecord& record, const Collider2D& collider) const;

    // --- Box2D callbacks ------------------------------------------------------------------
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

private:
    BodyRecord* Resolve(Collider2D& collider);
    BodyRecord& HostRecord(Collider2D& collider);
    void Attach(Collider2D& collider, BodyRecord* record);
    void Detach(Collider2D& collider);
    void UpdateCollider(Collider2D& collider);
    void DropFixture(Collider2D& collider);
    void Teleport(BodyRecord& record, std::uint64_t version);
    void RebuildFreeze(BodyRecord& record);
    void TryMakeJoint(FixedJoint2D& joint);
    void DestroyRecord(BodyRecord& record);
    void ZeroFrozenVelocity(BodyRecord& record);
    void MarkTeleported(BodyRecord& record);

    void PreStep(float dt);
    void PostStep();
    void WriteBack();
    static bool HasShape(const Collider2D& collider);
    bool Moved(const Collider2D& collider) const;
    void MarkRebuilt(Collider2D& collider);
    bool LayersMeet(const Collider2D& a, const Collider2D& b) const;
    void FindContacts();
    void QueryTriggers(Collider2D& collider);
    void AddPair(Collider2D& x, Collider2D& y, ContactKind kind, b2Contact* contact);
    void BuildEvents();
    ContactEvent MakeEvent(const ContactPair& pair, ContactPhase phase) const;
    ContactPair* FindPair(const ContactEvent& event);
    void LeavePairs(Collider2D& collider);
    void Dispatch();
    void Process(const ContactEvent& event);
    void DeliverSide(const ContactEvent& event, bool selfIsA);

    PhysicsSettings settings_;
    b2World world_;
    b2Body* ground_ = nullptr;  // freeze joints and joints to the world hang here
    std::array<std::uint32_t, 32> layerMasks_{};

    std::vector<std::unique_ptr<BodyRecord>> records_;  // creation order
    std::vector<BodyRecord*> rigidRecords_;             // the Rigidbody2D ones, creation order
    std::vector<BodyRecord*> teleportedList_;           // flagged since the last contact pass
    std::vector<Collider2D*> rebuiltList_;              // likewise
    // The sync looks at colliders only where something changed: their body's transform, their
    // settings, or (for colliders below their body's object) their own transform.
    std::vector<Collider2D*> dirtyList_;
    std::vector<Collider2D*> offHost_;
    std::vector<Collider2D*> toUpdate_;
    std::vector<Collider2D*> colliders_;  // registration order
    std::vector<FixedJoint2D*> joints_;
    std::vector<QueryCollider*> queries_;
    bool attachDirty_ = false;  // a body came or went: colliders find theirs again
    bool newContacts_ = false;  // Box2D must look for contacts at the start of the next step
    bool jointsPending_ = false;
    bool allMoved_ = false;  // the next contact pass re-tests every trigger

    std::vector<ContactPair> pairs_;  // current, sorted by (idA, idB, kind)
    std::vector<ContactPair> next_;
    std::vector<ContactEvent> events_;  // waiting for delivery, in delivery order
    std::vector<ContactEvent> exits_, enters_, stays_;
    std::vector<Component*> receivers_;
    std::vector<BodyRecord*> writes_;
    std::uint64_t nextSeq_ = 1;
    bool dispatching_ = false;
};

/// The state of the world that `component` is registered with, or of the current engine's
/// world; nullptr (and an error naming `what`) without one.
PhysicsState* FindState(PhysicsState* registered, const Component& component, const char* what);

}  // namespace eng::detail
