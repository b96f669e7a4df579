#include "engine/physics/physics_state.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/fixed_joint_2d.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/physics/query_collider.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace eng::detail {

namespace {

// Below these a shape has no area worth simulating (and Box2D asserts on empty polygons).
constexpr float kMinRadius = 1e-4f;
constexpr float kMinBoxSide = 1e-3f;
constexpr float kFriction = 0.4f;

Collider2D* ColliderOf(const b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Dynamic:
            return b2_dynamicBody;
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            break;
    }
    return b2_staticBody;
}

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Shapes are compared with some slack: scale read off a turning world matrix wobbles in the
// last bits, and rebuilding a fixture for that would throw away its contacts' warm start.
bool Near(float a, float b) {
    return std::fabs(a - b) <= 1e-5f * std::max({1.0f, std::fabs(a), std::fabs(b)});
}
bool Near(Vec2 a, Vec2 b) {
    return Near(a.x, b.x) && Near(a.y, b.y);
}
bool NearAngle(float a, float b) {
    return std::fabs(std::remainder(a - b, 2.0f * kPi)) <= 1e-5f;
}

float ZDegrees(Quat q) {
    return q.EulerAngles().z;
}

bool BitwiseEqual(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool BitwiseEqual(Quat a, Quat b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.Parent(); p; p = p->Parent())
        ++depth;
    return depth;
}

bool KeyLess(const ContactPair& x, const ContactPair& y) {
    if (x.idA != y.idA)
        return x.idA < y.idA;
    if (x.idB != y.idB)
        return x.idB < y.idB;
    return x.kind < y.kind;
}
bool SameKey(const ContactPair& x, const ContactPair& y) {
    return x.idA == y.idA && x.idB == y.idB && x.kind == y.kind;
}

Rigidbody2D* LiveRigidbody(const BodyRecord* record) {
    if (!record || !record->rigidbody || !IsAlive(record->rigidbody))
        return nullptr;
    return record->rigidbody;
}

// Hits kept sorted by (distance, collider id); past capacity the farthest falls off.
template <class T, class Less>
int InsertBounded(std::span<T> out, int count, const T& item, Less less) {
    const int capacity = static_cast<int>(out.size());
    int at = count;
    if (count == capacity) {
        if (!less(item, out[capacity - 1]))
            return count;
        at = capacity - 1;
    } else {
        ++count;
    }
    while (at > 0 && less(item, out[at - 1])) {
        out[at] = out[at - 1];
        --at;
    }
    out[at] = item;
    return count;
}

}  // namespace

// --- set-up ---------------------------------------------------------------------------------

PhysicsState::PhysicsState(const PhysicsSettings& settings)
    : settings_(settings), world_(b2Vec2(settings.gravity.x, settings.gravity.y)) {
    settings_.velocityIterations = std::max(1, settings_.velocityIterations);
    settings_.positionIterations = std::max(1, settings_.positionIterations);
    world_.SetContactFilter(this);
    world_.SetDestructionListener(this);
    world_.SetAllowSleeping(settings_.allowSleeping);
    b2BodyDef def;
    ground_ = world_.CreateBody(&def);
    layerMasks_.fill(0xFFFFFFFFu);
    pairs_.reserve(256);
    next_.reserve(256);
    events_.reserve(256);
    exits_.reserve(64);
    enters_.reserve(64);
    stays_.reserve(256);
    receivers_.reserve(32);
    writes_.reserve(64);
}

PhysicsState::~PhysicsState() {
    // The engine tears objects down before its systems, so this only matters for a world that
    // goes first: leave no component pointing into it. b2World frees the Box2D side.
    for (Collider2D* c : colliders_) {
        c->state_ = nullptr;
        c->record_ = nullptr;
        c->fixture_ = nullptr;
    }
    for (auto& r : records_) {
        if (r->rigidbody) {
            r->rigidbody->state_ = nullptr;
            r->rigidbody->record_ = nullptr;
        }
    }
    for (FixedJoint2D* j : joints_) {
        j->state_ = nullptr;
        j->joint_ = nullptr;
    }
    for (QueryCollider* q : queries_)
        q->state_ = nullptr;
}

Vec2 PhysicsState::Gravity() const {
    return FromB2(world_.GetGravity());
}

void PhysicsState::SetGravity(Vec2 gravity) {
    if (!Finite(gravity)) {
        Log::Error("Physics2D gravity must be finite; kept ({}, {})", world_.GetGravity().x,
                   world_.GetGravity().y);
        return;
    }
    settings_.gravity = gravity;
    world_.SetGravity(ToB2(gravity));
}

void PhysicsState::SetIterations(int velocityIterations, int positionIterations) {
    settings_.velocityIterations = std::max(1, velocityIterations);
    settings_.positionIterations = std::max(1, positionIterations);
}

void PhysicsState::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        Log::Error("IgnoreLayerCollision: layers must be 0-31, got {} and {}", layerA, layerB);
        return;
    }
    const std::uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
    if (ignore) {
        layerMasks_[layerA] &= ~bitB;
        layerMasks_[layerB] &= ~bitA;
    } else {
        layerMasks_[layerA] |= bitB;
        layerMasks_[layerB] |= bitA;
    }
    for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            f->Refilter();
    newContacts_ = true;
    allMoved_ = true;
}

bool PhysicsState::GetIgnoreLayerCollision(int layerA, int layerB) const {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31)
        return false;
    return (layerMasks_[layerA] & (1u << layerB)) == 0;
}

// --- bodies ---------------------------------------------------------------------------------

