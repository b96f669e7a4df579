#pragma once
// BezierMovement: carries an object along a quadratic Bezier curve to a target, through a
// control point drawn at random beside and above it (a coin to the counter, a key to its lock,
// a checkpoint's flag to its pole). The object swells towards maxScale as it nears the control
// point and may spin about its own y axis. With followTarget the end point is the coin counter
// again every frame, so a coin chases a counter that moves.
//
// The interface twin (RectBezierMovementSequence) moves rectTransform's anchored position (its
// local x and y) through a control point set beforehand, shrinking it towards minScale, and
// switches this object off at the end.
//
// A flight ends when its time has run, without snapping to the target, and raises
// OnMoveFinished; StopMovement ends a world flight silently. A duration of 0 or less ends at the
// first step without moving anything. Flights run on scaled time.

#include <vector>

#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"

namespace vindle {

class BezierMovement final : public eng::Component {
public:
    bool shouldSpin = false;
    /// Degrees per second.
    float spinAngle = 0;
    /// Scale of a world flight at the control point; of an interface flight at the target.
    eng::Vec3 maxScale{1, 1, 1};
    eng::Vec3 minScale{1, 1, 1};
    /// Seconds.
    float duration = 0.6f;
    std::vector<float> controlPointOffset_x{-5, 5, -4, 4, -3, 3};
    std::vector<float> controlPointOffset_y{0, 0.5f, 1};
    eng::Vec3 controlPoint;
    float currentDistance = 0;
    float distanceNorm = 0;
    eng::Ref<eng::Transform> movingTransform;
    eng::Ref<eng::Transform> rectTransform;
    eng::Vec3 startScale{1, 1, 1};
    eng::Vec3 targetPosition;
    bool followTarget = false;
    eng::Event<> OnMoveFinished;
    /// The running world flight; empty when none runs.
    eng::RoutineHandle bezierMovement;

    /// Starts a world flight of `owner` to `target` (replacing a running one); `follow` re-aims
    /// it at the coin counter every frame. An override of maxScale is kept for later flights.
    void Activate(eng::Transform& owner, eng::Vec3 target, bool follow,
                  const eng::Vec3* maxScaleOverride = nullptr);
    /// The interface flight; set targetPosition and controlPoint first. Run it inside a
    /// routine of the caller's or start it on this component.
    eng::Routine RectBezierMovementSequence();
    /// Ends a running world flight without OnMoveFinished.
    void StopMovement();
    bool IsMoving() const { return bezierMovement.IsRunning(); }

    /// Where a flight aimed at the counter ends; the coin counter's world point (x and y) by
    /// default. Tests and scenes without a counter may replace it.
    static eng::Vec3 CounterPosition();

private:
    eng::Routine WorldFlight();
};

}  // namespace vindle
