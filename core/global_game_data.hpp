#pragma once
// The authored tuning data: the board's tilt limit, camera offsets, the ball's physics and one
// record per kind of item. Read once from "Data/GlobalGameData" and never changed at play;
// callers get it as const and copy the records they keep.
//
// Units: distances in world units (the stage is about 11 wide), durations in seconds, angles
// in degrees, speeds in units per second.

#include <string_view>

#include "engine/anim/animation_curve.hpp"
#include "engine/anim/ease.hpp"
#include "engine/core/json_members.hpp"

namespace vindle {

/// The member form of a curve: its list of keys.
struct CurveForm {
    static eng::Json Write(const eng::AnimationCurve& curve);
    static void Read(const eng::Json& json, eng::AnimationCurve& out);
};

struct JetPackData {
    float defaultDuration = 0;     ///< how long a jet pack carries the ball (copied by the editor)
    float defaultSpeed = 0;        ///< upward speed
    float rotationDuration = 0;    ///< time to turn the ball to its heading
    float horizontalDrag = 1;      ///< the upward speed is divided by this while steering
    float horizontalVelocity = 0;  ///< largest sideways speed
    float accelerationDuration = 0;  ///< time to reach it
    float minDistanceFromEdge = 0;   ///< distance from a side edge where it turns back
    float slowdownRatio = 0;         ///< share of the duration after which it slows down

    static constexpr auto kMembers =
        eng::Members(eng::Member("DefaultDuration", &JetPackData::defaultDuration),
                     eng::Member("DefaultSpeed", &JetPackData::defaultSpeed),
                     eng::Member("RotationDuration", &JetPackData::rotationDuration),
                     eng::Member("HorizontalDrag", &JetPackData::horizontalDrag),
                     eng::Member("HorizontalVelocity", &JetPackData::horizontalVelocity),
                     eng::Member("AccelerationDuration", &JetPackData::accelerationDuration),
                     eng::Member("MinDistanceFromEdge", &JetPackData::minDistanceFromEdge),
                     eng::Member("SlowdownRatio", &JetPackData::slowdownRatio));
};

struct LaserData {
    float activeTime = 0;    ///< beam on
    float warningTime = 0;   ///< warning before it comes on
    float disabledTime = 0;  ///< beam off

    static constexpr auto kMembers =
        eng::Members(eng::Member("ActiveTime", &LaserData::activeTime),
                     eng::Member("WarningTime", &LaserData::warningTime),
                     eng::Member("DisabledTime", &LaserData::disabledTime));
};

struct FanData {
    float fanSpeed = 0;
    float fanBounceDistance = 0;  ///< horizontal offset of the fan's bounce
    float fanBounceDuration = 0;

    static constexpr auto kMembers =
        eng::Members(eng::Member("FanSpeed", &FanData::fanSpeed),
                     eng::Member("FanBounceDistance", &FanData::fanBounceDistance),
                     eng::Member("FanBounceDuration", &FanData::fanBounceDuration));
};

struct CutterAnimationData {
    float ballMoveDuration = 0;
    float ballMoveDistance = 0;
    float platformRotationDuration = 0;

    static constexpr auto kMembers = eng::Members(
        eng::Member("BallMoveDuration", &CutterAnimationData::ballMoveDuration),
        eng::Member("BallMoveDistance", &CutterAnimationData::ballMoveDistance),
        eng::Member("PlatformRotationDuration", &CutterAnimationData::platformRotationDuration));
};

struct CutterData {
    float scaleDownFactor = 1;  ///< the board's width is divided by this inside the zone
    CutterAnimationData enterAnimationData;
    CutterAnimationData exitAnimationData;

    static constexpr auto kMembers =
        eng::Members(eng::Member("ScaleDownFactor", &CutterData::scaleDownFactor),
                     eng::Member("EnterAnimationData", &CutterData::enterAnimationData),
                     eng::Member("ExitAnimationData", &CutterData::exitAnimationData));
};

struct SlingshotData {
    float platformOffset = 0;  ///< how far the board moves away while the slingshot aims
    float minLaunchForce = 0;
    float maxLaunchForce = 0;
    float ballMoveDuration = 0;
    float platformMoveDuration = 0;
    float platformRotationDuration = 0;
    float cameraMoveDuration = 0;
    float cameraOffset = 0;
    int trajectoryPoints = 0;  ///< dots of the aiming line
    float trajectorySpacing = 0;
    /// Over the aiming line's length (0 to 1): the dots' width and their opacity.
    eng::AnimationCurve trajectoryWidthReductionCurve;
    eng::AnimationCurve trajectoryAlphaCurve;

    static constexpr auto kMembers = eng::Members(
        eng::Member("PlatformOffset", &SlingshotData::platformOffset),
        eng::Member("MinLaunchForce", &SlingshotData::minLaunchForce),
        eng::Member("MaxLaunchForce", &SlingshotData::maxLaunchForce),
        eng::Member("BallMoveDuration", &SlingshotData::ballMoveDuration),
        eng::Member("PlatformMoveDuration", &SlingshotData::platformMoveDuration),
        eng::Member("PlatformRotationDuration", &SlingshotData::platformRotationDuration),
        eng::Member("CameraMoveDuration", &SlingshotData::cameraMoveDuration),
        eng::Member("CameraOffset", &SlingshotData::cameraOffset),
        eng::Member("TrajectoryPoints", &SlingshotData::trajectoryPoints),
        eng::Member("TrajectorySpacing", &SlingshotData::trajectorySpacing),
        eng::Member<CurveForm>("TrajectoryWidthReductionCurve",
                               &SlingshotData::trajectoryWidthReductionCurve),
        eng::Member<CurveForm>("TrajectoryAlphaCurve", &SlingshotData::trajectoryAlphaCurve));
};

/// The ball's rigid body values. A gravity scale of 1 keeps the slingshot's aiming line on the
/// flight (the line divides gravity by the scale, the physics multiplies).
struct BallData {
    float mass = 1;
    float gravityScale = 1;
    float linearDrag = 0;
    float angularDrag = 0;

