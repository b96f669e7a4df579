/*
 * Stores each pose relative to its parent and derives world matrices and rotations when they are
 * read. A change stamps the transform from a global counter; a read takes the largest stamp up the
 * parent chain and, if it differs from the cached one, rebuilds the world values, refreshing the
 * parent first. World setters work back through the parent to local values and then stamp. Watches
 * are not lazy: a change calls them at once, guided by per-subtree counts. Re-parenting and
 * sibling order are handed to the engine state.
 */
#include "engine/scene/transform.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <spdlog/fmt/fmt.h>

#include "engine/scene/engine_state.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"

namespace eng {

namespace {

// One counter for every transform: Version() is the largest stamp along the parent chain, so
// a change anywhere above shows below without visiting the subtree.
std::uint64_t g_lastVersion = 0;
std::uint64_t g_hierarchyVersion = 0;

struct Mat3 {
    float m[3][3];
};

Mat3 FromRows(const float (&m)[3][3]) {
    Mat3 r;
    std::copy(&m[0][0], &m[0][0] + 9, &r.m[0][0]);
    return r;
}

// Expects a unit quaternion. The result acts on column vectors: for 90 degrees about z (z = w =
// sqrt(0.5)), m[0][0] is 0 and m[1][0] is 1, so x turns to y.
Mat3 RotationMatrix(Quat q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
             {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
             {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

Mat3 Mul(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

Vec3 Mul(const Mat3& a, Vec3 v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

Mat3 Transposed(const Mat3& a) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

// Gives a times diag(s), so a point is scaled first and then goes through a.
Mat3 ScaleColumns(Mat3 a, Vec3 s) {
    for (int i = 0; i < 3; ++i) {
        a.m[i][0] *= s.x;
        a.m[i][1] *= s.y;
        a.m[i][2] *= s.z;
    }
    return a;
}

// Scale along the rotation's own axes: the diagonal of R^T M.
Vec3 ScaleAlong(const Mat3& linear, Quat rotation) {
    // The transpose undoes the rotation; whatever skew remains off the diagonal is dropped.
    const Mat3 local = Mul(Transposed(RotationMatrix(rotation)), linear);
    return {local.m[0][0], local.m[1][1], local.m[2][2]};
}

float InverseOrZero(float v) {
    return std::fabs(v) > 1e-12f ? 1.0f / v : 0.0f;
}

// The inverse of a world matrix. A matrix squashed flat (an axis scaled to 0, as the board is
// before it pops in) has none; then the squashed axes map to 0 rather than to infinity.
Mat3 Inverse(const Mat3& a, Quat rotation) {
    const auto& m = a.m;
    const double c00 = double(m[1][1]) * m[2][2] - double(m[1][2]) * m[2][1];
    const double c01 = double(m[1][2]) * m[2][0] - double(m[1][0]) * m[2][2];
    const double c02 = double(m[1][0]) * m[2][1] - double(m[1][1]) * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (std::fabs(det) > 1e-24) {
        const double inv = 1.0 / det;
        Mat3 r;
        r.m[0][0] = float(c00 * inv);
        r.m[0][1] = float((double(m[0][2]) * m[2][1] - double(m[0][1]) * m[2][2]) * inv);
        r.m[0][2] = float((double(m[0][1]) * m[1][2] - double(m[0][2]) * m[1][1]) * inv);
        r.m[1][0] = float(c01 * inv);
        r.m[1][1] = float((double(m[0][0]) * m[2][2] - double(m[0][2]) * m[2][0]) * inv);
        r.m[1][2] = float((double(m[0][2]) * m[1][0] - double(m[0][0]) * m[1][2]) * inv);
        r.m[2][0] = float(c02 * inv);
        r.m[2][1] = float((double(m[0][1]) * m[2][0] - double(m[0][0]) * m[2][1]) * inv);
        r.m[2][2] = float((double(m[0][0]) * m[1][1] - double(m[0][1]) * m[1][0]) * inv);
        return r;
    }
    // For scale (2, 0, 4) the determinant is 0; the factors become (0.5, 0, 0.25) and multiply the
    // rows of the transposed rotation.
    const Vec3 s = ScaleAlong(a, rotation);
    const Vec3 inv{InverseOrZero(s.x), InverseOrZero(s.y), InverseOrZero(s.z)};
    // (R S)^+ = S^+ R^T
    Mat3 rt = Transposed(RotationMatrix(rotation));
    for (int j = 0; j < 3; ++j) {
        rt.m[0][j] *= inv.x;
        rt.m[1][j] *= inv.y;
        rt.m[2][j] *= inv.z;
    }
    return rt;
}

}  // namespace

// Must follow a change to the local pose: the fresh stamp outdates the cached world values of this
// transform and its descendants, which would otherwise keep serving the old pose.
void Transform::Touch() {
    localVersion_ = ++g_lastVersion;
    if (watchedBelow_ != 0)
        NotifyWatches();
}

void Transform::NotifyWatches() {
    int own = 0;
    // The next link is read after the callback, so a callback must not unwatch: that clears next_
    // and ends the walk early.
    for (TransformWatch* w = watches_; w; w = w->next_, ++own)
        w->TransformTouched();
    // The count covers the whole subtree: with 3 watches, 1 of them here, 2 lie below and the walk
    // goes on.
    if (watchedBelow_ == own)
        return;
    for (Transform* child : Children())
        if (child->watchedBelow_ != 0)
            child->NotifyWatches();
}

void Transform::DropLeftChildren() const {
    childLeft_ = false;
    // One pass that keeps the order of the remaining children, on which sibling indices rest.
    std::erase_if(children_, [this](const Transform* c) { return c->parent_ != this || c->gone_; });
}

void Transform::AddWatched(int count) {
    for (Transform* t = this; t; t = t->parent_)
        t->watchedBelow_ += count;
}

void Transform::Watch(TransformWatch& watch) {
    // Linking a watch a second time would break the list and count it twice.
    if (watch.transform_ == this)
        return;
    if (watch.transform_)
        watch.transform_->Unwatch(watch);
    watch.transform_ = this;
    watch.next_ = watches_;
    watches_ = &watch;
    AddWatched(1);
}

void Transform::Unwatch(TransformWatch& watch) {
    if (watch.transform_ != this)
        return;
    for (TransformWatch** at = &watches_; *at; at = &(*at)->next_) {
        if (*at == &watch) {
            *at = watch.next_;
            break;
        }
    }
    watch.transform_ = nullptr;
    watch.next_ = nullptr;
    // Takes back what Watch added here and on the ancestors; an unbalanced count would misguide
    // NotifyWatches.
    AddWatched(-1);
}

Transform::~Transform() {
    // Watchers unwatch before teardown frees a transform; one that did not is left pointing at
    // nothing rather than at freed memory.
    for (TransformWatch* w = watches_; w;) {
        TransformWatch* next = w->next_;
        w->transform_ = nullptr;
        w->next_ = nullptr;
        w = next;
    }
}

std::uint64_t Transform::HierarchyVersion() {
    return g_hierarchyVersion;
}

void Transform::TouchHierarchy() {
    ++g_hierarchyVersion;
}

std::uint64_t Transform::Version() const {
    // With own stamp 5 and parent stamp 9 this gives 9; a later change to either draws a larger
    // stamp, so the result changes.
    std::uint64_t v = localVersion_;
    for (const Transform* p = parent_; p; p = p->parent_)
        v = std::max(v, p->localVersion_);
    return v;
}

const Transform::Affine& Transform::World() const {
    const std::uint64_t v = Version();
    // cachedVersion_ starts at 0 while the constructor has already drawn a stamp of at least 1, so
    // the first read computes.
    if (v == cachedVersion_)
        return world_;
    const Mat3 local = ScaleColumns(RotationMatrix(localRotation_), localScale_);
    if (parent_) {
        // This call also refreshes the parent's worldRotation_, which is read below.
        const Affine& p = parent_->World();
        const Mat3 pm = FromRows(p.m);
        const Mat3 w = Mul(pm, local);
        std::copy(&w.m[0][0], &w.m[0][0] + 9, &world_.m[0][0]);
        world_.t = Mul(pm, localPosition_) + p.t;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        std::copy(&local.m[0][0], &local.m[0][0] + 9, &world_.m[0][0]);
        world_.t = localPosition_;
        worldRotation_ = localRotation_;
    }
    cachedVersion_ = v;
    return world_;
}

void Transform::SetLocalPosition(Vec3 position) {
    localPosition_ = position;
    Touch();
}

void Transform::SetLocalRotation(Quat rotation) {
    localRotation_ = rotation.Normalized();
    Touch();
}

void Transform::SetLocalScale(Vec3 scale) {
    localScale_ = scale;
    Touch();
}

void Transform::SetLocalEulerAngles(Vec3 degrees) {
    SetLocalRotation(Quat::Euler(degrees));
}

Vec3 Transform::Position() const {
    // A root's world position is its local one: no matrix needed.
    return parent_ ? World().t : localPosition_;
}

void Transform::SetPosition(Vec3 position) {
    // Under an unrotated parent at (10, 0, 0) with scale 2, world (14, 0, 0) becomes local (2, 0,
    // 0). Along an axis the parent squashes to zero the local value becomes 0.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
    Touch();
}

Quat Transform::Rotation() const {
    if (!parent_)
        return localRotation_;
    // Called for its side effect: it brings worldRotation_ up to date.
    World();
    return worldRotation_;
}

void Transform::SetRotation(Quat rotation) {
    rotation = rotation.Normalized();
    // World is parent times local, so local is the parent's inverse times world.
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * rotation).Normalized() : rotation;
    Touch();
}

void Transform::SetEulerAngles(Vec3 degrees) {
    SetRotation(Quat::Euler(degrees));
}

Vec3 Transform::LossyScale() const {
    const Affine& w = World();
    return ScaleAlong(FromRows(w.m), worldRotation_);
}

Vec3 Transform::TransformPoint(Vec3 point) const {
    const Affine& w = World();
    return Mul(FromRows(w.m), point) + w.t;
}

Vec3 Transform::InverseTransformPoint(Vec3 point) const {
    const Affine& w = World();
    return Mul(Inverse(FromRows(w.m), worldRotation_), point - w.t);
}

void Transform::Rotate(Vec3 eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    localRotation_ = (localRotation_ * Quat::Euler(eulerDegrees)).Normalized();
    Touch();
}

// parent_ must already be the new parent, as the local values are solved against its world pose.
void Transform::ApplyWorldPose(const Affine& world, Quat worldRotation) {
    const Mat3 wm = FromRows(world.m);
    if (!parent_) {
        localPosition_ = world.t;
        localRotation_ = worldRotation;
        localScale_ = ScaleAlong(wm, worldRotation);
    } else {
        const Affine& p = parent_->World();
        const Mat3 inverse = Inverse(FromRows(p.m), parent_->worldRotation_);
        localPosition_ = Mul(inverse, world.t - p.t);
        localRotation_ = (parent_->worldRotation_.Inverse() * worldRotation).Normalized();
        // The product is the new local matrix. localRotation_ must be set first, because the scale
        // is measured along its axes; skew cannot be kept.
        localScale_ = ScaleAlong(Mul(inverse, wm), localRotation_);
    }
    Touch();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    detail::State().SetParent(*this, parent, worldPositionStays);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount())
        throw std::out_of_range(fmt::format("GetChild({}) on '{}', which has {} children", index,
                                            GetSceneObject().Name(), ChildCount()));
    return Children()[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view name) const {
    const Transform* current = this;
    for (;;) {
        const std::size_t slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        Transform* next = nullptr;
        // The first match is final: if two children are named "a" and only the second holds "b",
        // "a/b" finds nothing.
        for (Transform* child : current->Children()) {
            if (child->GetSceneObject().Name() == part) {
                next = child;
                break;
            }
        }
        if (!next || slash == std::string_view::npos)
            return next;
        current = next;
        name.remove_prefix(slash + 1);
    }
}

int Transform::GetSiblingIndex() const {
    return detail::State().SiblingIndex(*this);
}

void Transform::SetSiblingIndex(int index) {
    detail::State().SetSiblingIndex(*this, index);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor)
            return true;
    return false;
}

}  // namespace eng
