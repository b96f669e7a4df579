#include "engine/haptics/haptics.hpp"

#include <gtest/gtest.h>

#include "engine/scene/engine.hpp"

using namespace eng;

namespace {

// Reports no support and counts the impacts that reach it all the same.
class Unsupported final : public HapticsBackend {
public:
    explicit Unsupported(int& calls) : calls_(calls) {}
    bool IsSupported() const override { return false; }
    void Impact(HapticImpact) override { ++calls_; }

private:
    // The counter belongs to the test because the backend itself is handed over to Haptics. It has
    // to outlive the backend, so the test swaps the backend out before the counter goes.
    int& calls_;
};

}  // namespace

TEST(Haptics, TheStandInRecordsEachImpactWithItsFrame) {
    Haptics::SetBackend(nullptr);
    Engine engine;
    // Three frames have run, so the first impact is recorded with frame 3 and those after the next
    // frame with 4.
    engine.RunFrames(3);
    Haptics::Impact(HapticImpact::Medium);
    engine.Frame(1.0f / 60);
    Haptics::Impact(HapticImpact::Heavy);
    Haptics::Impact(HapticImpact::Medium);

    RecordingHaptics* rec = Haptics::Recorder();
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->Count(), 3);
    EXPECT_EQ(rec->Count(HapticImpact::Medium), 2);
    EXPECT_EQ(rec->Count(HapticImpact::Light), 0);
    EXPECT_EQ(rec->Records()[0].frame, 3u);
    EXPECT_EQ(rec->Records()[1].frame, 4u);
    EXPECT_EQ(rec->Records()[1].impact, HapticImpact::Heavy);
    EXPECT_TRUE(Haptics::IsSupported());
}

TEST(Haptics, TheStandInCountsEveryImpactButKeepsOnlyTheFirstOnes) {
    // A long desktop session: the count goes on, the memory does not grow with it.
    Haptics::SetBackend(nullptr);
    Engine engine;
    RecordingHaptics& rec = *Haptics::Recorder();
    const int total = static_cast<int>(RecordingHaptics::kKept) + 10;
    for (int i = 0; i < total; ++i)
        Haptics::Impact(i % 2 ? HapticImpact::Heavy : HapticImpact::Light);
    EXPECT_EQ(rec.Count(), total);
    // Odd indexes are Heavy, so their number is total / 2 rounded down: of 7 impacts, 1, 3 and 5
    // make 3.
    EXPECT_EQ(rec.Count(HapticImpact::Heavy), total / 2);
    EXPECT_EQ(rec.Records().size(), RecordingHaptics::kKept);
    // The capacity is checked as well as the size, since a growing vector could reserve more than
    // it keeps.
    EXPECT_EQ(rec.Records().capacity(), RecordingHaptics::kKept);
    rec.Clear();
    EXPECT_EQ(rec.Count(), 0);
    EXPECT_TRUE(rec.Records().empty());
}

TEST(Haptics, AnUnsupportedDeviceIsNeverAsked) {
    int calls = 0;
    Haptics::SetBackend(std::make_unique<Unsupported>(calls));
    EXPECT_FALSE(Haptics::IsSupported());
    EXPECT_EQ(Haptics::Recorder(), nullptr);
    Haptics::Impact(HapticImpact::Light);
    EXPECT_EQ(calls, 0);
    Haptics::SetBackend(nullptr);  // back to a fresh stand-in
    ASSERT_NE(Haptics::Recorder(), nullptr);
    EXPECT_EQ(Haptics::Recorder()->Count(), 0);
}