void PhysicsState::AddBody(Rigidbody2D& rb) {
    rb.state_ = this;
    if (BodyRecord* r = rb.record_) {
        // Back from a deactivation; its transform may have moved meanwhile (the sync sees it).
        r->body->SetEnabled(rb.simulated_);
        MarkTeleported(*r);  // its triggers are looked for afresh
        newContacts_ = true;
        return;
    }
    auto record = std::make_unique<BodyRecord>();
    BodyRecord& r = *record;
    r.rigidbody = &rb;
    r.host = &rb.GetSceneObject();
    r.transform = &rb.GetTransform();
    const Transform& t = rb.GetTransform();
    r.syncedPosition = t.Position();
    r.syncedRotation = t.Rotation();
    r.syncedVersion = r.seenVersion = t.Version();

    float degrees = ZDegrees(r.syncedRotation);
    if (degrees > 180.0f)
        degrees -= 360.0f;
    b2BodyDef def;
    def.type = ToB2(rb.bodyType_);
    def.position = b2Vec2(r.syncedPosition.x, r.syncedPosition.y);
    def.angle = degrees * kDeg2Rad;
    def.linearDamping = rb.drag_;
    def.angularDamping = rb.angularDrag_;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = HasAny(rb.constraints_, RigidbodyConstraints2D::FreezeRotation);
    def.enabled = rb.simulated_;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&r);
    if (rb.bodyType_ != RigidbodyType2D::Static) {
        def.linearVelocity = ToB2(rb.velocity_);
        def.angularVelocity = rb.angularVelocity_ * kDeg2Rad;
    }
    r.body = world_.CreateBody(&def);
    r.freezeDirty = true;
    rb.record_ = &r;
    records_.push_back(std::move(record));
    rigidRecords_.push_back(&r);
    ZeroFrozenVelocity(r);
    ApplyMass(r);
    attachDirty_ = true;
    newContacts_ = true;
}

void PhysicsState::DeactivateBody(Rigidbody2D& rb) {
    BodyRecord* r = rb.record_;
    if (!r)
        return;
    r->body->SetEnabled(false);
    for (Collider2D* c : r->attached)
        LeavePairs(*c);
}

void PhysicsState::RemoveBody(Rigidbody2D& rb) {
    BodyRecord* r = rb.record_;
    if (!r)
        return;
    // Colliders that outlive their body find another one at the next sync, under the same
    // identity, so their contacts carry on.
    while (!r->attached.empty())
        Detach(*r->attached.back());
    for (ContactEvent& e : events_) {
        if (e.rigidbodyA == &rb)
            e.rigidbodyA = nullptr;
        if (e.rigidbodyB == &rb)
            e.rigidbodyB = nullptr;
    }
    rb.record_ = nullptr;
    rb.state_ = nullptr;
    DestroyRecord(*r);
    attachDirty_ = true;
}

void PhysicsState::DestroyRecord(BodyRecord& r) {
    if (r.freezeJoint) {
        world_.DestroyJoint(r.freezeJoint);
        r.freezeJoint = nullptr;
    }
    // Welds on this body go with it; SayGoodbye tells their components.
    world_.DestroyBody(r.body);
    r.body = nullptr;
    std::erase(rigidRecords_, &r);
    std::erase(teleportedList_, &r);
    std::erase(writes_, &r);
    auto it = std::find_if(records_.begin(), records_.end(),
                           [&](const std::unique_ptr<BodyRecord>& p) { return p.get() == &r; });
    if (it != records_.end())
        records_.erase(it);
}

void PhysicsState::ZeroFrozenVelocity(BodyRecord& r) {
    const Rigidbody2D* rb = r.rigidbody;
    if (!rb || rb->constraints_ == RigidbodyConstraints2D::None ||
        r.body->GetType() == b2_staticBody)
        return;
    b2Vec2 v = r.body->GetLinearVelocity();
    if (HasAny(rb->constraints_, RigidbodyConstraints2D::FreezePositionX))
        v.x = 0;
    if (HasAny(rb->constraints_, RigidbodyConstraints2D::FreezePositionY))
        v.y = 0;
    r.body->SetLinearVelocity(v);
    if (HasAny(rb->constraints_, RigidbodyConstraints2D::FreezeRotation))
        r.body->SetAngularVelocity(0);
}

void PhysicsState::ApplyBodyType(Rigidbody2D& rb) {
    BodyRecord* r = rb.record_;
    if (!r)
        return;
    r->body->SetType(ToB2(rb.bodyType_));
    // SetType drops the body's contacts; Box2D must find them again before the next step's
    // solve, or a contact that never ended would read as an exit and a new enter.
    newContacts_ = true;
    r->freezeDirty = true;
    ZeroFrozenVelocity(*r);
    ApplyMass(*r);
}

void PhysicsState::ApplySimulated(Rigidbody2D& rb) {
    BodyRecord* r = rb.record_;
    if (!r || !rb.IsActiveAndEnabled() || r->dying)
        return;
    r->body->SetEnabled(rb.simulated_);
    if (rb.simulated_) {
        MarkTeleported(*r);
        newContacts_ = true;
    } else {
        for (Collider2D* c : r->attached)
            LeavePairs(*c);
    }
}

void PhysicsState::ApplyConstraints(Rigidbody2D& rb) {
    BodyRecord* r = rb.record_;
    if (!r)
        return;
    const bool fixedRotation = HasAny(rb.constraints_, RigidbodyConstraints2D::FreezeRotation);
    if (r->body->IsFixedRotation() != fixedRotation) {
        r->body->SetFixedRotation(fixedRotation);
        ApplyMass(*r);
    }
    ZeroFrozenVelocity(*r);
    r->freezeDirty = true;
}

void PhysicsState::ApplyMass(BodyRecord& r) {
    const Rigidbody2D* rb = r.rigidbody;
    if (!rb || r.body->GetType() != b2_dynamicBody)
        return;
    // Box2D's mass comes from the solid fixtures' areas; keep their centre and the shape of
    // their inertia, scaled to the body's own mass.
    r.body->ResetMassData();
    b2MassData natural;
    r.body->GetMassData(&natural);
    b2MassData md;
    md.mass = rb->mass_;
    md.center = natural.center;
    const float centreSq = b2Dot(natural.center, natural.center);
    const float inertiaAtCentre = natural.I - natural.mass * centreSq;
    const float scale = natural.mass > 0 ? rb->mass_ / natural.mass : 0.0f;
    md.I = std::max(0.0f, inertiaAtCentre * scale) + rb->mass_ * centreSq;
    r.body->SetMassData(&md);
}

void PhysicsState::ApplyMove(Rigidbody2D& rb) {
    BodyRecord* r = rb.record_;
    if (!r || rb.bodyType_ == RigidbodyType2D::Kinematic)
        return;
    // Only kinematic bodies sweep; the rest are placed now and pushed at the next sync.
    Transform& t = rb.GetTransform();
    if (rb.hasMovePosition_) {
        const Vec3 p = t.Position();
        t.SetPosition({rb.movePosition_.x, rb.movePosition_.y, p.z});
    }
    if (rb.hasMoveRotation_) {
        const Vec3 e = t.EulerAngles();
        t.SetEulerAngles({e.x, e.y, WrapDegrees(rb.moveRotation_)});
    }
    rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
}

