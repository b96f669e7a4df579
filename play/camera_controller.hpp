#pragma once
// CameraController: the play camera. Levels are tall, so after every frame's updates the camera
// climbs with what it follows (the ball, or whatever has taken the ball), never past the level's
// top in the arcade mode. It previews each arcade level (out of the target hole, then down to the
// start, faster after a tap), closes in on the hole after a win, shakes and pulses on impacts and
// goes back to its start between levels.
//
// Whoever moves the camera by hand takes manual control first (following stops) and gives it
// back after; the death and win paths leave it taken until the next reset or level start.
//
// The rig: cameraTransform (this object) -> shakeTransform (the shakes move its local position)
// -> the camera, whose animation plays the pulse; the kill trigger and LowestTransform hang off
// cameraTransform, so they move with the view but not with the shake.

#include <functional>
#include <memory>

#include "core/level_data.hpp"
#include "core/singleton.hpp"
#include "engine/anim/animation.hpp"
#include "engine/core/math.hpp"
#include "engine/render/camera.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "play/camera_target.hpp"
#include "play/tap_sides.hpp"

namespace vindle {

class Level;

/// The orthographic size at which the current screen shows `worldWidth` units across.
float OrthographicSizeForWidth(float worldWidth);

class CameraController final : public Singleton<CameraController> {
public:
    /// The preview's size at the hole, and the success zoom's end size.
    static constexpr float kHoleSize = 0.2f;
    /// Preview scroll speeds in units per second, before and after a tap.
    static constexpr float kPreviewScrollSpeed = 20;
    static constexpr float kSkippedScrollSpeed = 110;
    /// A multi-screen preview zooms out to this far below the hole before it scrolls.
    static constexpr float kPreviewDrop = 6;
    static constexpr float kPreviewZoomSeconds = 1;
    /// The camera's resting depth.
    static constexpr float kDepth = -15;

    eng::Ref<eng::Camera> mainCam;
    eng::Ref<eng::Transform> cameraTransform;
    eng::Ref<eng::Transform> shakeTransform;
    /// Plays the pulse as its default clip.
    eng::Ref<eng::Animation> cameraAnim;
    /// The least width play shows, in world units: a very tall screen widens the view.
    static constexpr float kMinPlayWidth = 12;

    /// The authored orthographic size of play.
    float cameraSize = 13.5f;
    /// The size play uses on this screen: cameraSize, or more when that would show less than
    /// kMinPlayWidth across.
    float PlaySize() const;
    /// The highest y the view's top edge may reach in the arcade mode.
    float maxPosition = 0;
    /// Follows at all (multi-screen levels and the endless run).
    bool shouldMove = false;
    std::shared_ptr<CameraTarget> currentTarget;
    /// This frame's follow target.
    eng::Vec3 targetPosition{0, 0, kDepth};
    float previewScrollSpeed = kPreviewScrollSpeed;
    /// The continuous sine shake; only authored, decaying by decreaseRate per second.
    float shakeIntensity = 0;
    float shakeSpeed = 0;
    float decreaseRate = 0;
    eng::Vec3 shakeTarget;
    /// Read by the booster bar.
    float scrollOffset = 0;
    /// A point at the bottom of the view; the endless run reads it.
    eng::Ref<eng::Transform> LowestTransform;
    /// A Fall hazard below the view; the booster bar switches it.
    eng::Ref<eng::SceneObject> killTrigger;

    bool IsManuallyControlled() const { return isManuallyControlled_; }
    void GetManualControl() { isManuallyControlled_ = true; }
    void ReturnControl() { isManuallyControlled_ = false; }

    /// The shake tween on shakeTransform: vibrato 10, randomness 90, fading out.
    void ShakeCamera(float intensity, float duration);
    /// Replays the pulse from its start.
    void PulseCamera();
    void EnableKillTrigger();
    void DisableKillTrigger();
    /// Lowers `position` so the view's top edge stays at or below maxPosition.
    void CorrectPositionForCamera(eng::Vec3& position) const;
    /// The y a reset puts the camera at: 0, or above the checkpoint when there is one;
    /// corrected for the top.
    float GetCamerasLowestPosition() const;
    /// Scrolls back down to the reset height over 0.4 s (never up), then gives control back
    /// and calls `onComplete`, also when there was nothing to scroll.
    void ResetScrollingCamera(std::function<void()> onComplete);
    /// The play size, at x 0 and y 0 (z kept).
    void ResetCameraSize();
    /// Manual control, at x 0 and y 0, the play size: the menus have the screen.
    void ResetCameraForMenus();

    /// The level preview: out of the hole to the play size, then (multi-screen) a scroll down to
    /// the start that a tap speeds up. The camera is at the hole at size 0.2 when it starts.
    eng::Routine ZoomOutHoleSequence(eng::Vec3 targetHolePosition, LevelType levelType);
    /// Into the hole down to size 0.2 over `duration`.
    eng::Routine ZoomInHoleSequence(eng::Vec3 targetHolePosition, float duration);
    /// Back to PlaySize() at twice the frame time per frame; start it on the camera.
    eng::Routine ResetCameraSizeSequence();
    /// A tap during the preview scroll.
    void SkipPreviewScroll(TapSides tapSide);

    void PostLevelLoadedHandler(Level* level);

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    float Size() const;
    void SetSize(float size);
    eng::Vec3 Position() const;
    void SetPosition(eng::Vec3 position);
    void Follow();
    void UpdateShake();
    eng::Routine ScrollBack(std::function<void()> onComplete);
    void LeaveTapDown();

    bool isManuallyControlled_ = false;
    bool listeningForSkip_ = false;
};

}  // namespace vindle
