#pragma once
// The blob store's records: a blob with its server sync time, a conflict between this device's
// copy and the server's, and what a read or a write answers.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/json.hpp"

namespace vindle::sdk {

using BlobBytes = std::vector<std::uint8_t>;

struct BlobContainer {
    /// May be absent.
    std::optional<BlobBytes> Blob;
    /// The platform's time of the last sync; absent on containers the game makes for writing.
    std::optional<std::string> ServerSyncTimestamp;

    BlobContainer() = default;
    /// The form the game writes: bytes alone.
    explicit BlobContainer(std::optional<BlobBytes> blob) : Blob(std::move(blob)) {}
    /// The form reads produce.
    BlobContainer(std::optional<BlobBytes> blob, std::optional<std::string> serverSyncTimestamp)
        : Blob(std::move(blob)), ServerSyncTimestamp(std::move(serverSyncTimestamp)) {}

    bool operator==(const BlobContainer&) const = default;
};

/// This device's copy and the server's; either may be absent when the platform leaves it out.
struct Conflict {
    std::optional<BlobContainer> Local;
    std::optional<BlobContainer> Remote;

    bool operator==(const Conflict&) const = default;
};

/// Exactly one of the two is present.
struct ReadPlayerBlobResult {
    std::optional<sdk::BlobContainer> BlobContainer;
    std::optional<sdk::Conflict> Conflict;

    static ReadPlayerBlobResult FromContainer(sdk::BlobContainer container) {
        ReadPlayerBlobResult result;
        result.BlobContainer = std::move(container);
        return result;
    }
    static ReadPlayerBlobResult FromConflict(sdk::Conflict conflict) {
        ReadPlayerBlobResult result;
        result.Conflict = std::move(conflict);
        return result;
    }
};

/// Conflict is absent when the write went through.
struct WritePlayerBlobResult {
    std::optional<sdk::Conflict> Conflict;
};

/// Which side of a blob conflict the platform keeps; sent as the integer.
enum class ConflictResolution { KeepLocal = 0, KeepRemote = 1 };

}  // namespace vindle::sdk

template <>
struct eng::EnumNames<vindle::sdk::ConflictResolution> {
    using enum vindle::sdk::ConflictResolution;
    static constexpr std::string_view typeName = "ConflictResolution";
    static constexpr eng::EnumEntry<vindle::sdk::ConflictResolution> entries[] = {
        {KeepLocal, "KeepLocal"},
        {KeepRemote, "KeepRemote"},
    };
};
