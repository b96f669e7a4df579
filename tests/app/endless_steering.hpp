#pragma once
// Steering for headless endless runs: one screen half held at a time, so that the alternating
// holds lift the board while its tilt keeps the ball over the board's middle. Tests and the
// endless run's benchmark climb towers of open chunks with it.

#include <algorithm>

#include "engine/input/input_types.hpp"
#include "engine/input/screen.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "play/ball.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle::test {

class MiddleSteering {
public:
    explicit MiddleSteering(eng::ScriptedInputSource& touches) : touches_(touches) {}

    /// After frame `frame`: the touches of the next frame. False once the scene has no player.
    bool Steer(int frame) {
        const PlayerController* player = PlayerController::Instance();
        const Ball* ball = Ball::Instance();
        const Platform* board = Platform::Instance();
        if (!player || !ball || !board || !ball->ballTransform || !ball->ballRigidbody ||
            !board->platformBody)
            return false;
        if (!player->CanControl())
            return true;
        constexpr float kBand = 8, kSpeedGain = 0.8f, kTiltGain = 6, kMaxSpeed = 1.5f;
        constexpr float kMaxTilt = 10;
        const float x = ball->ballTransform->Position().x;
        const float vx = ball->ballRigidbody->Velocity().x;
        const float wantSpeed = std::clamp(kSpeedGain * -x, -kMaxSpeed, kMaxSpeed);
        // Left end up (negative tilt) rolls the ball to the right.
        const float wantTilt = std::clamp(-kTiltGain * (wantSpeed - vx), -kMaxTilt, kMaxTilt);
        const float tilt = board->platformBody->Rotation();
        if (held_ == Side::None)
            Hold(tilt > wantTilt ? Side::Left : Side::Right, frame + 1);
        else if (held_ == Side::Left && tilt <= wantTilt - kBand)
            Hold(Side::Right, frame + 1);
        else if (held_ == Side::Right && tilt >= wantTilt + kBand)
            Hold(Side::Left, frame + 1);
        return true;
    }

private:
    enum class Side { None, Left, Right };

    static int Finger(Side side) { return side == Side::Left ? 0 : 1; }

    void Hold(Side side, int frame) {
        if (held_ != Side::None)
            touches_.Add(frame, eng::InputEvent::FingerUp(Finger(held_)));
        const float w = static_cast<float>(eng::Screen::Width());
        const float h = static_cast<float>(eng::Screen::Height());
        touches_.Add(frame,
                     eng::InputEvent::FingerDown(
                         Finger(side), {side == Side::Left ? w * 0.25f : w * 0.75f, h * 0.5f}));
        held_ = side;
    }

    eng::ScriptedInputSource& touches_;
    Side held_ = Side::None;
};

}  // namespace vindle::test