void PhysicsState::Teleport(BodyRecord& r, std::uint64_t version) {
    const Transform& t = r.host->GetTransform();
    const Vec3 position = t.Position();
    const Quat rotation = t.Rotation();
    b2Vec2 p = r.body->GetPosition();
    float angle = r.body->GetAngle();
    // Only what changed is taken, so a moved body keeps its exact unwrapped angle.
    if (!BitwiseEqual(position, r.syncedPosition))
        p = b2Vec2(position.x, position.y);
    if (!BitwiseEqual(rotation, r.syncedRotation)) {
        const float current = angle * kRad2Deg;
        angle = (current + DeltaAngle(current, ZDegrees(rotation))) * kDeg2Rad;
    }
    r.body->SetTransform(p, angle);
    if (r.body->GetType() == b2_dynamicBody)
        r.body->SetAwake(true);
    r.syncedPosition = position;
    r.syncedRotation = rotation;
    r.syncedVersion = version;
    r.freezeDirty = true;
    MarkTeleported(r);
}

void PhysicsState::MarkRebuilt(Collider2D& c) {
    if (!c.rebuilt_) {
        c.rebuilt_ = true;
        rebuiltList_.push_back(&c);
    }
}

void PhysicsState::MarkTeleported(BodyRecord& r) {
    if (!r.teleported) {
        r.teleported = true;
        teleportedList_.push_back(&r);
    }
}

void PhysicsState::RebuildFreeze(BodyRecord& r) {
    r.freezeDirty = false;
    if (r.freezeJoint) {
        world_.DestroyJoint(r.freezeJoint);
        r.freezeJoint = nullptr;
    }
    const Rigidbody2D* rb = r.rigidbody;
    if (!rb || r.dying || r.body->GetType() != b2_dynamicBody)
        return;
    const bool fx = HasAny(rb->constraints_, RigidbodyConstraints2D::FreezePositionX);
    const bool fy = HasAny(rb->constraints_, RigidbodyConstraints2D::FreezePositionY);
    if (!fx && !fy)
        return;
    // A joint to the ground at the centre of mass: the solver then treats the frozen axis as
    // part of the problem, so a body welded to others pivots instead of being dragged and
    // snapped back. A line joint anchored at the centre corrects exactly each step: no drift.
    const b2Vec2 centre = r.body->GetWorldCenter();
    if (fx && fy) {
        b2RevoluteJointDef def;
        def.Initialize(ground_, r.body, centre);
        r.freezeJoint = world_.CreateJoint(&def);
    } else {
        b2WheelJointDef def;
        def.Initialize(ground_, r.body, centre, fx ? b2Vec2(0, 1) : b2Vec2(1, 0));
        def.stiffness = 0;
        def.damping = 0;
        r.freezeJoint = world_.CreateJoint(&def);
    }
}

// --- colliders ------------------------------------------------------------------------------

void PhysicsState::AddCollider(Collider2D& c) {
    if (c.state_ == this)
        return;
    c.state_ = this;
    c.record_ = nullptr;
    c.fixture_ = nullptr;
    c.dirty_ = false;
    colliders_.push_back(&c);
    MarkDirty(c);
}

void PhysicsState::MarkDirty(Collider2D& c) {
    if (!c.dirty_) {
        c.dirty_ = true;
        dirtyList_.push_back(&c);
    }
}

void PhysicsState::RemoveCollider(Collider2D& c) {
    if (c.state_ != this)
        return;
    LeavePairs(c);
    Detach(c);
    colliders_.erase(std::find(colliders_.begin(), colliders_.end(), &c));
    if (c.rebuilt_) {
        std::erase(rebuiltList_, &c);
        c.rebuilt_ = false;
    }
    if (c.dirty_) {
        std::erase(dirtyList_, &c);
        c.dirty_ = false;
    }
    std::erase(toUpdate_, &c);
    c.state_ = nullptr;
    if (!IsAlive(&c))
        Dispatch();
}

void PhysicsState::ForgetCollider(Collider2D& c) {
    RemoveCollider(c);
    for (const ContactEvent& e : events_) {
        if (e.a == &c || e.b == &c) {
            Dispatch();
            return;
        }
    }
}

BodyRecord* PhysicsState::Resolve(Collider2D& c) {
    for (Transform* t = &c.GetTransform(); t; t = t->Parent()) {
        for (Component* component : t->GetSceneObject().Components()) {
            auto* rb = dynamic_cast<Rigidbody2D*>(component);
            if (rb && rb->state_ == this && rb->record_ && !rb->record_->dying && IsAlive(rb))
                return rb->record_;
        }
    }
    return &HostRecord(c);
}

BodyRecord& PhysicsState::HostRecord(Collider2D& c) {
    SceneObject& object = c.GetSceneObject();
    if (c.record_ && !c.record_->rigidbody && c.record_->host == &object)
        return *c.record_;
    // Colliders of one object share its static body, so they never meet each other.
    for (Component* component : object.Components()) {
        auto* other = dynamic_cast<Collider2D*>(component);
        if (other && other != &c && other->state_ == this && other->record_ &&
            !other->record_->rigidbody)
            return *other->record_;
    }
    auto record = std::make_unique<BodyRecord>();
    BodyRecord& r = *record;
    r.host = &object;
    r.transform = &object.GetTransform();
    const Transform& t = object.GetTransform();
    r.syncedPosition = t.Position();
    r.syncedRotation = t.Rotation();
    r.syncedVersion = r.seenVersion = t.Version();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = b2Vec2(r.syncedPosition.x, r.syncedPosition.y);
    def.angle = ZDegrees(r.syncedRotation) * kDeg2Rad;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&r);
    r.body = world_.CreateBody(&def);
    records_.push_back(std::move(record));
    return r;
}

void PhysicsState::Attach(Collider2D& c, BodyRecord* record) {
    Detach(c);
    c.record_ = record;
    ++record->colliders;
    record->attached.push_back(&c);
    if (record->host != &c.GetSceneObject())
        offHost_.push_back(&c);
    MarkDirty(c);
}

