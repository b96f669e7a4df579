#pragma once
// Periodic motions for interface elements and sprites, each run every frame while enabled from
// the game time since start (t) and the frame time (dt). Disabling one freezes its element
// where it is; enabling it again picks the motion up at the current t (the circle's running
// angle goes on from where it stopped). Positions, rotations and scales are local; angles are
// degrees unless named radians. Each takes its own transform when it wakes unless one is set.
//
//   UILoopCircle    runs round `radius` about its position at wake, `speed` radians a second
//   UILoopPosition  position (x sin(t x_speed), y sin(t y_speed), z sin(t z_speed))
//   UILoopRotation  eases toward the rotation from the same sines of angles
//   UILoopScale     scale startScale + scaleAmount sin(t speed) in x and y, 1 in z
//   UISpinner       turns about its own z by `speed` degrees a second
//   Wiggle          eases toward wiggleAmount sin(t wiggleSpeed) about z

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"

namespace vindle {

/// The share of the way to a rotation target taken in a frame of dt seconds.
inline constexpr float kRotationFollowRate = 30;

/// The base of the periodic motions: the transform they drive.
class UILoop : public eng::Component {
public:
    /// None: this object's own, taken when it wakes.
    eng::Ref<eng::Transform> thisTransform;

    void Awake() override;

protected:
    UILoop() = default;
    /// The driven transform, or nullptr once it is gone.
    eng::Transform* Driven() const { return thisTransform.Get(); }
};

class UILoopCircle final : public UILoop {
public:
    /// Radians a second.
    float speed = 1;
    float radius = 1;
    /// Radians, running.
    float angle = 0;
    /// Its position when it woke.
    eng::Vec3 centre{};

    void Awake() override;

protected:
    void Update() override;
};

/// A sine on each axis: amount and speed.
class UILoopSines : public UILoop {
public:
    float x = 0, x_speed = 0;
    float y = 0, y_speed = 0;
    float z = 0, z_speed = 0;

protected:
    UILoopSines() = default;
    /// (x sin(t x_speed), y sin(t y_speed), z sin(t z_speed)) at the game time now.
    eng::Vec3 Sines() const;
};

class UILoopPosition final : public UILoopSines {
protected:
    void Update() override;
};

class UILoopRotation final : public UILoopSines {
public:
    eng::Quat targetRotation = eng::Quat::Identity();

protected:
    void Update() override;
};

class UILoopScale final : public UILoop {
public:
    float scaleAmount = 0.1f;
    float speed = 1;
    float startScale = 1;
    float currentScale = 0;

protected:
    void Update() override;
};

class UISpinner final : public UILoop {
public:
    /// Degrees a second.
    float speed = 90;

protected:
    void Update() override;
};

/// Rocks about z. The current rotation's quaternion x and y are read as degrees for the target's
/// x and y angles, as the authored wiggles were tuned (both 0 for an element turned only about
/// z, so only the z rocking shows).
class Wiggle final : public UILoop {
public:
    /// Degrees.
    float wiggleAmount = 10;
    float wiggleSpeed = 1;

protected:
    void Update() override;
};

}  // namespace vindle
