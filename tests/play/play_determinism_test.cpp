/*
 * Plays one scripted touch sequence through two scenes built one after the other and compares the
 * sampled positions bit for bit. Each run resets the hub statics at its start and end, so the
 * second begins from the same shared state as the first.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "tests/play/play_scene_fixture.hpp"

namespace vindle::test {
namespace {

/// The raw bits of every board and ball coordinate, after each 100 steps.
std::vector<std::uint32_t> PlayScript() {
    ResetHubStatics();
    PlayScene scene;
    scene.StartPlay(1.5f);
    std::vector<std::uint32_t> bits;
    // Each call adds three words and each sample calls it four times, so 2000 steps give 20
    // samples of 12, or 240 values.
    auto record = [&](eng::Vec3 p) {
        bits.push_back(std::bit_cast<std::uint32_t>(p.x));
        bits.push_back(std::bit_cast<std::uint32_t>(p.y));
        bits.push_back(std::bit_cast<std::uint32_t>(p.z));
    };
    // A fixed script of holds and taps on both halves, with two fingers at times.
    const int first = scene.NextFrame();
    eng::ScriptedInputSource& script = scene.script();
    for (int i = 0; i < 40; ++i) {
        const int at = first + i * 50;
        // Every third pass presses the left half. The second finger mirrors x, so 900 becomes 180
        // and lands on the other half.
        const float x = (i * 7) % 3 == 0 ? kLeftX : kRightX;
        script.Add(at, eng::InputEvent::FingerDown(0, {x, 400}));
        if (i % 5 == 2)
            script.Add(at + 10, eng::InputEvent::FingerDown(1, {1080 - x, 600}));
        if (i % 5 == 2)
            script.Add(at + 20, eng::InputEvent::FingerUp(1));
        script.Add(at + 15 + (i * 13) % 30, eng::InputEvent::FingerMove(0, {x + 10, 410}));
        // The lift comes 20 to 44 frames after the press, before the next press at 50.
        script.Add(at + 20 + (i * 11) % 25, eng::InputEvent::FingerUp(0));
    }
    for (int step = 0; step < 2000; ++step) {
        scene.Frames(1);
        if (step % 100 == 99) {
            record(scene.platform().platformTransform->Position());
            record(scene.platform().leftBody->GetTransform().Position());
            record(scene.platform().rightBody->GetTransform().Position());
            record(scene.ball().ballTransform->Position());
        }
    }
    ResetHubStatics();
    return bits;
}

TEST(PlayDeterminism, SameTouchesGiveBitIdenticalBoardAndBallAfter2000Steps) {
    const std::vector<std::uint32_t> first = PlayScript();
    const std::vector<std::uint32_t> second = PlayScript();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "coordinate " << i;
    // The script really moved things: the board climbed.
    EXPECT_NE(first[1], first[first.size() - 11]);
}

}  // namespace
}  // namespace vindle::test