void PhysicsState::Detach(Collider2D& c) {
    BodyRecord* r = c.record_;
    if (!r)
        return;
    DropFixture(c);
    c.record_ = nullptr;
    std::erase(r->attached, &c);
    if (r->host != &c.GetSceneObject())
        std::erase(offHost_, &c);
    MarkDirty(c);
    if (--r->colliders == 0 && !r->rigidbody)
        DestroyRecord(*r);
}

void PhysicsState::DropFixture(Collider2D& c) {
    if (!c.fixture_)
        return;
    c.record_->body->DestroyFixture(c.fixture_);
    c.fixture_ = nullptr;
    MarkRebuilt(c);
    ApplyMass(*c.record_);
}

void PhysicsState::UpdateCollider(Collider2D& c) {
    if (c.state_ != this)
        return;
    const Transform& t = c.GetTransform();
    const std::uint64_t version = t.Version();
    if (c.record_ && version == c.syncedVersion_ && !c.dirty_)
        return;
    // A collider whose body sits on another object may have been moved to another parent.
    const bool ownBody =
        c.record_ && c.record_->rigidbody && c.record_->host == &c.GetSceneObject();
    if (!c.record_ || !ownBody) {
        BodyRecord* r = Resolve(c);
        if (r != c.record_)
            Attach(c, r);
    }
    c.syncedVersion_ = version;
    c.dirty_ = false;

    // The shape in its body's frame, from local values only: world coordinates far from the
    // origin would blur it.
    BodyRecord& r = *c.record_;
    const Transform& bodyTransform = r.host->GetTransform();
    Vec3 p{c.offset_.x, c.offset_.y, 0};
    float angle = 0;
    const Transform* at = &t;
    for (; at && at != &bodyTransform; at = at->Parent()) {
        p = at->LocalRotation() * Scale(at->LocalScale(), p) + at->LocalPosition();
        angle += ZDegrees(at->LocalRotation()) * kDeg2Rad;
    }
    const Vec3 bodyScale = bodyTransform.LossyScale();
    const Vec2 center{p.x * bodyScale.x, p.y * bodyScale.y};
    const Vec3 s = t.LossyScale();
    const float sx = std::fabs(s.x), sy = std::fabs(s.y);
    Vec2 half;
    bool valid;
    if (c.shape_ == Collider2D::Shape::Circle) {
        const float radius = c.radius_ * std::max(sx, sy);
        half = {radius, radius};
        valid = std::isfinite(radius) && radius >= kMinRadius;
    } else {
        half = {c.size_.x * sx * 0.5f, c.size_.y * sy * 0.5f};
        valid = Finite(half) && half.x * 2 >= kMinBoxSide && half.y * 2 >= kMinBoxSide;
    }
    valid = valid && Finite(center) && std::isfinite(angle);
    if (!valid) {
        // Scaled to nothing (the board before its pop-in): no shape until it grows back.
        DropFixture(c);
        return;
    }
    if (c.fixture_ && c.builtTrigger_ == c.isTrigger_ && Near(center, c.builtCenter_) &&
        Near(half, c.builtHalf_) &&
        (c.shape_ == Collider2D::Shape::Circle || NearAngle(angle, c.builtAngle_)))
        return;

    DropFixture(c);
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;
    if (c.shape_ == Collider2D::Shape::Circle) {
        circle.m_p = ToB2(center);
        circle.m_radius = half.x;
        def.shape = &circle;
    } else {
        box.SetAsBox(half.x, half.y, ToB2(center), angle);
        def.shape = &box;
    }
    // Triggers are sensing areas, not matter: they add no mass or inertia.
    def.density = c.isTrigger_ ? 0.0f : 1.0f;
    def.friction = kFriction;
    def.restitution = 0;
    def.isSensor = c.isTrigger_;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    c.fixture_ = r.body->CreateFixture(&def);
    MarkRebuilt(c);
    c.builtCenter_ = center;
    c.builtHalf_ = half;
    c.builtAngle_ = angle;
    c.builtTrigger_ = c.isTrigger_;
    ApplyMass(r);
}

// --- joints and queries ---------------------------------------------------------------------

void PhysicsState::AddJoint(FixedJoint2D& j) {
    j.state_ = this;
    if (std::find(joints_.begin(), joints_.end(), &j) == joints_.end())
        joints_.push_back(&j);
    j.pending_ = true;
    jointsPending_ = true;
}

void PhysicsState::RemoveJoint(FixedJoint2D& j) {
    if (j.joint_) {
        world_.DestroyJoint(j.joint_);
        j.joint_ = nullptr;
    }
    j.pending_ = false;
    auto it = std::find(joints_.begin(), joints_.end(), &j);
    if (it != joints_.end())
        joints_.erase(it);
    j.state_ = nullptr;
}

void PhysicsState::JointChanged(FixedJoint2D& j) {
    if (j.joint_) {
        world_.DestroyJoint(j.joint_);
        j.joint_ = nullptr;
    }
    j.pending_ = true;
    jointsPending_ = true;
}

void PhysicsState::TryMakeJoint(FixedJoint2D& j) {
    Rigidbody2D* own = j.GetSceneObject().GetComponent<Rigidbody2D>();
    if (!own || own->state_ != this || !own->record_) {
        if (!own && !j.warned_) {
            j.warned_ = true;
            Log::Error("FixedJoint2D on '{}' needs a Rigidbody2D on its object", j.Name());
        }
        return;
    }
    b2Body* other = ground_;
    if (j.hasConnectedBody_) {
        Rigidbody2D* connected = j.connectedBody_.Get();
        if (!connected || connected->state_ != this || !connected->record_)
            return;  // gone, or not made yet
        other = connected->record_->body;
    }
    b2Body* mine = own->record_->body;
    j.pending_ = false;
    if (other == mine) {
        Log::Error("FixedJoint2D on '{}' is connected to its own body", j.Name());
        return;
    }
    b2WeldJointDef def;
    def.bodyA = mine;
    def.bodyB = other;
    def.localAnchorA = ToB2(j.anchor_);
    def.localAnchorB = ToB2(j.connectedAnchor_);
    def.referenceAngle = other->GetAngle() - mine->GetAngle();
    def.stiffness = 0;  // rigid
    def.damping = 0;
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&j);
    j.joint_ = world_.CreateJoint(&def);
}

