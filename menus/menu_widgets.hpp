#pragma once
// Interface pieces several screens place: a panel that springs in from the left, a modal
// pop-up that locks the hub while it is open, the menus' ball character, and the click
// feedback of plain buttons.

#include <vector>

#include "engine/anim/animation_curve.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "feedback/haptic_manager.hpp"

namespace vindle {

/// The hub's canvas takes touches, or not (a pop-up or a page slide is in the way).
void SetHubInteraction(bool on);

/// A random tap clip on the game source and a haptic: the feedback of every menu button.
void PlayTapFeedback(HapticIntensity intensity);
/// One clip on the game source, when there is one, and a medium haptic: a switch's sound.
void PlayClipFeedback(const eng::AudioClipRef& clip);

class MenuContainer final : public eng::Component {
public:
    static constexpr float kClosedX = -1000;
    static constexpr float kOpenX = -53;

    eng::Ref<eng::RectTransform> containerTransform;

    /// From closed, activated, springing open (0.55 s, elastic out).
    eng::Routine OpenContainer();
    /// Snaps closed (0.2 s, elastic in); the panel stays active.
    eng::Routine CloseContainer();
    /// Closed at once.
    void ResetContainer();
};

class MenuPopUp final : public eng::Component {
public:
    static constexpr float kHiddenY = -2000;
    static constexpr float kFadeSeconds = 0.1f;
    static constexpr float kShowSeconds = 0.3f;
    static constexpr float kHideSeconds = 0.2f;

    eng::Ref<eng::CanvasGroup> canvasGroup;
    eng::Ref<eng::GraphicRaycaster> graphicRaycaster;
    /// The sliding panel.
    eng::Ref<eng::RectTransform> parentTransform;
    /// The panel's anchored y when shown.
    float targetPosition = 0;
    eng::AnimationCurve animCurve = eng::AnimationCurve::EaseInOut(0, 0, 1, 1);

    /// Locks the hub, fades the backdrop in, slides the panel up, then takes touches.
    eng::Routine ShowMenu();
    /// Slides the panel away; with disableCanvas the backdrop fades too and the hub is
    /// unlocked, else the owner finishes with DisableCanvas.
    eng::Routine HideMenu(bool disableCanvas);
    eng::Routine DisableCanvas();
    void DisableCanvasImmediate();

private:
    eng::Routine FadeOutAndUnlock();
};

class MenuBall final : public eng::Component {
public:
    static constexpr float kBlinkSeconds = 0.2f;

    eng::Ref<eng::Transform> ballTransform;
    eng::Ref<eng::Image> ballImage;
    eng::Ref<eng::SceneObject> eye;
    eng::Ref<eng::SceneObject> blink;
    eng::Ref<eng::RectTransform> eyeParent;
    eng::Ref<eng::Transform> pupilPivot;
    std::vector<float> eyePositions{8.6f, -8.6f, 3, -3};
    bool isEyeStatic = false;
    bool cycleColours = false;
    std::vector<eng::Color> ballColours;
    float maxTime = 1;

    float blinkTimer = 0;
    float rotationTimer = 0;
    float timer = 0;
    int currentIndex = 0;
    eng::Quat targetRotation = eng::Quat::Identity();
    eng::Vec2 targetEyePosition{};

    /// Stops a running blink and starts a new one.
    void StartBlink();
    bool IsBlinking() const { return blinkCoroutine_.IsRunning(); }

    void OnEnable() override;
    void Update() override;

private:
    void PickGaze();
    eng::Routine Blink();
    eng::RoutineHandle blinkCoroutine_;
};

class MenuButton final : public eng::Component {
public:
    /// A light haptic, then the clip once on the game source.
    void OnButtonClick(const eng::AudioClipRef& audioClip);
};

}  // namespace vindle
