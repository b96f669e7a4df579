// Feeds any bytes to the record loaders: the stored player and settings records, the local
// copy's merge, the cloud merge and blob decoding, the time stamp reader and the level file
// reader. Besides not crashing, whatever loads must write a text that loads back to the same
// text, and a level file must read the same straight from its text as through the tree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/level_data.hpp"
#include "engine/core/log.hpp"
#include "persistence/date_time_offset.hpp"
#include "persistence/local_save.hpp"
#include "persistence/merge_data_handler.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/velmora_cloud_save_source.hpp"
#include "persistence/vindle_player_data.hpp"
#include "persistence/vindle_settings_data.hpp"

namespace {

using namespace vindle;

[[noreturn]] void Fail(const char* what) {
    eng::Log::Error("fuzz check failed: {}", what);
    std::abort();
}

template <class T>
std::shared_ptr<T> Load(std::string_view text) {
    try {
        return tallow::ParseRecord<T>(text, "fuzz");
    } catch (const eng::JsonError&) {
        return nullptr;
    }
}

/// Written once, the text is a fixed point: reading and writing it again changes nothing.
template <class T>
std::shared_ptr<T> CheckRoundTrip(const T& record) {
    std::shared_ptr<T> again;
    for (bool indented : {true, false}) {
        const std::string once = tallow::SerializeRecord(record, indented);
        try {
            again = tallow::ParseRecord<T>(once, "written");
        } catch (const eng::JsonError&) {
            Fail("a written record does not read back");
        }
        if (!again || tallow::SerializeRecord(*again, indented) != once)
            Fail("a written record reads back different");
    }
    return again;
}

void FuzzPlayerRecord(std::string_view text) {
    const auto stored = Load<VindlePlayerData>(text);
    if (!stored)
        return;
    const auto copy = CheckRoundTrip(*stored);
    const float today = 20000.0f;
    const auto now = tallow::SaveClock::Now();

    // The merges, both ways round, against a new record and against itself.
    const auto fresh = VindlePlayerData::GetDefaultData();
    MergeDataHandler::Merge(*stored, *fresh, now, today);
    MergeDataHandler::Merge(*fresh, *stored, now, today);
    const auto merged = MergeDataHandler::Merge(*stored, *copy, now, today);
    CheckRoundTrip(*merged);
    LocalSave::MergeInto(*fresh, *stored, today);
    LocalSave::MergeInto(*copy, *stored, today);

    // The hooks a load and a save run, and a progress look-up.
    stored->OnPostLoad();
    if (!stored->levelsFinishedForPack || stored->levelsFinishedForPack->size() < 2)
        Fail("the pack repair left fewer than two entries");
    stored->GetLevelProgressForLevel("Level_1");
    stored->OnPreSave();
    stored->OnPostSave();
    CheckRoundTrip(*stored);

    using Cloud = tallow::VelmoraCloudSaveSource<VindlePlayerData>;
    try {
        Cloud::LoadFromBytes(sdk::BlobBytes(text.begin(), text.end()));
    } catch (const eng::JsonError&) {
    }
}

void FuzzTimeStamp(std::string_view text) {
    const auto parsed = tallow::DateTimeOffset::Parse(text);
    if (!parsed)
        return;
    const std::string written = parsed->ToString();
    const auto again = tallow::DateTimeOffset::Parse(written);
    if (!again || *again != *parsed || again->OffsetMinutes() != parsed->OffsetMinutes() ||
        again->ToString() != written)
        Fail("a time stamp reads back different");
}

// The written level, or the error's text.
template <class Read>
std::string LevelOutcome(Read read) {
    try {
        return WriteLevelData(read(), false);
    } catch (const eng::JsonError& e) {
        return std::string("error: ") + e.what();
    }
}

void FuzzLevelFile(std::string_view text) {
    const std::string direct = LevelOutcome([&] { return ReadLevelData(text, "fuzz"); });
    const std::string tree =
        LevelOutcome([&] { return eng::ReadJsonText<LevelData>(text, "fuzz"); });
    if (direct != tree)
        Fail("a level file reads differently straight from its text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        eng::Log::SetConsoleLevel(eng::LogLevel::Error);
        tallow::SaveClock::SetNow(
            [] { return *tallow::DateTimeOffset::Parse("2025-01-01T00:00:00Z"); });
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzPlayerRecord(text);
    if (auto settings = Load<VindleSettingsData>(text))
        CheckRoundTrip(*settings);
    FuzzTimeStamp(text);
    FuzzLevelFile(text);
    return 0;
}