void PhysicsState::AddQuery(QueryCollider& q) {
    q.state_ = this;
    if (std::find(queries_.begin(), queries_.end(), &q) == queries_.end())
        queries_.push_back(&q);
}

void PhysicsState::RemoveQuery(QueryCollider& q) {
    auto it = std::find(queries_.begin(), queries_.end(), &q);
    if (it != queries_.end())
        queries_.erase(it);
    q.state_ = nullptr;
}

// --- Box2D callbacks ------------------------------------------------------------------------

bool PhysicsState::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    // Triggers are found by our own pass, for every pair of body types.
    if (fixtureA->IsSensor() || fixtureB->IsSensor())
        return false;
    const Collider2D* a = ColliderOf(fixtureA);
    const Collider2D* b = ColliderOf(fixtureB);
    return a && b && LayersMeet(*a, *b);
}

void PhysicsState::SayGoodbye(b2Joint* joint) {
    auto* j = reinterpret_cast<FixedJoint2D*>(joint->GetUserData().pointer);
    if (j && j->joint_ == joint) {
        j->joint_ = nullptr;
        j->pending_ = true;
        jointsPending_ = true;
    }
}

void PhysicsState::SayGoodbye(b2Fixture* fixture) {
    if (Collider2D* c = ColliderOf(fixture); c && c->fixture_ == fixture)
        c->fixture_ = nullptr;
}

// --- the step -------------------------------------------------------------------------------

void PhysicsState::Sync() {
    // Destruction requested, teardown still to come: the body drops out now. (A collider stays
    // until its teardown, which delivers its exits; contacts are not delivered for it meanwhile.)
    for (BodyRecord* r : rigidRecords_) {
        if (!r->dying && !IsAlive(r->rigidbody)) {
            r->dying = true;
            r->body->SetEnabled(false);
            attachDirty_ = true;
        }
    }
    toUpdate_.clear();
    for (auto& r : records_) {
        if (r->dying)
            continue;
        const std::uint64_t version = r->transform->Version();
        if (version != r->syncedVersion) {
            Teleport(*r, version);
            toUpdate_.insert(toUpdate_.end(), r->attached.begin(), r->attached.end());
        }
    }
    if (attachDirty_) {
        attachDirty_ = false;
        for (Collider2D* c : colliders_) {
            if (!IsAlive(c))
                continue;
            BodyRecord* r = Resolve(*c);
            if (r != c->record_)
                Attach(*c, r);
        }
    }
    toUpdate_.insert(toUpdate_.end(), offHost_.begin(), offHost_.end());
    toUpdate_.insert(toUpdate_.end(), dirtyList_.begin(), dirtyList_.end());
    dirtyList_.clear();
    // By index: an update may add colliders (re-attached ones) to the lists above, never
    // remove one from this.
    for (std::size_t i = 0; i < toUpdate_.size(); ++i)
        UpdateCollider(*toUpdate_[i]);
    toUpdate_.clear();
    for (Collider2D* c : dirtyList_)
        UpdateCollider(*c);
    dirtyList_.clear();
    for (BodyRecord* r : rigidRecords_)
        if (r->freezeDirty)
            RebuildFreeze(*r);
    if (jointsPending_) {
        jointsPending_ = false;
        for (FixedJoint2D* j : joints_) {
            if (j->pending_)
                TryMakeJoint(*j);
            jointsPending_ = jointsPending_ || j->pending_;
        }
    }
    if (newContacts_) {
        newContacts_ = false;
        // Creating a fixture is the one public way to make Box2D search for new contacts at
        // the start of the next step (a type change alone waits until the end of it).
        b2CircleShape probe;
        probe.m_radius = 0.01f;
        b2FixtureDef def;
        def.shape = &probe;
        def.density = 0;
        def.isSensor = true;
        ground_->DestroyFixture(ground_->CreateFixture(&def));
    }
}

void PhysicsState::PreStep(float dt) {
    for (BodyRecord* rp : rigidRecords_) {
        BodyRecord& r = *rp;
        Rigidbody2D* rb = r.rigidbody;
        if (r.dying || !r.body->IsEnabled())
            continue;
        if (r.body->GetType() != b2_kinematicBody) {
            rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
            continue;
        }
        ZeroFrozenVelocity(r);
        if (!rb->hasMovePosition_ && !rb->hasMoveRotation_)
            continue;
        r.moveActive = true;
        r.savedVelocity = r.body->GetLinearVelocity();
        r.savedAngularVelocity = r.body->GetAngularVelocity();
        const b2Vec2 p = r.body->GetPosition();
        const b2Vec2 v =
            rb->hasMovePosition_ ? (1.0f / dt) * (ToB2(rb->movePosition_) - p) : b2Vec2(0, 0);
        const float w =
            rb->hasMoveRotation_ ? (rb->moveRotation_ * kDeg2Rad - r.body->GetAngle()) / dt : 0;
        r.body->SetLinearVelocity(v);
        r.body->SetAngularVelocity(w);
    }
}

void PhysicsState::PostStep() {
    for (BodyRecord* rp : rigidRecords_) {
        BodyRecord& r = *rp;
        if (!r.moveActive)
            continue;
        Rigidbody2D* rb = r.rigidbody;
        // End exactly on the target, not a rounding away from it.
        const b2Vec2 p = rb->hasMovePosition_ ? ToB2(rb->movePosition_) : r.body->GetPosition();
        const float a = rb->hasMoveRotation_ ? rb->moveRotation_ * kDeg2Rad : r.body->GetAngle();
        r.body->SetTransform(p, a);
        r.body->SetLinearVelocity(r.savedVelocity);
        r.body->SetAngularVelocity(r.savedAngularVelocity);
        MarkTeleported(r);  // it moved, though it stands still now
        rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
    }
}