    static constexpr auto kMembers = eng::Members(
        eng::Member("Mass", &BallData::mass), eng::Member("GravityScale", &BallData::gravityScale),
        eng::Member("LinearDrag", &BallData::linearDrag),
        eng::Member("AngularDrag", &BallData::angularDrag));
};

struct CannonData {
    float initialRotation = 0;  ///< z angle where the sweep starts
    float finalZRotation = 0;
    float rotationStep = 0;  ///< degrees per step of the sweep
    float rotationDuration = 0;
    float waitDuration = 0;  ///< pause between steps
    eng::Ease easingType = eng::Ease::Unset;
    float easingOverShootAmplitude = 0;
    float easingPeriod = 0;
    float launchSpeed = 0;
    float launchAcceleration = 0;
    float platformOffset = 0;
    float ballMoveDuration = 0;
    float platformMoveDuration = 0;
    float platformRotationDuration = 0;

    static constexpr auto kMembers = eng::Members(
        eng::Member("InitialRotation", &CannonData::initialRotation),
        eng::Member("FinalZRotation", &CannonData::finalZRotation),
        eng::Member("RotationStep", &CannonData::rotationStep),
        eng::Member("RotationDuration", &CannonData::rotationDuration),
        eng::Member("WaitDuration", &CannonData::waitDuration),
        eng::Member("EasingType", &CannonData::easingType),
        eng::Member("EasingOverShootAmplitude", &CannonData::easingOverShootAmplitude),
        eng::Member("EasingPeriod", &CannonData::easingPeriod),
        eng::Member("LaunchSpeed", &CannonData::launchSpeed),
        eng::Member("LaunchAcceleration", &CannonData::launchAcceleration),
        eng::Member("PlatformOffset", &CannonData::platformOffset),
        eng::Member("BallMoveDuration", &CannonData::ballMoveDuration),
        eng::Member("PlatformMoveDuration", &CannonData::platformMoveDuration),
        eng::Member("PlatformRotationDuration", &CannonData::platformRotationDuration));
};

struct MissileData {
    float missileSpeed = 0;
    float missileAcceleration = 0;
    float warnDuration = 0;
    float warningFadeInDuration = 0;
    float warningFadeOutDuration = 0;

    static constexpr auto kMembers =
        eng::Members(eng::Member("MissileSpeed", &MissileData::missileSpeed),
                     eng::Member("MissileAcceleration", &MissileData::missileAcceleration),
                     eng::Member("WarnDuration", &MissileData::warnDuration),
                     eng::Member("WarningFadeInDuration", &MissileData::warningFadeInDuration),
                     eng::Member("WarningFadeOutDuration", &MissileData::warningFadeOutDuration));
};

struct GlobalGameData {
    float maxPlatformAngle = 0;         ///< the board tilts at most this far either way
    float maxPositionCameraOffset = 0;  ///< added to a level's top height for the camera's top
    JetPackData jetPackData;
    LaserData laserData;
    FanData fanData;
    CutterData cutterData;
    SlingshotData slingshotData;
    CannonData cannonData;
    float ballCameraOffSet = 0;  ///< the camera's height above the ball
    float defaultCollectibleRadius = 0;
    float magnetCollectibleRadius = 0;  ///< while the magnet booster is on
    BallData ballData;
    MissileData missileData;

    static constexpr auto kMembers = eng::Members(
        eng::Member("MaxPlatformAngle", &GlobalGameData::maxPlatformAngle),
        eng::Member("MaxPositionCameraOffset", &GlobalGameData::maxPositionCameraOffset),
        eng::Member("JetPackData", &GlobalGameData::jetPackData),
        eng::Member("LaserData", &GlobalGameData::laserData),
        eng::Member("FanData", &GlobalGameData::fanData),
        eng::Member("CutterData", &GlobalGameData::cutterData),
        eng::Member("SlingshotData", &GlobalGameData::slingshotData),
        eng::Member("CannonData", &GlobalGameData::cannonData),
        eng::Member("BallCameraOffSet", &GlobalGameData::ballCameraOffSet),
        eng::Member("DefaultCollectibleRadius", &GlobalGameData::defaultCollectibleRadius),
        eng::Member("MagnetCollectibleRadius", &GlobalGameData::magnetCollectibleRadius),
        eng::Member("BallData", &GlobalGameData::ballData),
        eng::Member("MissileData", &GlobalGameData::missileData));
};

/// Resource name of the authored asset.
inline constexpr std::string_view kGlobalGameDataResource = "Data/GlobalGameData";

/// Reads tuning data from JSON: members by name in any order, a missing member keeps its
/// default, an unknown one is reported as a warning (it is most likely a typo). Throws
/// eng::JsonError, naming `fileName` and the member, for text that is not such a record.
GlobalGameData ReadGlobalGameData(std::string_view jsonText, std::string_view fileName);

/// The authored asset. Throws eng::JsonError naming the file when it is missing or malformed.
GlobalGameData LoadGlobalGameData();

}  // namespace vindle
