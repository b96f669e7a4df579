#pragma once
// ICameraShaker: what the camera relay needs of the play camera's controller. The controller
// offers it (or the Game scene adds a component that forwards to it); the relay finds it in the
// loaded scenes.

namespace vindle {

class ICameraShaker {
public:
    virtual ~ICameraShaker() = default;
    /// Replays the camera's pulse once.
    virtual void PulseCamera() = 0;
    virtual void ShakeCamera(float intensity, float duration) = 0;
};

}  // namespace vindle
