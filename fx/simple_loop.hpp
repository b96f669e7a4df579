#pragma once
// SimpleLoop: a looper of several modes, each switched on by its own flag, run every frame while
// enabled in the order rotate, ping-pong, circular motion, sine rotation, movement, scale; a later
// mode that sets the position overrides an earlier one. Sines run on the game time since start.
// Random draws come from the cosmetic generator: the movement's when it wakes, the scale's and
// the rotation's each time it is enabled.

#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace vindle {

class SimpleLoop final : public eng::Component {
public:
    // Turns about its own axes by (xRot, yRot, zRot) x rotateSpeed degrees a second.
    bool rotate = false;
    float xRot = 0, yRot = 0, zRot = 1;
    float rotateSpeed = 0;

    // Position (0, startYpos - p, 0), p a triangle wave between 0 and dist.
    bool pingPong = false;
    float startYpos = 0;
    float dist = 1;
    float pingPongSpeed = 1;

    // Runs round `radius` about `centre`, its position when it woke.
    bool circularMotion = false;
    float radius = 1;
    /// Radians, running.
    float angle = 0;
    /// Radians a second.
    float motionSpeed = 1;
    eng::Vec3 centre{};

    // Eases toward the rotation from sines of angles: slowly with lerpRotation.
    bool sineRotation = false;
    float curRot_X = 0, rot_X_Speed = 0;
    float curRot_Y = 0, rot_Y_Speed = 0;
    float curRot_Z = 0, rot_Z_Speed = 0;
    bool lerpRotation = false;

    // Position (0, y_value sin(t y_speed), start_z_pos + z_value sin(t z_speed)).
    bool movement = false;
    float y_value = 0, y_speed = 0;
    float z_value = 0, z_speed = 0;
    float start_z_pos = 0;
    /// y_value drawn from [minValue, maxValue] when it wakes.
    bool randomValue = false;
    float minValue = 0, maxValue = 0;
    /// y_speed drawn from [minSpeed, maxSpeed] when it wakes.
    bool randomMovementSpeed = false;
    float minSpeed = 0, maxSpeed = 0;

    // Scale startScale + scaleAmount sin(t scaleSpeed) in x and y, 1 in z; startScale is its
    // scale's x when it woke.
    bool scale = false;
    float scaleAmount = 0.1f;
    float scaleSpeed = 1;
    float startScale = 1;
    float currentScale = 0;
    /// scaleAmount and scaleSpeed drawn each time it is enabled.
    bool randomScale = false;
    float minScale = 0, maxScale = 0;
    float minScaleSpeed = 0, maxScaleSpeed = 0;

    /// Each time it is enabled curRot_Z becomes one of `rotations` and rot_Z_Speed a draw.
    bool randomRotation = false;
    std::vector<float> rotations;
    float minRotSpeed = 0, maxRotSpeed = 0;

    void Awake() override;
    void OnEnable() override;

protected:
    void Update() override;
};

}  // namespace vindle
