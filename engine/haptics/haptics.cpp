#include "engine/haptics/haptics.hpp"

#include "engine/scene/time.hpp"

namespace eng {

void RecordingHaptics::Impact(HapticImpact impact) {
    records_.push_back({impact, Time::FrameCount()});
}

int RecordingHaptics::Count(HapticImpact impact) const {
    int n = 0;
    for (const Record& r : records_)
        n += r.impact == impact ? 1 : 0;
    return n;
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
