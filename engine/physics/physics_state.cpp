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

template <class T>
void ReserveFor(std::vector<T>& list, std::size_t n) {
    if (list.capacity() < n)
        list.reserve(std::max<std::size_t>(2 * n, 16));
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

// Box2D's overlap test (its distance algorithm, shapes closer than a hair counting as touching),
// settled first where the answer is plain: circles apart or into each other, and a circle apart
// from a box or inside it by more than any rounding of the exact test could account for. Only
// shapes within that margin of touching, and boxes against boxes, run the exact test.
struct Point {
    double x, y;
};
Point ToWorld(const b2Transform& xf, b2Vec2 v) {
    return {double(xf.q.c) * v.x - double(xf.q.s) * v.y + xf.p.x,
            double(xf.q.s) * v.x + double(xf.q.c) * v.y + xf.p.y};
}
double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// -1: apart, 1: overlapping, 0: too close to tell.
int PlainCircles(const b2CircleShape& a, const b2Transform& xa, const b2CircleShape& b,
                 const b2Transform& xb, double margin) {
    const Point ca = ToWorld(xa, a.m_p), cb = ToWorld(xb, b.m_p);
    const double d = Length(cb.x - ca.x, cb.y - ca.y);
    const double r = double(a.m_radius) + b.m_radius;
    return d > r + margin ? -1 : d < r - margin ? 1 : 0;
}

int PlainBoxCircle(const b2PolygonShape& box, const b2Transform& xb, const b2CircleShape& circle,
                   const b2Transform& xc, double margin) {
    // The circle's centre in the box's frame.
    const Point w = ToWorld(xc, circle.m_p);
    const double dx = w.x - xb.p.x, dy = w.y - xb.p.y;
    const Point c{double(xb.q.c) * dx + double(xb.q.s) * dy,
                  -double(xb.q.s) * dx + double(xb.q.c) * dy};
    const double r = double(box.m_radius) + circle.m_radius;
    double separation = -1e300;
    int face = 0;
    for (int i = 0; i < box.m_count; ++i) {
        const b2Vec2 n = box.m_normals[i], v = box.m_vertices[i];
        const double sep = double(n.x) * (c.x - v.x) + double(n.y) * (c.y - v.y);
        if (sep > separation) {
            separation = sep;
            face = i;
        }
    }
    // The distance to the shape is at least the largest separation, and at most the distance
    // to the face that has it (or 0 inside).
    if (separation > r + margin)
        return -1;
    if (separation < -margin)
        return 1;
    const b2Vec2 v1 = box.m_vertices[face];
    const b2Vec2 v2 = box.m_vertices[face + 1 < box.m_count ? face + 1 : 0];
    const double ex = double(v2.x) - v1.x, ey = double(v2.y) - v1.y;
    const double t =
        std::clamp(((c.x - v1.x) * ex + (c.y - v1.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    const double toFace = Length(c.x - (v1.x + t * ex), c.y - (v1.y + t * ey));
    return toFace < r - margin ? 1 : 0;
}

bool ShapesOverlap(const b2Shape* a, const b2Transform& xa, const b2Shape* b,
                   const b2Transform& xb) {
    // Rounding of the exact test grows with the size of the coordinates.
    const double reach =
        std::max({std::fabs(xa.p.x), std::fabs(xa.p.y), std::fabs(xb.p.x), std::fabs(xb.p.y)}) +
        a->m_radius + b->m_radius + 10;
    const double margin = 1e-5 * reach;
    int plain = 0;
    const b2Shape::Type ta = a->GetType(), tb = b->GetType();
    if (ta == b2Shape::e_circle && tb == b2Shape::e_circle)
        plain = PlainCircles(*static_cast<const b2CircleShape*>(a), xa,
                             *static_cast<const b2CircleShape*>(b), xb, margin);
    else if (ta == b2Shape::e_polygon && tb == b2Shape::e_circle)
        plain = PlainBoxCircle(*static_cast<const b2PolygonShape*>(a), xa,
                               *static_cast<const b2CircleShape*>(b), xb, margin);
    else if (ta == b2Shape::e_circle && tb == b2Shape::e_polygon)
        plain = PlainBoxCircle(*static_cast<const b2PolygonShape*>(b), xb,
                               *static_cast<const b2CircleShape*>(a), xa, margin);
    if (plain != 0)
        return plain > 0;
    return b2TestOverlap(a, 0, b, 0, xa, xb);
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
    spareRecords_.reserve(64);
}

void BodyRecord::TransformTouched() {
    if (!state->movedList_.Contains(*this))
        state->movedList_.PushBack(this);
}

PhysicsState::~PhysicsState() {
    // The engine tears objects down before its systems, so this only matters for a world that
    // goes first: leave no component pointing into it. b2World frees the Box2D side.
    for (Collider2D* c : colliders_) {
        if (!c)
            continue;
        c->state_ = nullptr;
        c->record_ = nullptr;
        c->fixture_ = nullptr;
    }
    colliders_.Clear();
    dirtyList_.Clear();
    rebuiltList_.Clear();
    offHost_.Clear();
    for (auto& r : records_) {
        if (Transform* t = r->Watched())
            t->Unwatch(*r);
        if (r->rigidbody) {
            r->rigidbody->state_ = nullptr;
            r->rigidbody->record_ = nullptr;
        }
    }
    for (FixedJoint2D* j : joints_) {
        if (!j)
            continue;
        j->state_ = nullptr;
        j->joint_ = nullptr;
    }
    joints_.Clear();
    for (QueryCollider* q : queries_)
        if (q)
            q->state_ = nullptr;
    queries_.Clear();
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
    BodyRecord& r = NewRecord();
    r.rigidbody = &rb;
    r.host = &rb.GetSceneObject();
    r.transform = &rb.GetTransform();
    Transform& t = rb.GetTransform();
    r.syncedPosition = t.Position();
    r.syncedRotation = t.Rotation();
    r.syncedVersion = t.Version();
    t.Watch(r);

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
    rigidRecords_.PushBack(&r);
    ZeroFrozenVelocity(r);
    ApplyMass(r);
    // Colliders at and below its object may move onto it at the next sync.
    r.added = true;
    addedRecords_.push_back(&r);
    attachDirty_ = true;
    newContacts_ = true;
}

BodyRecord& PhysicsState::NewRecord() {
    std::unique_ptr<BodyRecord> record;
    if (spareRecords_.empty()) {
        record = std::make_unique<BodyRecord>();
    } else {
        record = std::move(spareRecords_.back());
        spareRecords_.pop_back();
    }
    BodyRecord& r = *record;
    r.state = this;
    r.order = nextOrder_++;
    r.index = static_cast<std::uint32_t>(records_.size());
    records_.push_back(std::move(record));
    // A sync's lists hold at most every body: sized as bodies come, never in a step.
    ReserveFor(movedNow_, records_.size());
    movedList_.Reserve(records_.size());
    return r;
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
}

void PhysicsState::DestroyRecord(BodyRecord& r) {
    if (r.freezeJoint) {
        world_.DestroyJoint(r.freezeJoint);
        r.freezeJoint = nullptr;
    }
    // Welds on this body go with it; SayGoodbye tells their components.
    if (r.body)
        world_.DestroyBody(r.body);
    r.body = nullptr;
    if (Transform* t = r.Watched())
        t->Unwatch(r);
    rigidRecords_.Erase(r);
    teleportedList_.Erase(r);
    movedList_.Erase(r);
    if (r.added)
        std::erase(addedRecords_, &r);
    // Last in, first out: the record at the end takes the freed place.
    const std::uint32_t index = r.index;
    if (index < records_.size() && records_[index].get() == &r) {
        std::swap(records_[index], records_.back());
        records_[index]->index = index;
        std::unique_ptr<BodyRecord> kept = std::move(records_.back());
        records_.pop_back();
        if (!kept->rigidbody)
            Recycle(std::move(kept));
    }
}

void PhysicsState::Recycle(std::unique_ptr<BodyRecord> record) {
    // A fresh record in the same memory, its lists keeping their room.
    std::vector<Collider2D*> attached = std::move(record->attached);
    std::vector<Collider2D*> shared = std::move(record->sharedTriggers);
    std::destroy_at(record.get());
    std::construct_at(record.get());
    attached.clear();
    shared.clear();
    record->attached = std::move(attached);
    record->sharedTriggers = std::move(shared);
    spareRecords_.push_back(std::move(record));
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
    b2Vec2 p = r.rigidbody ? r.body->GetPosition() : r.position;
    float angle = r.rigidbody ? r.body->GetAngle() : r.angle;
    // Only what changed is taken, so a moved body keeps its exact unwrapped angle.
    if (!BitwiseEqual(position, r.syncedPosition))
        p = b2Vec2(position.x, position.y);
    if (!BitwiseEqual(rotation, r.syncedRotation)) {
        const float current = angle * kRad2Deg;
        angle = (current + DeltaAngle(current, ZDegrees(rotation))) * kDeg2Rad;
    }
    if (r.body) {
        r.body->SetTransform(p, angle);
        if (r.body->GetType() == b2_dynamicBody)
            r.body->SetAwake(true);
    }
    if (!r.rigidbody) {
        r.position = p;
        r.angle = angle;
        MoveSharedTriggers(r);
    }
    r.syncedPosition = position;
    r.syncedRotation = rotation;
    r.syncedVersion = version;
    r.freezeDirty = true;
    MarkTeleported(r);
}

void PhysicsState::MarkRebuilt(Collider2D& c) {
    if (!c.rebuilt_) {
        c.rebuilt_ = true;
        rebuiltList_.PushBack(&c);
    }
}

void PhysicsState::MarkTeleported(BodyRecord& r) {
    if (!r.teleported) {
        r.teleported = true;
        teleportedList_.PushBack(&r);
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
    c.pairCount_ = 0;
    c.nearListSlot_ = kNoSlot;
    c.nearCount_ = 0;
    colliders_.PushBack(&c);
    // Likewise a contact pass's lists, for every collider (the live ones: a collider switched
    // off and on again leaves a blank, and must not make them grow).
    ReserveFor(holders_, colliders_.Size());
    ReserveFor(direct_, colliders_.Size());
    ReserveFor(joiners_, colliders_.Size());
    MarkDirty(c);
}

void PhysicsState::MarkDirty(Collider2D& c) {
    if (!c.dirty_) {
        c.dirty_ = true;
        dirtyList_.PushBack(&c);
    }
}

void PhysicsState::RemoveCollider(Collider2D& c) {
    if (c.state_ != this)
        return;
    LeavePairs(c);
    ForgetNear(c);
    Detach(c);
    colliders_.Erase(c);
    rebuiltList_.Erase(c);
    c.rebuilt_ = false;
    dirtyList_.Erase(c);
    c.dirty_ = false;
    // (The sync's own lists are empty between syncs, and no game code runs inside one.)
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
    BodyRecord& r = NewRecord();
    r.host = &object;
    r.transform = &object.GetTransform();
    Transform& t = object.GetTransform();
    r.syncedPosition = t.Position();
    r.syncedRotation = t.Rotation();
    r.syncedVersion = t.Version();
    t.Watch(r);
    // Its own body comes with its first shape that needs one (see UpdateCollider).
    r.position = b2Vec2(r.syncedPosition.x, r.syncedPosition.y);
    r.angle = ZDegrees(r.syncedRotation) * kDeg2Rad;
    return r;
}

b2Body& PhysicsState::OwnBody(BodyRecord& r) {
    if (!r.body) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = r.position;
        def.angle = r.angle;
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(&r);
        r.body = world_.CreateBody(&def);
    }
    return *r.body;
}

b2Body& PhysicsState::TakeTriggerBody() {
    if (roomyTriggerBodies_.empty()) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.userData.pointer = triggerBodies_.size();
        triggerBodies_.push_back({world_.CreateBody(&def), 0});
        roomyTriggerBodies_.push_back(static_cast<std::uint32_t>(triggerBodies_.size() - 1));
    }
    const std::uint32_t index = roomyTriggerBodies_.back();
    TriggerBody& shared = triggerBodies_[index];
    if (++shared.fixtures == kTriggersPerBody)
        roomyTriggerBodies_.pop_back();
    return *shared.body;
}

void PhysicsState::GiveBackTriggerBody(b2Body& body) {
    TriggerBody& shared = triggerBodies_[body.GetUserData().pointer];
    if (shared.fixtures-- == kTriggersPerBody)
        roomyTriggerBodies_.push_back(static_cast<std::uint32_t>(body.GetUserData().pointer));
}

namespace {
// The Box2D proxies of a fixture, kept from its users; reading them is what b2Fixture's own
// moves do.
struct FixtureProxies : b2Fixture {
    static b2FixtureProxy* Of(b2Fixture& fixture) { return fixture.*(&FixtureProxies::m_proxies); }
};
}  // namespace

void PhysicsState::MoveSharedTriggers(BodyRecord& r) {
    // As Box2D moves a static body's fixtures when the body is placed, newest first: the same
    // boxes, the same tree.
    const b2Transform xf(r.position, b2Rot(r.angle));
    b2BroadPhase& broadPhase = const_cast<b2BroadPhase&>(world_.GetContactManager().m_broadPhase);
    for (auto it = r.sharedTriggers.rbegin(); it != r.sharedTriggers.rend(); ++it) {
        Collider2D& c = **it;
        auto& circle = *static_cast<b2CircleShape*>(c.fixture_->GetShape());
        circle.m_p = b2Mul(xf, ToB2(c.builtCenter_));
        b2FixtureProxy& proxy = *FixtureProxies::Of(*c.fixture_);
        circle.ComputeAABB(&proxy.aabb, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
        broadPhase.MoveProxy(proxy.proxyId, proxy.aabb, b2Vec2(0, 0));
    }
    // Box2D looks for new contacts at the start of its next step after a body is placed.
    if (!r.body && !r.sharedTriggers.empty())
        ground_->SetTransform(ground_->GetPosition(), ground_->GetAngle());
}

void PhysicsState::Attach(Collider2D& c, BodyRecord* record) {
    Detach(c);
    c.record_ = record;
    ++record->colliders;
    record->attached.push_back(&c);
    if (record->rigidbody)
        AssignNearList(c);
    if (record->host != &c.GetSceneObject())
        offHost_.PushBack(&c);
    MarkDirty(c);
}

void PhysicsState::Detach(Collider2D& c) {
    BodyRecord* r = c.record_;
    if (!r)
        return;
    DropFixture(c);
    ReleaseNearList(c);
    c.record_ = nullptr;
    std::erase(r->attached, &c);
    offHost_.Erase(c);
    MarkDirty(c);
    if (--r->colliders == 0 && !r->rigidbody)
        DestroyRecord(*r);
}

void PhysicsState::DropFixture(Collider2D& c) {
    if (!c.fixture_)
        return;
    b2Body& body = *c.fixture_->GetBody();
    if (c.sharedBody_) {
        std::erase(c.record_->sharedTriggers, &c);
        GiveBackTriggerBody(body);
        c.sharedBody_ = false;
    }
    body.DestroyFixture(c.fixture_);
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
    // Circle triggers of still objects live, placed in the world, on a few shared static
    // bodies: thousands of Box2D bodies would each be visited by every step. Only these are
    // shared: a circle placed in the world has the very coordinates it has on its own body
    // placed there, so every overlap, ray and box reads the same to the last bit, and sensors
    // take no part in the solver.
    const bool shared = !r.rigidbody && c.isTrigger_ && c.shape_ == Collider2D::Shape::Circle;
    if (c.shape_ == Collider2D::Shape::Circle) {
        circle.m_p =
            shared ? b2Mul(b2Transform(r.position, b2Rot(r.angle)), ToB2(center)) : ToB2(center);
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
    c.fixture_ = (shared ? TakeTriggerBody() : OwnBody(r)).CreateFixture(&def);
    if (shared) {
        c.sharedBody_ = true;
        r.sharedTriggers.push_back(&c);
    }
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
    if (!joints_.Contains(j))
        joints_.PushBack(&j);
    j.pending_ = true;
    jointsPending_ = true;
}

void PhysicsState::RemoveJoint(FixedJoint2D& j) {
    if (j.joint_) {
        world_.DestroyJoint(j.joint_);
        j.joint_ = nullptr;
    }
    j.pending_ = false;
    joints_.Erase(j);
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
    if (!queries_.Contains(q))
        queries_.PushBack(&q);
}

void PhysicsState::RemoveQuery(QueryCollider& q) {
    queries_.Erase(q);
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

void PhysicsState::CollectColliders(const Transform& t, std::vector<Collider2D*>& out) const {
    for (Component* component : t.GetSceneObject().Components())
        if (auto* c = dynamic_cast<Collider2D*>(component); c && c->state_ == this)
            out.push_back(c);
    for (int i = 0, n = t.ChildCount(); i < n; ++i)
        CollectColliders(*t.GetChild(i), out);
}

void PhysicsState::ReattachColliders() {
    // A new body takes colliders at and below its object; a dying one gives its colliders up.
    // Nothing else changes which body a collider finds, so only these look again, in the order
    // they were registered.
    reattach_.clear();
    for (BodyRecord* r : addedRecords_) {
        r->added = false;
        if (!r->dying)
            CollectColliders(r->host->GetTransform(), reattach_);
    }
    addedRecords_.clear();
    for (BodyRecord* r : dyingRecords_)
        reattach_.insert(reattach_.end(), r->attached.begin(), r->attached.end());
    dyingRecords_.clear();
    std::sort(reattach_.begin(), reattach_.end(), [](const Collider2D* x, const Collider2D* y) {
        return x->colliderSlot_ < y->colliderSlot_;
    });
    reattach_.erase(std::unique(reattach_.begin(), reattach_.end()), reattach_.end());
    for (Collider2D* c : reattach_) {
        if (!IsAlive(c))
            continue;
        BodyRecord* r = Resolve(*c);
        if (r != c->record_)
            Attach(*c, r);
    }
    reattach_.clear();
}

void PhysicsState::Sync() {
    // Destruction requested, teardown still to come: the body drops out now. (A collider stays
    // until its teardown, which delivers its exits; contacts are not delivered for it meanwhile.)
    for (BodyRecord* r : rigidRecords_) {
        if (r && !r->dying && !IsAlive(r->rigidbody)) {
            r->dying = true;
            r->body->SetEnabled(false);
            dyingRecords_.push_back(r);
            attachDirty_ = true;
        }
    }
    // Only bodies whose transforms were touched, in the order the bodies were made.
    toUpdate_.clear();
    movedNow_.clear();
    for (BodyRecord* r : movedList_)
        if (r)
            movedNow_.push_back(r);
    movedList_.Clear();
    std::sort(movedNow_.begin(), movedNow_.end(),
              [](const BodyRecord* x, const BodyRecord* y) { return x->order < y->order; });
    for (BodyRecord* r : movedNow_) {
        if (r->dying)
            continue;
        const std::uint64_t version = r->transform->Version();
        if (version != r->syncedVersion) {
            Teleport(*r, version);
            toUpdate_.insert(toUpdate_.end(), r->attached.begin(), r->attached.end());
        }
    }
    movedNow_.clear();
    if (attachDirty_) {
        attachDirty_ = false;
        ReattachColliders();
    }
    for (Collider2D* c : offHost_)
        if (c)
            toUpdate_.push_back(c);
    for (Collider2D* c : dirtyList_)
        if (c)
            toUpdate_.push_back(c);
    dirtyList_.Clear();
    // By index: an update may add colliders (re-attached ones) to the lists above, never
    // remove one from this.
    for (std::size_t i = 0; i < toUpdate_.size(); ++i)
        UpdateCollider(*toUpdate_[i]);
    toUpdate_.clear();
    for (std::size_t i = 0; i < dirtyList_.Extent(); ++i)
        if (Collider2D* c = dirtyList_[i])
            UpdateCollider(*c);
    dirtyList_.Clear();
    for (BodyRecord* r : rigidRecords_)
        if (r && r->freezeDirty)
            RebuildFreeze(*r);
    if (jointsPending_) {
        jointsPending_ = false;
        for (FixedJoint2D* j : joints_) {
            if (!j)
                continue;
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
        if (!rp)
            continue;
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
        if (!rp)
            continue;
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
        if (!rp)
            continue;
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
            writes_.push_back({Depth(r.host->GetTransform()), r.host->Id(), &r});
    }
    // Parents first, so a child body's own pose is the one that stays.
    std::sort(writes_.begin(), writes_.end(), [](const Write& x, const Write& y) {
        return x.depth != y.depth ? x.depth < y.depth : x.id < y.id;
    });
    for (const Write& w : writes_) {
        BodyRecord* r = w.record;
        Transform& t = r->host->GetTransform();
        const b2Vec2 p = r->body->GetPosition();
        // Read before the position is set, while the world pose is still cached; setting the
        // position leaves the world rotation as it is. A turn about z alone reads back no x or
        // y angle, so the Euler read is needed only for a body tilted out of the plane.
        const Vec3 at = t.Position();
        const Quat q = t.Rotation();
        const Vec3 e = q.x == 0 && q.y == 0 ? Vec3{} : t.EulerAngles();
        t.SetPosition({p.x, p.y, at.z});
        const float degrees = WrapDegrees(r->body->GetAngle() * kRad2Deg);
        t.SetRotation(e.x == 0 && e.y == 0 ? Quat::AngleAxis(degrees, Vec3::Forward())
                                           : Quat::Euler(e.x, e.y, degrees));
    }
    // Only after every write: a child's transform moves again when its parent is written.
    for (const Write& w : writes_) {
        BodyRecord* r = w.record;
        const Transform& t = r->host->GetTransform();
        r->syncedVersion = t.Version();
        r->syncedPosition = t.Position();
        r->syncedRotation = t.Rotation();
        // Its colliders moved with it and keep their shape in its frame.
        for (b2Fixture* f = r->body->GetFixtureList(); f; f = f->GetNext())
            if (Collider2D* c = ColliderOf(f))
                c->syncedVersion_ = c->GetTransform().Version();
    }
    // Nothing may be destroyed while it is held here.
    writes_.clear();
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
    return c.fixture_ && c.fixture_->GetBody()->IsEnabled();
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
            if (!other || other == self || other->record_ == self->record_)
                return true;
            // Solid against solid is Box2D's business.
            if (!self->isTrigger_ && !fixture->IsSensor())
                return true;
            // Two moving colliders see each other; the lower id records the pair.
            if (state->Moved(*other) && other->Id() < self->Id())
                return true;
            if (!state->LayersMeet(*self, *other))
                return true;
            if (ShapesOverlap(shape, xf, fixture->GetShape(), fixture->GetBody()->GetTransform()))
                state->AddPair(*self, *other, ContactKind::Trigger, nullptr);
            return true;
        }
    } query;
    query.state = this;
    query.self = &self;
    query.shape = self.fixture_->GetShape();
    query.xf = self.fixture_->GetBody()->GetTransform();
    b2AABB box;
    query.shape->ComputeAABB(&box, query.xf, 0);
    world_.QueryAABB(&query, box);
}

bool PhysicsState::Moved(const Collider2D& c) const {
    return allMoved_ || c.rebuilt_ || c.record_->movedNow;
}

void PhysicsState::FindContacts() {
    next_.clear();
    ++contactPass_;
    // Trigger pairs can only change where something moved or was rebuilt; the rest carry on,
    // so a level of still triggers costs nothing here.
    for (BodyRecord* r : rigidRecords_) {
        if (!r)
            continue;
        const b2Body& body = *r->body;
        bool moving = false;
        if (body.GetType() == b2_dynamicBody)
            moving = body.IsAwake();
        else if (body.GetType() == b2_kinematicBody)
            moving = body.GetLinearVelocity().LengthSquared() > 0 || body.GetAngularVelocity() != 0;
        r->movedNow = body.IsEnabled() && (r->teleported || moving);
    }
    for (BodyRecord* r : teleportedList_)
        if (r)
            r->movedNow = !r->body || r->body->IsEnabled();

    for (const ContactPair& p : pairs_) {
        if (p.kind == ContactKind::Trigger && HasShape(*p.a) && HasShape(*p.b) && !Moved(*p.a) &&
            !Moved(*p.b))
            next_.push_back(p);
    }
    if (allMoved_) {
        DropAllNearLists();
        for (Collider2D* c : colliders_)
            if (c && HasShape(*c))
                QueryTriggers(*c);
    } else {
        // Colliders of moving bodies test the lists of what is near them; what was moved
        // otherwise (placed, rebuilt) searches the world, and joins the lists it may meet, as
        // does a body that has just come to rest (its last step moved it).
        holders_.clear();
        direct_.clear();
        joiners_.clear();
        auto each = [](BodyRecord& r, std::vector<Collider2D*>& out) {
            if (r.body)
                for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext())
                    if (Collider2D* c = ColliderOf(f); c && !c->rebuilt_)
                        out.push_back(c);
            for (Collider2D* c : r.sharedTriggers)
                if (!c->rebuilt_)
                    out.push_back(c);
        };
        for (BodyRecord* r : rigidRecords_) {
            if (!r)
                continue;
            if (r->movedNow)
                each(*r, holders_);
            else if (r->movedBefore && r->body->IsEnabled())
                each(*r, joiners_);
        }
        for (BodyRecord* r : teleportedList_)
            if (r && r->movedNow && !r->rigidbody)
                each(*r, direct_);
        for (Collider2D* c : rebuiltList_)
            if (c && HasShape(*c))
                direct_.push_back(c);

        for (Collider2D* c : holders_)
            KeepNearList(*c);
        for (std::size_t i = 0; i < liveNearLists_.size();) {
            NearList& list = nearLists_[liveNearLists_[i]];
            if (list.pass != contactPass_)
                DropNearList(*list.owner);  // takes it out of the live ones
            else
                ++i;
        }
        for (Collider2D* c : direct_)
            JoinNearLists(*c);
        for (Collider2D* c : joiners_)
            JoinNearLists(*c);

        for (Collider2D* c : holders_)
            FindTriggersNear(*c);
        for (Collider2D* c : direct_)
            QueryTriggers(*c);
        holders_.clear();
        direct_.clear();
        joiners_.clear();
    }
    for (b2Contact* k = world_.GetContactList(); k; k = k->GetNext()) {
        if (!k->IsTouching() || !k->IsEnabled())
            continue;
        Collider2D* a = ColliderOf(k->GetFixtureA());
        Collider2D* b = ColliderOf(k->GetFixtureB());
        if (a && b)
            AddPair(*a, *b, ContactKind::Collision, k);
    }

    for (BodyRecord* r : rigidRecords_) {
        if (r) {
            r->movedBefore = r->movedNow;
            r->movedNow = false;
        }
    }
    for (BodyRecord* r : teleportedList_)
        if (r)
            r->teleported = r->movedNow = false;
    teleportedList_.Clear();
    for (Collider2D* c : rebuiltList_)
        if (c)
            c->rebuilt_ = false;
    rebuiltList_.Clear();
    allMoved_ = false;
}

// --- near lists -----------------------------------------------------------------------------

namespace {

// How far a near list reaches past its owner's shape: the owner moves this far before the
// world is searched again.
constexpr float kNearMargin = 0.25f;
// Shapes Box2D calls overlapping may lie this far apart (its distance tolerance is far less).
constexpr float kOverlapSlack = 0.01f;

b2AABB ShapeBox(const b2Fixture& fixture, const b2Transform& xf, float grow) {
    b2AABB box;
    fixture.GetShape()->ComputeAABB(&box, xf, 0);
    box.lowerBound -= b2Vec2(grow, grow);
    box.upperBound += b2Vec2(grow, grow);
    return box;
}

bool Inside(const b2AABB& inner, const b2AABB& outer) {
    return inner.lowerBound.x >= outer.lowerBound.x && inner.lowerBound.y >= outer.lowerBound.y &&
           inner.upperBound.x <= outer.upperBound.x && inner.upperBound.y <= outer.upperBound.y;
}

void AddOnce(std::vector<Collider2D*>& list, Collider2D& c, int& count) {
    if (std::find(list.begin(), list.end(), &c) != list.end())
        return;
    list.push_back(&c);
    ++count;
}

}  // namespace

void PhysicsState::KeepNearList(Collider2D& c) {
    const b2AABB shape = ShapeBox(*c.fixture_, c.fixture_->GetBody()->GetTransform(), 0);
    if (c.nearListSlot_ == kNoSlot)
        AssignNearList(c);
    NearList* list = &nearLists_[c.nearListSlot_];
    if (list->live && Inside(shape, list->box)) {
        list->pass = contactPass_;
        return;
    }
    if (!list->live) {
        list->live = true;
        liveNearLists_.push_back(c.nearListSlot_);
    }
    for (Collider2D* other : list->near)
        --other->nearCount_;
    list->near.clear();
    list->pass = contactPass_;
    list->box = shape;
    list->box.lowerBound -= b2Vec2(kNearMargin, kNearMargin);
    list->box.upperBound += b2Vec2(kNearMargin, kNearMargin);

    // Everything in the box now (Box2D's boxes hold its shapes after a step)...
    struct Gather final : b2QueryCallback {
        NearList* list;
        bool ReportFixture(b2Fixture* fixture) override {
            if (Collider2D* other = ColliderOf(fixture); other && other != list->owner) {
                list->near.push_back(other);
                ++other->nearCount_;
            }
            return true;
        }
    } gather;
    gather.list = list;
    world_.QueryAABB(&gather, list->box);
    // ...and the colliders of moving bodies whose own boxes meet this one: either may move
    // into the other's reach without a search of the world.
    const b2AABB box = list->box;
    for (std::uint32_t slot : liveNearLists_) {
        NearList& other = nearLists_[slot];
        if (other.owner == &c || !b2TestOverlap(other.box, box))
            continue;
        AddOnce(other.near, c, c.nearCount_);
        AddOnce(nearLists_[c.nearListSlot_].near, *other.owner, other.owner->nearCount_);
    }
}

void PhysicsState::JoinNearLists(Collider2D& c) {
    if (liveNearLists_.empty())
        return;
    const b2AABB& box = c.fixture_->GetAABB(0);
    for (std::uint32_t slot : liveNearLists_) {
        NearList& list = nearLists_[slot];
        if (list.owner != &c && b2TestOverlap(list.box, box))
            AddOnce(list.near, c, c.nearCount_);
    }
}

void PhysicsState::AssignNearList(Collider2D& c) {
    // Made when the collider joins a body that may move, so that the step in which it starts
    // to move allocates nothing.
    std::uint32_t slot;
    if (!freeNearLists_.empty()) {
        slot = freeNearLists_.back();
        freeNearLists_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(nearLists_.size());
        nearLists_.emplace_back();
        nearLists_.back().near.reserve(32);
        liveNearLists_.reserve(nearLists_.size());
        freeNearLists_.reserve(nearLists_.size());
    }
    nearLists_[slot].owner = &c;
    c.nearListSlot_ = slot;
}

void PhysicsState::ReleaseNearList(Collider2D& c) {
    if (c.nearListSlot_ == kNoSlot)
        return;
    DropNearList(c);
    nearLists_[c.nearListSlot_].owner = nullptr;
    freeNearLists_.push_back(c.nearListSlot_);
    c.nearListSlot_ = kNoSlot;
}

void PhysicsState::DropNearList(Collider2D& owner) {
    if (owner.nearListSlot_ == kNoSlot)
        return;
    const std::uint32_t slot = owner.nearListSlot_;
    NearList& list = nearLists_[slot];
    if (!list.live)
        return;
    for (Collider2D* other : list.near)
        --other->nearCount_;
    list.near.clear();  // keeps its memory
    list.live = false;
    std::erase(liveNearLists_, slot);
}

void PhysicsState::DropAllNearLists() {
    while (!liveNearLists_.empty())
        DropNearList(*nearLists_[liveNearLists_.back()].owner);
}

void PhysicsState::ForgetNear(Collider2D& c) {
    DropNearList(c);
    if (c.nearCount_ == 0)
        return;
    for (std::uint32_t slot : liveNearLists_)
        std::erase(nearLists_[slot].near, &c);
    c.nearCount_ = 0;
}

void PhysicsState::FindTriggersNear(Collider2D& self) {
    // The same tests as a search of the world (QueryTriggers), over the list.
    const b2Transform& xf = self.fixture_->GetBody()->GetTransform();
    const b2Shape* shape = self.fixture_->GetShape();
    const b2AABB reach = ShapeBox(*self.fixture_, xf, kOverlapSlack);
    for (Collider2D* other : nearLists_[self.nearListSlot_].near) {
        if (!HasShape(*other))
            continue;
        const b2Fixture* fixture = other->fixture_;
        if (other->record_ == self.record_)
            continue;
        if (!self.isTrigger_ && !fixture->IsSensor())
            continue;
        if (Moved(*other) && other->Id() < self.Id())
            continue;
        if (!LayersMeet(self, *other))
            continue;
        if (!b2TestOverlap(reach, fixture->GetAABB(0)))
            continue;
        if (ShapesOverlap(shape, xf, fixture->GetShape(), fixture->GetBody()->GetTransform()))
            AddPair(self, *other, ContactKind::Trigger, nullptr);
    }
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
    for (std::size_t at = 0; at < next_.size(); ++at) {
        ContactPair& n = next_[at];
        while (i < pairs_.size() && KeyLess(pairs_[i], n))
            exits_.push_back(MakeEvent(pairs_[i++], ContactPhase::Exit));
        if (i < pairs_.size() && SameKey(pairs_[i], n)) {
            n.seq = pairs_[i].seq;
            n.entered = pairs_[i].entered;
            ++i;
            if (n.kind == ContactKind::Trigger)
                stays_.push_back(static_cast<std::uint32_t>(at));  // made into events below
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
    // Each collider counts the pairs that name it, so leaving with none costs nothing.
    for (const ContactPair& p : pairs_) {
        --p.a->pairCount_;
        --p.b->pairCount_;
    }
    for (const ContactPair& n : next_) {
        ++n.a->pairCount_;
        ++n.b->pairCount_;
    }
    pairs_.swap(next_);

    std::sort(exits_.begin(), exits_.end(),
              [](const ContactEvent& x, const ContactEvent& y) { return x.seq < y.seq; });
    std::sort(stays_.begin(), stays_.end(),
              [this](std::uint32_t x, std::uint32_t y) { return pairs_[x].seq < pairs_[y].seq; });
    events_.insert(events_.end(), exits_.begin(), exits_.end());
    events_.insert(events_.end(), enters_.begin(), enters_.end());
    for (std::uint32_t k : stays_)
        events_.push_back(MakeEvent(pairs_[k], ContactPhase::Stay));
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
    if (c.pairCount_ == 0)
        return;
    for (const ContactPair& p : pairs_)
        if ((p.a == &c || p.b == &c) && p.entered)
            events_.push_back(MakeEvent(p, ContactPhase::Exit));
    std::erase_if(pairs_, [&](const ContactPair& p) {
        if (p.a != &c && p.b != &c)
            return false;
        --p.a->pairCount_;
        --p.b->pairCount_;
        return true;
    });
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
    // A stay changes nothing but what its receivers do: with none on either side, it is done.
    if (e.phase == ContactPhase::Stay && !MayReceive(e, true, kHookTriggerStay) &&
        !MayReceive(e, false, kHookTriggerStay))
        return;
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

bool PhysicsState::MayReceive(const ContactEvent& e, bool sideA, std::uint8_t hook) {
    const Collider2D& self = sideA ? *e.a : *e.b;
    const Rigidbody2D* body = sideA ? e.rigidbodyA : e.rigidbodyB;
    return (self.GetSceneObject().HookMasks() & hook) ||
           (body && (body->GetSceneObject().HookMasks() & hook));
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

    // A snapshot: handlers may add components or destroy their object. Components whose class
    // leaves this hook as it is would do nothing with it.
    std::uint8_t hook = 0;
    if (e.kind == ContactKind::Trigger)
        hook = e.phase == ContactPhase::Enter  ? kHookTriggerEnter
               : e.phase == ContactPhase::Stay ? kHookTriggerStay
                                               : kHookTriggerExit;
    else if (e.phase != ContactPhase::Stay)
        hook = e.phase == ContactPhase::Enter ? kHookCollisionEnter : kHookCollisionExit;
    if (!MayReceive(e, selfIsA, hook))
        return;
    receivers_.clear();
    const SceneObject& object = self.GetSceneObject();
    for (Component* c : object.Components())
        if (c->HookMask() & hook)
            receivers_.push_back(c);
    if (selfBody && &selfBody->GetSceneObject() != &object)
        for (Component* c : selfBody->GetSceneObject().Components())
            if (c->HookMask() & hook)
                receivers_.push_back(c);
    if (receivers_.empty())
        return;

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

    if (distance == 0) {
        // Only the shapes that hold the origin.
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
        return hits.count;
    }

    // One walk of Box2D's tree along the ray finds both: every box holding the origin meets the
    // ray. A shape that holds the origin is a hit at distance 0 (Box2D's own ray test skips
    // it); the rest are cast against as Box2D's world ray cast does.
    struct Ray {
        Hits* hits;
        const b2BroadPhase* broadPhase;
        Vec2 insideNormal;
        float distance;
        float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
            const auto* proxy =
                static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            b2Fixture* fixture = proxy->fixture;
            Collider2D* c = hits->Accept(fixture);
            if (!c)
                return input.maxFraction;
            if (fixture->TestPoint(hits->origin)) {
                hits->Add(*c, FromB2(hits->origin), insideNormal, 0, 0);
                return input.maxFraction;
            }
            b2RayCastOutput output;
            if (fixture->RayCast(&output, input, proxy->childIndex)) {
                const float fraction = output.fraction;
                const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
                hits->Add(*c, FromB2(point), FromB2(output.normal), fraction * distance, fraction);
            }
            return input.maxFraction;  // every hit, unclipped
        }
    } ray;
    ray.hits = &hits;
    ray.broadPhase = &world_.GetContactManager().m_broadPhase;
    ray.insideNormal = -d;
    ray.distance = distance;
    b2RayCastInput input;
    input.p1 = hits.origin;
    input.p2 = ToB2(origin + d * distance);
    input.maxFraction = 1.0f;
    world_.GetContactManager().m_broadPhase.RayCast(&ray, input);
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
        if (!q || !IsAlive(q) || ((layerMask >> (q->GetSceneObject().Layer() & 31)) & 1u) == 0)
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
