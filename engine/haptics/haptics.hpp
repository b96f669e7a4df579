#pragma once
// Haptics: one short impact in three strengths. There is no device on the desktop, so the
// default backend is a stand-in that records each impact with its frame for tests to count.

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

    bool IsSupported() const override { return true; }
    void Impact(HapticImpact impact) override;

    const std::vector<Record>& Records() const { return records_; }
    int Count() const { return static_cast<int>(records_.size()); }
    int Count(HapticImpact impact) const;
    void Clear() { records_.clear(); }

private:
    std::vector<Record> records_;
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
