#pragma once
// EngineSystem: a subsystem driven by the frame loop (physics, tweens, input, audio, render).
// Each virtual is one phase of Engine::Frame; systems run in the order they were added.
// An exception escaping a phase is logged and the frame goes on.

#include <string_view>

namespace eng {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;

    /// Phase 2: read input for this frame.
    virtual void PollInput() {}
    /// Phase 4, once per fixed step, after the components' FixedUpdate.
    virtual void FixedStep(float /*step*/) {}
    /// Phase 7: tweens and animation clips.
    virtual void Animate() {}
    /// Phase 8, after the components' LateUpdate.
    virtual void LateUpdate() {}
    /// Phase 10, after teardown.
    virtual void Render() {}
    /// Phase 12, the last thing in a frame (audio pump).
    virtual void EndOfFrame() {}
};

}  // namespace eng
