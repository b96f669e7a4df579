#pragma once
// Transform: position, rotation and scale of a SceneObject, local to its parent.
//
// World values are derived on demand and cached; a read allocates nothing. Euler angles are in
// degrees, applied z, then x, then y, and read back in [0, 360). Version() changes whenever
// this transform's or an ancestor's pose (or the parent itself) changes: systems that mirror
// transforms (physics bodies) keep the last version they saw and compare for inequality.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace eng {

class Transform;

/// A watch on a transform's world pose: told, from inside the change, whenever the pose may
/// have changed (its own, an ancestor's, or a new parent). Systems that mirror transforms
/// (physics bodies) watch only what they mirror and visit only what moved. The callback must
/// not change any transform. Unwatch before either the watch or the transform goes.
class TransformWatch {
public:
    virtual void TransformTouched() = 0;
    Transform* Watched() const { return transform_; }

protected:
    TransformWatch() = default;
    virtual ~TransformWatch() = default;
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;

private:
    friend class Transform;
    Transform* transform_ = nullptr;
    TransformWatch* next_ = nullptr;
};

class Transform final : public Component {
public:
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 position);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat rotation);
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 scale);
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees);

    Vec3 Position() const;
    void SetPosition(Vec3 position);
    Quat Rotation() const;
    void SetRotation(Quat rotation);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees);
    /// World scale read off the world matrix; approximate under a rotated, non-uniformly
    /// scaled parent, where the true world shape is skewed.
    Vec3 LossyScale() const;

    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }

    /// Local point to world point (position, rotation and scale).
    Vec3 TransformPoint(Vec3 point) const;
    /// World point to local point. Axes scaled to zero map to local 0 instead of infinity.
    Vec3 InverseTransformPoint(Vec3 point) const;
    /// Local direction to world direction (rotation only).
    Vec3 TransformDirection(Vec3 direction) const { return Rotation() * direction; }

    /// Rotates about this transform's own axes (z, then x, then y).
    void Rotate(Vec3 eulerDegrees);

    Transform* Parent() const { return parent_; }
    /// Moves this object under `parent` (nullptr: a root of its current scene) as its last
    /// child. With worldPositionStays the world pose is kept, else the local one. Refused
    /// (logged) when it would make a cycle or the parent is already torn down.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(Children().size()); }
    /// Throws std::out_of_range outside [0, ChildCount()).
    Transform* GetChild(int index) const;
    /// First direct child with this name; "a/b" walks down one name per step.
    Transform* Find(std::string_view name) const;
    /// Index among its parent's children, or among its scene's roots.
    int GetSiblingIndex() const;
    /// Clamped to the valid range.
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& ancestor) const;

    std::uint64_t Version() const;
    /// Changes whenever a transform anywhere is re-parented or moved among its siblings, so code
    /// that keeps a flattened copy of a hierarchy (the interface layer) knows to make it again.
    static std::uint64_t HierarchyVersion();

    /// Starts telling `watch` of this transform's changes (it watches one transform at a time).
    void Watch(TransformWatch& watch);
    void Unwatch(TransformWatch& watch);

    ~Transform() override;

private:
    friend struct detail::EngineState;
    Transform() { Touch(); }
    static void TouchHierarchy();

    struct Affine {
        float m[3][3];  // row-major linear part
        Vec3 t;
    };

    void Touch();
    void NotifyWatches();
    /// Adds to the watched count of this transform and its ancestors.
    void AddWatched(int count);
    const Affine& World() const;
    /// The children in order. A child that leaves (destroyed, or moved under another parent)
    /// keeps its entry until the list is next read, when every such entry goes in one pass:
    /// removing many children of one parent one by one stays linear.
    std::vector<Transform*>& Children() const {
        if (childLeft_)
            DropLeftChildren();
        return children_;
    }
    void DropLeftChildren() const;
    /// Notes that a child left; true when none had since the list was last read.
    bool NoteChildLeft() const {
        const bool first = !childLeft_;
        childLeft_ = true;
        return first;
    }
    /// After a re-parent: local values that give back this world pose.
    void ApplyWorldPose(const Affine& world, Quat worldRotation);

    // The hierarchy first: switching a subtree on or off walks it, and it then shares a cache
    // line with what the component itself keeps.
    mutable bool childLeft_ = false;
    bool gone_ = false;  // torn down: its entry in the parent's list is to be dropped
    Transform* parent_ = nullptr;
    mutable std::vector<Transform*> children_;

    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};

    // Watches on this transform, and how many watches this subtree holds: a change walks down
    // only the branches that hold some.
    TransformWatch* watches_ = nullptr;
    int watchedBelow_ = 0;

    std::uint64_t localVersion_ = 0;
    mutable std::uint64_t cachedVersion_ = 0;
    mutable Affine world_{};
    mutable Quat worldRotation_{};
};

}  // namespace eng