void PhysicsState::WriteBack() {
    writes_.clear();
    for (BodyRecord* rp : rigidRecords_) {
        BodyRecord& r = *rp;
        if (r.dying || !r.body->IsEnabled())
            continue;
        const b2BodyType type = r.body->GetType();
        bool moves = false;
        if (type == b2_dynamicBody)
            moves = r.body->IsAwake();
        else if (type == b2_kinematicBody)
            moves = r.moveActive || r.body->GetLinearVelocity().LengthSquared() > 0 ||
                    r.body->GetAngularVelocity() != 0;
        r.moveActive = false;
        if (moves)
            writes_.push_back(&r);
    }
    // Parents first, so a child body's own pose is the one that stays.
    std::sort(writes_.begin(), writes_.end(), [](const BodyRecord* x, const BodyRecord* y) {
        const int dx = Depth(x->host->GetTransform()), dy = Depth(y->host->GetTransform());
        return dx != dy ? dx < dy : x->host->Id() < y->host->Id();
    });
    for (BodyRecord* r : writes_) {
        Transform& t = r->host->GetTransform();
        const b2Vec2 p = r->body->GetPosition();
        t.SetPosition({p.x, p.y, t.Position().z});
        const float degrees = WrapDegrees(r->body->GetAngle() * kRad2Deg);
        const Vec3 e = t.EulerAngles();
        t.SetRotation(e.x == 0 && e.y == 0 ? Quat::AngleAxis(degrees, Vec3::Forward())
                                           : Quat::Euler(e.x, e.y, degrees));
    }
    // Only after every write: a child's transform moves again when its parent is written.
    for (BodyRecord* r : writes_) {
        const Transform& t = r->host->GetTransform();
        r->syncedVersion = t.Version();
        r->syncedPosition = t.Position();
        r->syncedRotation = t.Rotation();
        // Its colliders moved with it and keep their shape in its frame.
        for (b2Fixture* f = r->body->GetFixtureList(); f; f = f->GetNext())
            if (Collider2D* c = ColliderOf(f))
                c->syncedVersion_ = c->GetTransform().Version();
    }
}

void PhysicsState::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt))
        return;
    Sync();
    PreStep(dt);
    world_.Step(dt, settings_.velocityIterations, settings_.positionIterations);
    PostStep();
    WriteBack();
    FindContacts();
    BuildEvents();
    Dispatch();
}

// --- contacts -------------------------------------------------------------------------------

// Only for the contact pass: it follows a sync, which took every collider being destroyed out,
// with no game code in between.
bool PhysicsState::HasShape(const Collider2D& c) {
    return c.fixture_ && c.record_->body->IsEnabled();
}

bool PhysicsState::LayersMeet(const Collider2D& a, const Collider2D& b) const {
    const int la = a.GetSceneObject().Layer(), lb = b.GetSceneObject().Layer();
    return (layerMasks_[la & 31] >> (lb & 31)) & 1u;
}

void PhysicsState::AddPair(Collider2D& x, Collider2D& y, ContactKind kind, b2Contact* contact) {
    ContactPair p;
    const bool xFirst = x.Id() < y.Id();
    p.a = xFirst ? &x : &y;
    p.b = xFirst ? &y : &x;
    p.idA = p.a->Id();
    p.idB = p.b->Id();
    p.kind = kind;
    p.contact = contact;
    next_.push_back(p);
}

void PhysicsState::QueryTriggers(Collider2D& self) {
    struct Query final : b2QueryCallback {
        PhysicsState* state;
        Collider2D* self;
        const b2Shape* shape;
        const b2Body* body;
        b2Transform xf;
        bool ReportFixture(b2Fixture* fixture) override {
            Collider2D* other = ColliderOf(fixture);
            if (!other || other == self || fixture->GetBody() == body)
                return true;
            // Solid against solid is Box2D's business.
            if (!self->isTrigger_ && !fixture->IsSensor())
                return true;
            // Two moving colliders see each other; the lower id records the pair.
            if (state->Moved(*other) && other->Id() < self->Id())
                return true;
            if (!state->LayersMeet(*self, *other))
                return true;
            if (b2TestOverlap(shape, 0, fixture->GetShape(), 0, xf,
                              fixture->GetBody()->GetTransform()))
                state->AddPair(*self, *other, ContactKind::Trigger, nullptr);
            return true;
        }
    } query;
    query.state = this;
    query.self = &self;
    query.shape = self.fixture_->GetShape();
    query.body = self.record_->body;
    query.xf = query.body->GetTransform();
    b2AABB box;
    query.shape->ComputeAABB(&box, query.xf, 0);
    world_.QueryAABB(&query, box);
}

bool PhysicsState::Moved(const Collider2D& c) const {
    return allMoved_ || c.rebuilt_ || c.record_->movedNow;
}

void PhysicsState::FindContacts() {
    next_.clear();
    // Trigger pairs can only change where something moved or was rebuilt; the rest carry on,
    // so a level of still triggers costs nothing here.
    for (BodyRecord* r : rigidRecords_) {
        const b2Body& body = *r->body;
        bool moving = false;
        if (body.GetType() == b2_dynamicBody)
            moving = body.IsAwake();
        else if (body.GetType() == b2_kinematicBody)
            moving = body.GetLinearVelocity().LengthSquared() > 0 || body.GetAngularVelocity() != 0;
        r->movedNow = body.IsEnabled() && (r->teleported || moving);
    }
    for (BodyRecord* r : teleportedList_)
        r->movedNow = r->body->IsEnabled();

    for (const ContactPair& p : pairs_) {
        if (p.kind == ContactKind::Trigger && HasShape(*p.a) && HasShape(*p.b) && !Moved(*p.a) &&
            !Moved(*p.b))
            next_.push_back(p);
    }
    if (allMoved_) {
        for (Collider2D* c : colliders_)
            if (HasShape(*c))
                QueryTriggers(*c);
    } else {
        auto queryBody = [&](BodyRecord& r) {
            for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext())
                if (Collider2D* c = ColliderOf(f); c && !c->rebuilt_)
                    QueryTriggers(*c);
        };
        for (BodyRecord* r : rigidRecords_)
            if (r->movedNow)
                queryBody(*r);
        for (BodyRecord* r : teleportedList_)
            if (r->movedNow && !r->rigidbody)
                queryBody(*r);
        for (Collider2D* c : rebuiltList_)
            if (HasShape(*c))
                QueryTriggers(*c);
    }
    for (b2Contact* k = world_.GetContactList(); k; k = k->GetNext()) {
        if (!k->IsTouching() || !k->IsEnabled())
            continue;
        Collider2D* a = ColliderOf(k->GetFixtureA());
        Collider2D* b = ColliderOf(k->GetFixtureB());
        if (a && b)
            AddPair(*a, *b, ContactKind::Collision, k);
    }

    for (BodyRecord* r : rigidRecords_)
        r->movedNow = false;
    for (BodyRecord* r : teleportedList_)
        r->teleported = r->movedNow = false;
    teleportedList_.clear();
    for (Collider2D* c : rebuiltList_)
        c->rebuilt_ = false;
    rebuiltList_.clear();
    allMoved_ = false;
}

