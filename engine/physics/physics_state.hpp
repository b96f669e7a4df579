#pragma once
// Internal to engine/physics: the Box2D world behind a PhysicsWorld and the bookkeeping that
// ties its bodies, fixtures and joints to components. Nothing outside this folder includes it.
//
// Components hold plain pointers into this state while they are registered (between their
// OnEnable and OnDisable); the state unregisters them all if it goes first. Box2D callbacks
// only answer filter questions and forget destroyed joints; game code runs after the step.

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/fixed_joint_2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/query_collider.hpp"
#include "engine/scene/transform.hpp"

namespace eng {
class Component;
class Rigidbody2D;
class SceneObject;
class Transform;
struct RaycastHit2D;
}  // namespace eng

namespace eng::detail {

inline constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

/// A list that keeps its items in the order they came and drops one in constant time: each item
/// remembers its place (in the member `Slot`), which is blanked and closed up later, keeping
/// the order. Walks skip the blanks. Levels of thousands of colliders come and go through
/// these, so nothing here searches.
template <class T, std::uint32_t T::*Slot>
class SlotList {
public:
    void PushBack(T* item) {
        // Closing up here is safe: nothing adds to a list while walking it.
        if (holes_ >= 32 && holes_ * 2 >= items_.size())
            Compact();
        item->*Slot = static_cast<std::uint32_t>(items_.size());
        items_.push_back(item);
    }
    bool Contains(const T& item) const { return item.*Slot != kNoSlot; }
    void Erase(T& item) {
        std::uint32_t& slot = item.*Slot;
        if (slot == kNoSlot)
            return;
        items_[slot] = nullptr;
        slot = kNoSlot;
        ++holes_;
    }
    void Compact() {
        if (holes_ == 0)
            return;
        std::size_t n = 0;
        for (T* item : items_) {
            if (item) {
                item->*Slot = static_cast<std::uint32_t>(n);
                items_[n++] = item;
            }
        }
        items_.resize(n);
        holes_ = 0;
    }
    void Clear() {
        for (T* item : items_)
            if (item)
                item->*Slot = kNoSlot;
        items_.clear();
        holes_ = 0;
    }
    void Reserve(std::size_t n) {
        if (items_.capacity() < n)
            items_.reserve(std::max<std::size_t>(2 * n, 16));
    }
    bool Empty() const { return items_.size() == holes_; }
    /// Blanks left out.
    std::size_t Size() const { return items_.size() - holes_; }
    /// Blanks included; by index, the list may grow during a walk.
    std::size_t Extent() const { return items_.size(); }
    T* operator[](std::size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T*> items_;
    std::size_t holes_ = 0;
};

class PhysicsState;

/// One Box2D body: a Rigidbody2D's, or the static body of a collider-only object. It watches
/// its host's transform, so a sync visits only the bodies whose transforms changed.
struct BodyRecord final : TransformWatch {
    void TransformTouched() override;

    PhysicsState* state = nullptr;
    std::uint64_t order = 0;  // creation order: syncs push moved bodies in it
    std::uint32_t index = 0;  // in the state's records
    std::uint32_t rigidSlot = kNoSlot;
    std::uint32_t teleportedSlot = kNoSlot;
    std::uint32_t movedSlot = kNoSlot;
    bool added = false;  // made since the last sync: colliders below may join it
    // Its own Box2D body. A still object whose shapes are all circle triggers has none: those
    // sit on shared bodies, placed where this body would put them.
    b2Body* body = nullptr;
    b2Vec2 position{0, 0};  // the still ones': the pose their body has, or would have
    float angle = 0;
    std::vector<Collider2D*> sharedTriggers;  // its shapes on shared bodies, oldest first
    Rigidbody2D* rigidbody = nullptr;         // nullptr: an implicit static body
    SceneObject* host = nullptr;              // whose transform the body follows
    const Transform* transform = nullptr;     // the host's
    std::vector<Collider2D*> attached;        // colliders on this body, fixture or not
    int colliders = 0;                        // implicit bodies go when their last collider leaves
    b2Joint* freezeJoint = nullptr;           // holds the frozen position axes of a dynamic body
    bool freezeDirty = false;                 // rebuild the freeze joint at the next sync
    bool teleported = false;   // pushed from its transform since the last contact pass
    bool movedNow = false;     // during a contact pass: its triggers are looked for
    bool movedBefore = false;  // movedNow at the last contact pass
    bool dying = false;        // its Rigidbody2D's destruction was requested
    bool moveActive = false;   // a kinematic MovePosition/MoveRotation is under way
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
    friend struct BodyRecord;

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
    BodyRecord& NewRecord();
    b2Body& OwnBody(BodyRecord& record);
    b2Body& TakeTriggerBody();
    void GiveBackTriggerBody(b2Body& body);
    void MoveSharedTriggers(BodyRecord& record);
    void CollectColliders(const Transform& transform, std::vector<Collider2D*>& out) const;
    void ReattachColliders();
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
    void Recycle(std::unique_ptr<BodyRecord> record);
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
    void FindTriggersNear(Collider2D& collider);
    void KeepNearList(Collider2D& collider);
    void JoinNearLists(Collider2D& collider);
    void AssignNearList(Collider2D& collider);
    void ReleaseNearList(Collider2D& collider);
    void DropNearList(Collider2D& owner);
    void DropAllNearLists();
    void ForgetNear(Collider2D& collider);
    void AddPair(Collider2D& x, Collider2D& y, ContactKind kind, b2Contact* contact);
    void BuildEvents();
    ContactEvent MakeEvent(const ContactPair& pair, ContactPhase phase) const;
    ContactPair* FindPair(const ContactEvent& event);
    void LeavePairs(Collider2D& collider);
    void Dispatch();
    void Process(const ContactEvent& event);
    static bool MayReceive(const ContactEvent& event, bool sideA, std::uint8_t hook);
    void DeliverSide(const ContactEvent& event, bool selfIsA);

