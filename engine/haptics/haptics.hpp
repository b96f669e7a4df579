#pragma once
// Haptics: one short impact in three strengths. There is no device on the desktop, so the
// default backend is a stand-in that records each impact with its frame for tests to count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

enum class HapticImpact : std::uint8_t { Light, Medium, Heavy };

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual bool IsSupported() const = 0;
    virtual void Impact(HapticImpact impact) = 0;
};

class RecordingHaptics final : public HapticsBackend {
public:
    struct Record {
        HapticImpact impact;
        std::uint64_t frame;
    };
    /// The desktop game runs on this stand-in for hours: the first this many impacts are kept
    /// with their frames, every one is counted, and nothing grows past that.
    static constexpr std::size_t kKept = 4096;

    RecordingHaptics() { records_.reserve(kKept); }
    bool IsSupported() const override { return true; }
    void Impact(HapticImpact impact) override;

    const std::vector<Record>& Records() const { return records_; }
    int Count() const { return counts_[0] + counts_[1] + counts_[2]; }
    int Count(HapticImpact impact) const { return counts_[static_cast<std::size_t>(impact)]; }
    void Clear() {
        records_.clear();
        counts_ = {};
    }

private:
    std::vector<Record> records_;
    std::array<int, 3> counts_{};
};

namespace Haptics {

bool IsSupported();
/// Plays on the installed backend; an unsupported one plays nothing.
void Impact(HapticImpact impact);
/// Installs a backend; nullptr puts back a fresh recording stand-in.
void SetBackend(std::unique_ptr<HapticsBackend> backend);
HapticsBackend& Backend();
/// The installed backend when it is the recording stand-in, else nullptr.
RecordingHaptics* Recorder();

}  // namespace Haptics

}  // namespace eng
