#pragma once
// Time: clocks of the running engine. Game code reads these, never the wall clock.
//
// Time accumulates in double and is handed out as float. "Scaled" values follow the time
// scale; a frame's delta is clamped to Engine::kMaxDeltaTime before scaling. Without a
// running engine every value reads 0 and setters do nothing.

#include <cstdint>

namespace eng {

class Time {
public:
    /// Scaled frame time; inside FixedUpdate and fixed-step systems, the fixed step.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    /// Must be > 0 (else refused with an error). Default 0.02 s.
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale();
    /// Negative or NaN scales are refused with an error.
    static void SetTimeScale(float scale);
    /// Scaled game time since the engine started.
    static float TimeSinceStart();
    static float UnscaledTime();
    /// Real time fed to the engine, unclamped and unscaled.
    static float RealtimeSinceStartup();
    /// Frames begun so far: 1 during the first frame.
    static std::uint64_t FrameCount();
    /// -1 means the platform's default pacing.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
};

}  // namespace eng
