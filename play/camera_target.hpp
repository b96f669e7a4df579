#pragma once
// CameraTarget: what the play camera follows. The ball, the booster bar and the items that
// carry the ball each make one and hand it to the camera.

#include <memory>

#include "engine/core/math.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"

namespace vindle {

class CameraTarget {
public:
    bool shouldFollow = false;
    eng::Ref<eng::Transform> followTransform;
    /// Added to the followed transform's y.
    float offset = 0;
    /// Each frame the camera covers followSpeed x frame time of the remaining distance.
    float followSpeed = 0.5f;
    /// The camera may move down to the target.
    bool canFollowIfBelow = true;
    /// Follow overridePosition instead of the transform.
    bool followOverridePosition = false;
    eng::Vec3 overridePosition;

    /// A new target with the same shouldFollow, followSpeed, offset and followTransform; the
    /// rest at their defaults.
    std::shared_ptr<CameraTarget> Clone() const {
        auto copy = std::make_shared<CameraTarget>();
        copy->shouldFollow = shouldFollow;
        copy->followSpeed = followSpeed;
        copy->offset = offset;
        copy->followTransform = followTransform;
        return copy;
    }
};

}  // namespace vindle