ContactEvent PhysicsState::MakeEvent(const ContactPair& p, ContactPhase phase) const {
    ContactEvent e;
    e.phase = phase;
    e.kind = p.kind;
    e.a = p.a;
    e.b = p.b;
    e.rigidbodyA = LiveRigidbody(p.a->record_);
    e.rigidbodyB = LiveRigidbody(p.b->record_);
    e.idA = p.idA;
    e.idB = p.idB;
    e.seq = p.seq;
    return e;
}

void PhysicsState::BuildEvents() {
    std::sort(next_.begin(), next_.end(), KeyLess);
    next_.erase(std::unique(next_.begin(), next_.end(), SameKey), next_.end());
    exits_.clear();
    enters_.clear();
    stays_.clear();
    std::size_t i = 0;
    for (ContactPair& n : next_) {
        while (i < pairs_.size() && KeyLess(pairs_[i], n))
            exits_.push_back(MakeEvent(pairs_[i++], ContactPhase::Exit));
        if (i < pairs_.size() && SameKey(pairs_[i], n)) {
            n.seq = pairs_[i].seq;
            n.entered = pairs_[i].entered;
            ++i;
            if (n.kind == ContactKind::Trigger)
                stays_.push_back(MakeEvent(n, ContactPhase::Stay));
            continue;
        }
        n.seq = nextSeq_++;
        n.entered = false;
        ContactEvent e = MakeEvent(n, ContactPhase::Enter);
        if (n.contact) {
            b2WorldManifold wm;
            n.contact->GetWorldManifold(&wm);
            e.pointCount = std::min(n.contact->GetManifold()->pointCount, 2);
            for (int k = 0; k < e.pointCount; ++k)
                e.points[k] = FromB2(wm.points[k]);
            // Box2D's normal runs from its fixture A to B; ours from a to b.
            const bool flipped = ColliderOf(n.contact->GetFixtureA()) != n.a;
            e.normal = flipped ? -FromB2(wm.normal) : FromB2(wm.normal);
        }
        enters_.push_back(e);
    }
    while (i < pairs_.size())
        exits_.push_back(MakeEvent(pairs_[i++], ContactPhase::Exit));
    for (ContactPair& n : next_)
        n.contact = nullptr;
    pairs_.swap(next_);

    auto bySeq = [](const ContactEvent& x, const ContactEvent& y) { return x.seq < y.seq; };
    std::sort(exits_.begin(), exits_.end(), bySeq);
    std::sort(stays_.begin(), stays_.end(), bySeq);
    events_.insert(events_.end(), exits_.begin(), exits_.end());
    events_.insert(events_.end(), enters_.begin(), enters_.end());
    events_.insert(events_.end(), stays_.begin(), stays_.end());
}

ContactPair* PhysicsState::FindPair(const ContactEvent& e) {
    ContactPair key;
    key.idA = e.idA;
    key.idB = e.idB;
    key.kind = e.kind;
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key, KeyLess);
    if (it == pairs_.end() || !SameKey(*it, key) || it->a != e.a || it->b != e.b)
        return nullptr;
    return &*it;
}

void PhysicsState::LeavePairs(Collider2D& c) {
    for (const ContactPair& p : pairs_)
        if ((p.a == &c || p.b == &c) && p.entered)
            events_.push_back(MakeEvent(p, ContactPhase::Exit));
    std::erase_if(pairs_, [&](const ContactPair& p) { return p.a == &c || p.b == &c; });
}

void PhysicsState::Dispatch() {
    if (dispatching_)
        return;  // the running dispatch picks up what was added
    dispatching_ = true;
    struct Reset {
        PhysicsState* s;
        ~Reset() {
            s->events_.clear();
            s->dispatching_ = false;
        }
    } reset{this};
    // By index and by copy: handlers add events (exits of what they disable) as we go.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const ContactEvent e = events_[i];
        Process(e);
    }
}

void PhysicsState::Process(const ContactEvent& e) {
    if (e.phase != ContactPhase::Exit) {
        // Gating is read at delivery: a handler earlier in this pass may have ended the pair.
        ContactPair* p = FindPair(e);
        if (!p || (e.phase == ContactPhase::Stay && !p->entered))
            return;
        // One side already being destroyed: neither hears of the pair, now or at its end.
        if (!IsAlive(e.a) || !IsAlive(e.b))
            return;
        if (e.phase == ContactPhase::Enter)
            p->entered = true;
    }
    DeliverSide(e, true);
    // An enter under way reaches both sides (its exit follows if the first side ended the
    // pair); a stay only while the pair lasts.
    if (e.phase == ContactPhase::Stay && !FindPair(e))
        return;
    if (e.phase != ContactPhase::Exit && (!IsAlive(e.a) || !IsAlive(e.b)))
        return;
    DeliverSide(e, false);
}

