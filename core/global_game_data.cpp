#include "core/global_game_data.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/resources.hpp"

namespace vindle {
namespace {

using eng::Json;

// Reads the members of one record by name and remembers the names it knows, so that whatever
// else the file holds can be reported: an unknown member is almost always a typo, and a typo
// silently leaves a value at 0.
// Where a record sits, for warnings: the file and the members leading to it.
struct Where {
    std::string_view file;
    std::string path;

    Where In(std::string_view member) const {
        return {file, path.empty() ? std::string(member) : path + "." + std::string(member)};
    }
    std::string Text() const {
        return path.empty() ? std::string(file) : std::string(file) + ": " + path;
    }
};

class Members {
public:
    Members(const Json& json, Where where) : json_(json), where_(std::move(where)) {
        eng::ExpectObject(json);
    }

    template <class T>
    Members& Value(std::string_view name, T& out) {
        known_.push_back(name);
        eng::ReadMember(json_, name, out);
        return *this;
    }

    Members& Value(std::string_view name, eng::AnimationCurve& out) {
        known_.push_back(name);
        if (const Json* member = eng::FindMember(json_, name)) {
            eng::ReadIn(name, [&] {
                auto curve = eng::AnimationCurve::FromJson(*member);
                if (!curve)
                    throw eng::JsonError("expected a list of curve keys");
                out = *std::move(curve);
            });
        }
        return *this;
    }

    /// A nested record, read by `read(json, where, record)`.
    template <class R, class F>
    Members& Record(std::string_view name, R& out, F read) {
        known_.push_back(name);
        if (const Json* member = eng::FindMember(json_, name)) {
            eng::ReadIn(name, [&] { read(*member, where_.In(name), out); });
        }
        return *this;
    }

