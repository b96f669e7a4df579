/*
 * Sends impacts to one installed backend, held in a function-local static that starts as a
 * recorder and is never left null by SetBackend.
 */
#include "engine/haptics/haptics.hpp"

#include "engine/scene/time.hpp"

namespace eng {

void RecordingHaptics::Impact(HapticImpact impact) {
    // Counted before the size check, so counts stay exact after the records fill up.
    ++counts_[static_cast<std::size_t>(impact)];
    if (records_.size() < kKept)
        records_.push_back({impact, Time::FrameCount()});
}

namespace Haptics {

namespace {
std::unique_ptr<HapticsBackend>& Installed() {
    static std::unique_ptr<HapticsBackend> backend = std::make_unique<RecordingHaptics>();
    return backend;
}
}  // namespace

bool IsSupported() {
    return Installed()->IsSupported();
}

void Impact(HapticImpact impact) {
    if (Installed()->IsSupported())
        Installed()->Impact(impact);
}

void SetBackend(std::unique_ptr<HapticsBackend> backend) {
    // The old backend is destroyed here, so references from Backend() and pointers from Recorder()
    // end with it.
    Installed() = backend ? std::move(backend) : std::make_unique<RecordingHaptics>();
}

HapticsBackend& Backend() {
    return *Installed();
}

RecordingHaptics* Recorder() {
    return dynamic_cast<RecordingHaptics*>(Installed().get());
}

}  // namespace Haptics

}  // namespace eng