    PhysicsSettings settings_;
    b2World world_;
    b2Body* ground_ = nullptr;  // freeze joints and joints to the world hang here
    std::array<std::uint32_t, 32> layerMasks_{};

    std::vector<std::unique_ptr<BodyRecord>> records_;  // any order
    // Implicit static records, cleared for the next: a beam or peg switched on and off reuses
    // them, so switching allocates nothing once play has warmed up.
    std::vector<std::unique_ptr<BodyRecord>> spareRecords_;
    // The static bodies circle triggers share; few shapes on each, as Box2D walks a body's
    // shapes to take one off.
    static constexpr int kTriggersPerBody = 32;
    struct TriggerBody {
        b2Body* body = nullptr;  // its user data is its place here
        int fixtures = 0;
    };
    std::vector<TriggerBody> triggerBodies_;
    std::vector<std::uint32_t> roomyTriggerBodies_;
    std::uint64_t nextOrder_ = 1;
    SlotList<BodyRecord, &BodyRecord::rigidSlot> rigidRecords_;         // the Rigidbody2D ones
    SlotList<BodyRecord, &BodyRecord::teleportedSlot> teleportedList_;  // since the last contacts
    SlotList<BodyRecord, &BodyRecord::movedSlot> movedList_;  // transform touched since the sync
    SlotList<Collider2D, &Collider2D::rebuiltSlot_> rebuiltList_;  // likewise
    // The sync looks at colliders only where something changed: their body's transform, their
    // settings, or (for colliders below their body's object) their own transform.
    SlotList<Collider2D, &Collider2D::dirtySlot_> dirtyList_;
    SlotList<Collider2D, &Collider2D::offHostSlot_> offHost_;
    std::vector<Collider2D*> toUpdate_;
    std::vector<BodyRecord*> movedNow_;
    SlotList<Collider2D, &Collider2D::colliderSlot_> colliders_;  // registration order
    SlotList<FixedJoint2D, &FixedJoint2D::slot_> joints_;
    SlotList<QueryCollider, &QueryCollider::slot_> queries_;
    // A body came or went: the colliders it may take or leave find theirs again.
    bool attachDirty_ = false;
    std::vector<BodyRecord*> addedRecords_;
    std::vector<BodyRecord*> dyingRecords_;
    std::vector<Collider2D*> reattach_;
    bool newContacts_ = false;  // Box2D must look for contacts at the start of the next step
    bool jointsPending_ = false;
    bool allMoved_ = false;  // the next contact pass re-tests every trigger

    // The colliders near each collider of a moving body, so that its step tests those instead
    // of searching the world: the owner's shape stays inside `box` while the list is kept, and
    // `near` names every collider whose shape may meet the box (and perhaps more).
    struct NearList {
        Collider2D* owner = nullptr;  // nullptr: free
        b2AABB box{};
        std::uint64_t pass = 0;  // the last contact pass that kept it
        bool live = false;       // its owner is moving: the list is kept up
        std::vector<Collider2D*> near;
    };
    std::vector<NearList> nearLists_;  // by Collider2D::nearListSlot_
    std::vector<std::uint32_t> freeNearLists_;
    std::vector<std::uint32_t> liveNearLists_;
    std::uint64_t contactPass_ = 0;
    std::vector<Collider2D*> holders_;  // this pass: colliders of moving bodies
    std::vector<Collider2D*> direct_;   // this pass: searched for in the whole world
    std::vector<Collider2D*> joiners_;  // this pass: moved, so they join the lists they meet

    std::vector<ContactPair> pairs_;  // current, sorted by (idA, idB, kind)
    std::vector<ContactPair> next_;
    std::vector<ContactEvent> events_;  // waiting for delivery, in delivery order
    std::vector<ContactEvent> exits_, enters_;
    std::vector<std::uint32_t> stays_;  // places in pairs_
    std::vector<Component*> receivers_;
    struct Write {
        int depth = 0;
        std::uint64_t id = 0;
        BodyRecord* record = nullptr;
    };
    std::vector<Write> writes_;
    std::uint64_t nextSeq_ = 1;
    bool dispatching_ = false;
};

/// The state of the world that `component` is registered with, or of the current engine's
/// world; nullptr (and an error naming `what`) without one.
PhysicsState* FindState(PhysicsState* registered, const Component& component, const char* what);

}  // namespace eng::detail