    void ReportUnknown() const {
        for (auto it = json_.begin(); it != json_.end(); ++it) {
            if (std::find(known_.begin(), known_.end(), it.key()) == known_.end())
                eng::Log::Warning("{}: unknown member \"{}\" is ignored", where_.Text(), it.key());
        }
    }

private:
    const Json& json_;
    Where where_;
    std::vector<std::string_view> known_;
};

void Read(const Json& j, const Where& where, JetPackData& d) {
    Members m(j, where);
    m.Value("DefaultDuration", d.defaultDuration)
        .Value("DefaultSpeed", d.defaultSpeed)
        .Value("RotationDuration", d.rotationDuration)
        .Value("HorizontalDrag", d.horizontalDrag)
        .Value("HorizontalVelocity", d.horizontalVelocity)
        .Value("AccelerationDuration", d.accelerationDuration)
        .Value("MinDistanceFromEdge", d.minDistanceFromEdge)
        .Value("SlowdownRatio", d.slowdownRatio)
        .ReportUnknown();
}

void Read(const Json& j, const Where& where, LaserData& d) {
    Members m(j, where);
    m.Value("ActiveTime", d.activeTime)
        .Value("WarningTime", d.warningTime)
        .Value("DisabledTime", d.disabledTime)
        .ReportUnknown();
}

void Read(const Json& j, const Where& where, FanData& d) {
    Members m(j, where);
    m.Value("FanSpeed", d.fanSpeed)
        .Value("FanBounceDistance", d.fanBounceDistance)
        .Value("FanBounceDuration", d.fanBounceDuration)
        .ReportUnknown();
}

void Read(const Json& j, const Where& where, CutterAnimationData& d) {
    Members m(j, where);
    m.Value("BallMoveDuration", d.ballMoveDuration)
        .Value("BallMoveDistance", d.ballMoveDistance)
        .Value("PlatformRotationDuration", d.platformRotationDuration)
        .ReportUnknown();
}

void Read(const Json& j, const Where& where, CutterData& d) {
    auto animation = [](const Json& json, const Where& w, CutterAnimationData& a) {
        Read(json, w, a);
    };
    Members m(j, where);
    m.Value("ScaleDownFactor", d.scaleDownFactor)
        .Record("EnterAnimationData", d.enterAnimationData, animation)
        .Record("ExitAnimationData", d.exitAnimationData, animation)
        .ReportUnknown();
}

void Read(const Json& j, const Where& where, SlingshotData& d) {
    Members m(j, where);
    m.Value("PlatformOffset", d.platformOffset)
        .Value("MinLaunchForce", d.minLaunchForce)
        .Value("MaxLaunchForce", d.maxLaunchForce)
        .Value("BallMoveDuration", d.ballMoveDuration)
        .Value("PlatformMoveDuration", d.platformMoveDuration)
        .Value("PlatformRotationDuration", d.platformRotationDuration)
        .Value("CameraMoveDuration", d.cameraMoveDuration)
        .Value("CameraOffset", d.cameraOffset)
        .Value("TrajectoryPoints", d.trajectoryPoints)
        .Value("TrajectorySpacing", d.trajectorySpacing)
        .Value("TrajectoryWidthReductionCurve", d.trajectoryWidthReductionCurve)
        .Value("TrajectoryAlphaCurve", d.trajectoryAlphaCurve)
        .ReportUnknown();
}

void Read(const Json& j, const Where& where, BallData& d) {
    Members m(j, where);
    m.Value("Mass", d.mass)
        .Value("GravityScale", d.gravityScale)
        .Value("LinearDrag", d.linearDrag)
        .Value("AngularDrag", d.angularDrag)
        .ReportUnknown();
}

void Read(const Json& j, const Where& where, CannonData& d) {
    Members m(j, where);
    m.Value("InitialRotation", d.initialRotation)
        .Value("FinalZRotation", d.finalZRotation)
        .Value("RotationStep", d.rotationStep)
        .Value("RotationDuration", d.rotationDuration)
        .Value("WaitDuration", d.waitDuration)
        .Value("EasingType", d.easingType)
        .Value("EasingOverShootAmplitude", d.easingOverShootAmplitude)
        .Value("EasingPeriod", d.easingPeriod)
        .Value("LaunchSpeed", d.launchSpeed)
        .Value("LaunchAcceleration", d.launchAcceleration)
        .Value("PlatformOffset", d.platformOffset)
        .Value("BallMoveDuration", d.ballMoveDuration)
        .Value("PlatformMoveDuration", d.platformMoveDuration)
        .Value("PlatformRotationDuration", d.platformRotationDuration)
        .ReportUnknown();
}

void Read(const Json& j, const Where& where, MissileData& d) {
    Members m(j, where);
    m.Value("MissileSpeed", d.missileSpeed)
        .Value("MissileAcceleration", d.missileAcceleration)
        .Value("WarnDuration", d.warnDuration)
        .Value("WarningFadeInDuration", d.warningFadeInDuration)
        .Value("WarningFadeOutDuration", d.warningFadeOutDuration)
        .ReportUnknown();
}

void Read(const Json& j, const Where& where, GlobalGameData& d) {
    auto record = [](const Json& json, const Where& w, auto& r) { Read(json, w, r); };
    Members m(j, where);
    m.Value("MaxPlatformAngle", d.maxPlatformAngle)
        .Value("MaxPositionCameraOffset", d.maxPositionCameraOffset)
        .Record("JetPackData", d.jetPackData, record)
        .Record("LaserData", d.laserData, record)
        .Record("FanData", d.fanData, record)
        .Record("CutterData", d.cutterData, record)
        .Record("SlingshotData", d.slingshotData, record)
        .Record("CannonData", d.cannonData, record)
        .Value("BallCameraOffSet", d.ballCameraOffSet)
        .Value("DefaultCollectibleRadius", d.defaultCollectibleRadius)
        .Value("MagnetCollectibleRadius", d.magnetCollectibleRadius)
        .Record("BallData", d.ballData, record)
        .Record("MissileData", d.missileData, record)
        .ReportUnknown();
}

}  // namespace

GlobalGameData ReadGlobalGameData(std::string_view jsonText, std::string_view fileName) {
    try {
        Json json = Json::parse(jsonText);
        GlobalGameData data;
        Read(json, Where{fileName, {}}, data);
        return data;
    } catch (...) {
        eng::RethrowInDocument(fileName);
    }
}

GlobalGameData LoadGlobalGameData() {
    std::string fileName = std::string(kGlobalGameDataResource) + ".json";
    auto text = eng::Resources::LoadText(kGlobalGameDataResource);
    if (!text)
        throw eng::JsonError({}, "the tuning data is missing", fileName);
    return ReadGlobalGameData(*text, fileName);
}

}  // namespace vindle
