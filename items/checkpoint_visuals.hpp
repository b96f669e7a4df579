#pragma once
// CheckpointVisuals: a checkpoint's lamps, label and flag. The lamps cycle through the colour
// scheme's checkpoint colours; when the ball reaches the checkpoint its flag flies from the ball
// to the pole, and on landing the lamps and the label flash for ten steps before cycling again.
// The label reads "CHECKPOINT" in a level and the distance climbed in the endless run.
//
// Lamp colour indices wrap with the colours there are now, so a scheme with fewer colours than
// the last one never reads past its list.

#include <array>
#include <vector>

#include "engine/anim/animation.hpp"
#include "engine/core/math.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "items/bezier_movement.hpp"

namespace vindle {

class Ball;

class CheckpointVisuals final : public eng::Component {
public:
    /// Flash steps after the flag lands.
    static constexpr int kFlashSteps = 10;
    static constexpr float kLabelRestX = -0.8f;
    static constexpr float kLabelShownX = 0.1f;
    static constexpr float kLabelSeconds = 0.5f;
    /// Degrees per second the flag spins while it flies.
    static constexpr float kFlagSpin = 720;

    eng::Ref<eng::TextRenderer> text;
    eng::Ref<eng::TextRenderer> distanceText;
    eng::Ref<eng::Transform> textTransform;
    eng::Color defaultTextColor = eng::Color::White();
    std::vector<eng::Ref<eng::SpriteRenderer>> renderers;
    std::vector<int> colorIndex;
    std::vector<eng::Color> colors;
    float timer = 0;
    float waitTime = 0.35f;
    bool isFlashing = false;
    float flashTime = 0.12f;
    int flashCount = 0;
    eng::Ref<eng::Transform> flag;
    eng::Ref<eng::Transform> targetPos;
    eng::Ref<BezierMovement> bezierMovement;
    eng::Ref<eng::Animation> flagAnim;

    /// The flag flies from the ball to the pole; the flash follows its landing.
    void StartFlashSequence(const Ball& ball);
    /// Stops the flag's flight. Joined to OnLevelQuit while enabled.
    void StopMovement();

    /// (height above the ball's start) x the distance multiplier, rounded half to even.
    int CheckpointDistance() const;
    bool IsFlagFlying() const { return spinning_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    void TakeSchemeColours();
    void QuitWhileEnabled();
    void FlagLanded();
    void Step();
    eng::TextRenderer* ShownLabel() const;
    void RefreshDistance();
    /// The colour at `index` of the current colours, wrapped; white without colours.
    eng::Color ColourAt(int& index) const;

    bool spinning_ = false;
    eng::Subscription landed_;
    eng::Subscription levelQuit_;
    std::array<char, 48> distanceBuffer_{};
    int shownDistance_ = -1;
};

}  // namespace vindle