void PhysicsState::DeliverSide(const ContactEvent& e, bool selfIsA) {
    Collider2D& self = selfIsA ? *e.a : *e.b;
    Collider2D& other = selfIsA ? *e.b : *e.a;
    Rigidbody2D* selfBody = selfIsA ? e.rigidbodyA : e.rigidbodyB;
    Rigidbody2D* otherBody = selfIsA ? e.rigidbodyB : e.rigidbodyA;
    if (selfBody && !IsAlive(selfBody))
        selfBody = nullptr;
    if (otherBody && !IsAlive(otherBody))
        otherBody = nullptr;

    // A snapshot: handlers may add components or destroy their object.
    receivers_.clear();
    const SceneObject& object = self.GetSceneObject();
    for (Component* c : object.Components())
        receivers_.push_back(c);
    if (selfBody && &selfBody->GetSceneObject() != &object)
        for (Component* c : selfBody->GetSceneObject().Components())
            receivers_.push_back(c);

    Collision2D collision;
    if (e.kind == ContactKind::Collision) {
        collision.collider = &other;
        collision.otherCollider = &self;
        collision.rigidbody = otherBody;
        collision.otherRigidbody = selfBody;
        const Vec2 vOther = otherBody ? otherBody->Velocity() : Vec2{};
        const Vec2 vSelf = selfBody ? selfBody->Velocity() : Vec2{};
        collision.relativeVelocity = vOther - vSelf;
        collision.contactCount = e.pointCount;
        const Vec2 normal = selfIsA ? -e.normal : e.normal;
        for (int k = 0; k < e.pointCount; ++k)
            collision.contacts[k] = {e.points[k], normal};
    }

    for (std::size_t i = 0, n = receivers_.size(); i < n; ++i) {
        Component* c = receivers_[i];
        if (!IsAlive(c) || !c->IsActiveAndEnabled())
            continue;
        if (e.kind == ContactKind::Trigger) {
            switch (e.phase) {
                case ContactPhase::Enter:
                    InvokeHook(*c, "OnTriggerEnter2D", [&] { c->OnTriggerEnter2D(other); });
                    break;
                case ContactPhase::Stay:
                    InvokeHook(*c, "OnTriggerStay2D", [&] { c->OnTriggerStay2D(other); });
                    break;
                case ContactPhase::Exit:
                    InvokeHook(*c, "OnTriggerExit2D", [&] { c->OnTriggerExit2D(other); });
                    break;
            }
        } else if (e.phase == ContactPhase::Enter) {
            InvokeHook(*c, "OnCollisionEnter2D", [&] { c->OnCollisionEnter2D(collision); });
        } else if (e.phase == ContactPhase::Exit) {
            InvokeHook(*c, "OnCollisionExit2D", [&] { c->OnCollisionExit2D(collision); });
        }
    }
}

bool PhysicsState::IsTouching(const BodyRecord& r, const Collider2D& c) const {
    for (const ContactPair& p : pairs_) {
        if ((p.a == &c && p.b->record_ == &r) || (p.b == &c && p.a->record_ == &r))
            return true;
    }
    return false;
}

// --- queries --------------------------------------------------------------------------------

int PhysicsState::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                             std::span<RaycastHit2D> out, std::uint32_t layerMask) {
    if (out.empty())
        return 0;
    Sync();
    const Vec2 d = direction.Normalized();
    if (!Finite(origin) || !Finite(d) || (d.x == 0 && d.y == 0) || !(distance >= 0))
        return 0;
    distance = std::min(distance, Physics2D::kMaxRayDistance);

    struct Hits {
        std::span<RaycastHit2D> out;
        int count = 0;
        std::uint32_t mask;
        b2Vec2 origin;

        Collider2D* Accept(b2Fixture* fixture) const {
            Collider2D* c = ColliderOf(fixture);
            if (!c || !IsAlive(c) || ((mask >> (c->GetSceneObject().Layer() & 31)) & 1u) == 0)
                return nullptr;
            return c;
        }
        void Add(Collider2D& c, Vec2 point, Vec2 normal, float dist, float fraction) {
            RaycastHit2D hit;
            hit.collider = &c;
            hit.rigidbody = LiveRigidbody(c.record_);
            hit.transform = &c.GetTransform();
            hit.point = point;
            hit.normal = normal;
            hit.distance = dist;
            hit.fraction = fraction;
            count =
                InsertBounded(out, count, hit, [](const RaycastHit2D& x, const RaycastHit2D& y) {
                    if (x.distance != y.distance)
                        return x.distance < y.distance;
                    return x.collider->Id() < y.collider->Id();
                });
        }
    } hits{out, 0, layerMask, ToB2(origin)};

    // Shapes that hold the origin: Box2D's ray cast skips them.
    struct Inside final : b2QueryCallback {
        Hits* hits;
        Vec2 normal;
        bool ReportFixture(b2Fixture* fixture) override {
            if (Collider2D* c = hits->Accept(fixture); c && fixture->TestPoint(hits->origin))
                hits->Add(*c, FromB2(hits->origin), normal, 0, 0);
            return true;
        }
    } inside;
    inside.hits = &hits;
    inside.normal = -d;
    b2AABB box;
    box.lowerBound = hits.origin - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = hits.origin + b2Vec2(1e-4f, 1e-4f);
    world_.QueryAABB(&inside, box);

    if (distance > 0) {
        struct Ray final : b2RayCastCallback {
            Hits* hits;
            float distance;
            float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                                float fraction) override {
                Collider2D* c = hits->Accept(fixture);
                if (c && !fixture->TestPoint(hits->origin))
                    hits->Add(*c, FromB2(point), FromB2(normal), fraction * distance, fraction);
                return 1.0f;  // every hit, unclipped
            }
        } ray;
        ray.hits = &hits;
        ray.distance = distance;
        world_.RayCast(&ray, hits.origin, ToB2(origin + d * distance));
    }
    return hits.count;
}

int PhysicsState::OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                                std::span<QueryCollider*> out) const {
    if (out.empty() || !(radius >= 0) || !std::isfinite(radius) || !std::isfinite(center.x) ||
        !std::isfinite(center.y) || !std::isfinite(center.z))
        return 0;
    // Distances are recomputed for the sort rather than kept: the caller's buffer holds only
    // pointers and nothing here may allocate.
    auto less = [&](QueryCollider* x, QueryCollider* y) {
        const float dx = x->DistanceTo(center), dy = y->DistanceTo(center);
        return dx != dy ? dx < dy : x->Id() < y->Id();
    };
    int count = 0;
    for (QueryCollider* q : queries_) {
        if (!IsAlive(q) || ((layerMask >> (q->GetSceneObject().Layer() & 31)) & 1u) == 0)
            continue;
        if (q->DistanceTo(center) <= radius)
            count = InsertBounded(out, count, q, less);
    }
    return count;
}

// --- lookup ---------------------------------------------------------------------------------

PhysicsState* FindState(PhysicsState* registered, const Component& component, const char* what) {
    if (registered)
        return registered;
    if (PhysicsWorld* world = PhysicsWorld::Current())
        return &world->State();
    Log::Error("{} on '{}' needs a PhysicsWorld: add one with Engine::AddSystem", what,
               component.Name());
    return nullptr;
}

}  // namespace eng::detail
