#pragma once
// The times the scheduler resumes waits against, given once per frame by the engine.

#include <cstdint>

namespace eng {

/// "Now" for one frame: game (scaled) and real (unscaled) seconds since start, and the frame count.
struct FrameClock {
    double scaledTime = 0;
    double unscaledTime = 0;
    std::uint64_t frame = 0;
};

namespace detail {

/// The clock plus the scheduler's own pass counters. Waits compare against the counters, not the
/// clock's frame number, so a routine started before the first frame still resumes in it.
struct FrameState {
    FrameClock clock;
    std::uint64_t frameSerial = 0;  // BeginFrame calls so far
    std::uint64_t fixedSerial = 0;  // ResumeFixed passes so far
    std::uint64_t endSerial = 0;    // ResumeEndOfFrame passes so far
};

}  // namespace detail
}  // namespace eng
