#pragma once
// A fresh engine per test, stepped in frames of 1/64 s: binary fractions add up exactly, so
// "half a second" is exactly 32 frames.

#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/color_target.hpp"
#include "engine/core/log.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace eng::test {

inline constexpr float kFrame = 1.0f / 64.0f;

/// Frames covering `seconds` of game time at kFrame each.
inline int FramesFor(float seconds) {
    return static_cast<int>(seconds / kFrame + 0.5f);
}

/// A component that only hosts routines.
class Host : public Component {};

/// A colour to tween and animate, as a renderer would offer it.
class Swatch : public Component, public IColorTarget {
public:
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    Color color = Color::White();
};

class AnimTest : public ::testing::Test {
protected:
    void Frames(int count) { engine.RunFrames(count, kFrame); }
    void Seconds(float seconds) { Frames(FramesFor(seconds)); }
    Transform& Make(const char* name = "Thing") { return CreateObject(name).GetTransform(); }

    LogCapture log;
    Engine engine;
};

}  // namespace eng::test
