#pragma once
// Steering for headless endless runs: one screen half held at a time, so that the alternating
// holds lift the board while its tilt keeps the ball over the board's middle. Tests and the
// endless run's benchmark climb towers of open chunks with it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/input_types.hpp"
#include "engine/input/screen.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "play/ball.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle::test {

/// Replaces the chunks and the endless tuning of the resource folder `res` with a tower of
/// open chunks: a small trap at one edge below and at the top of each, so that a ball kept over
/// the board's middle climbs for ever.
inline void WriteOpenTower(const std::filesystem::path& res) {
    std::filesystem::remove_all(res / "Chunks");
    std::filesystem::create_directories(res / "Chunks");
    std::string manifest = R"({"ChunkDifficultyTable":{)";
    for (int i = 1; i <= 6; ++i) {
        const std::string name = "Chunk_Open_" + std::to_string(i);
        const std::string side = i % 2 ? "-4.6" : "4.6";
        std::ofstream(res / "Chunks" / (name + ".json"))
            << R"({"Name":")" << name << R"(","IsChunk":true,"LevelObjects":[)"
            << R"({"Name":"TrapHoleSmall","Category":"Holes","TransformData":{"Position":")" << side
            << R"(,-3,0"}},)"
            << R"({"Name":"TrapHoleSmall","Category":"Holes","TransformData":{"Position":")" << side
            << "," << i << R"(,0"}}]})";
        manifest += std::string(i == 1 ? "" : ",") + "\"" + name + "\":\"Beginner\"";
    }
    std::ofstream(res / "Chunks" / "ChunkManifest.json") << manifest << "}}";
    std::ofstream(res / "Data" / "ChunkWeightData.json")
        << R"({"ChunkOffset": 9, "TotalProgressBeforeGeneration": 2, "ChunkGenerationCapacity": 4,
               "DifficultyRanges": [{"MinProgress": 0, "MaxProgress": 100000,
                                     "Weight": {"BeginnerWeight": 1}}]})";
}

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
