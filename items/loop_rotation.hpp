#pragma once
// LoopRotation: an idle turn of its object about z, back and forth by `angle` degrees over
// `period` seconds (a full turn when `angle` is 0), while enabled.

#include <cmath>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"

namespace vindle {

class LoopRotation final : public eng::Component {
public:
    float angle = 12;
    float period = 2;

protected:
    void OnEnable() override { time_ = 0; }
    void Update() override {
        time_ += eng::Time::DeltaTime();
        const float phase = period > 0 ? time_ / period : 0.0f;
        const float z = angle > 0 ? angle * std::sin(phase * 2 * eng::kPi) : phase * 360.0f;
        GetTransform().SetLocalEulerAngles({0, 0, z});
    }

private:
    float time_ = 0;
};

}  // namespace vindle
