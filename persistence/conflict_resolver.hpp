#pragma once
// How the cloud source settles a conflict between this device's copy of a blob and the
// server's: a resolver answers which to keep, or a merged record.

#include <memory>

#include "engine/core/json.hpp"
#include "engine/routine/task.hpp"
#include "persistence/player_data_base.hpp"

namespace vindle::tallow {

/// Distinct from the blob store's KeepLocal / KeepRemote.
enum class ConflictResolution { Local = 0, Remote = 1, Merge = 2 };

template <class T>
struct ConflictResolutionResult {
    ConflictResolution versionToKeep = ConflictResolution::Local;
    /// Only with Merge.
    std::shared_ptr<T> mergedData;
};

template <class T>
class IConflictResolver {
public:
    virtual ~IConflictResolver() = default;
    virtual eng::Task<ConflictResolutionResult<T>> ResolveConflictAsync(
        std::shared_ptr<T> localData, std::shared_ptr<T> remoteData) = 0;
};

/// Keeps the side with the later SaveTime; equal times keep the local side.
template <SavedRecord T>
class PlayerDateTimeStampResolver final : public IConflictResolver<T> {
public:
    static const std::shared_ptr<PlayerDateTimeStampResolver>& DefaultResolver() {
        static const auto resolver = std::make_shared<PlayerDateTimeStampResolver>();
        return resolver;
    }

    eng::Task<ConflictResolutionResult<T>> ResolveConflictAsync(
        std::shared_ptr<T> localData, std::shared_ptr<T> remoteData) override {
        const bool remoteLater = localData->saveTime < remoteData->saveTime;
        return eng::Task<ConflictResolutionResult<T>>::FromResult(ConflictResolutionResult<T>{
            remoteLater ? ConflictResolution::Remote : ConflictResolution::Local, nullptr});
    }
};

}  // namespace vindle::tallow

template <>
struct eng::EnumNames<vindle::tallow::ConflictResolution> {
    using enum vindle::tallow::ConflictResolution;
    static constexpr std::string_view typeName = "ConflictResolution";
    static constexpr eng::EnumEntry<vindle::tallow::ConflictResolution> entries[] = {
        {Local, "Local"},
        {Remote, "Remote"},
        {Merge, "Merge"},
    };
};
