#pragma once
// VelmoraCloudSaveSource: keeps a record in the games service's per-player blob store, one blob
// per slot (named by the slot id) holding the record as compact UTF-8 JSON. When the service
// reports that this device and the server hold different versions, the parameters' resolver
// says which to keep, or merges them, and the service is told.
//
// The blob store works on whoever is signed in, so before every read and write the source
// checks that the player id it was given is the signed-in player; on a mismatch it answers
// unsuccessful ("player mismatch") and writes nothing, so one player's record never lands in
// another player's account.
//
// Beyond the plain protocol:
// - a conflict with one side missing keeps the side that is there, without asking the resolver;
// - a merged write that meets a new conflict is resolved once more; should that conflict again,
//   the merged record is answered with a warning and the next save tries again;
// - a first load (no blob yet) answers the record its save answered, which a conflict may have
//   replaced;
// - a blob that holds null or no bytes is an unsuccessful "empty record".

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/routine/task.hpp"
#include "persistence/conflict_resolver.hpp"
#include "persistence/data_source.hpp"
#include "persistence/player_data_base.hpp"
#include "sdk/blobstore/blob_records.hpp"
#include "sdk/blobstore/blob_store_api.hpp"

namespace vindle::tallow {

namespace cloud_detail {

/// Nullopt when `playerId` is the signed-in player, else why not.
std::optional<std::string> RefusePlayer(const std::string& playerId);
/// The root's blob store; null (with `why`) when there is none.
sdk::IBlobStoreApi* BlobStore(std::string& why);
sdk::BlobBytes ToBytes(const std::string& text);
std::string ToText(const sdk::BlobBytes& bytes);
bool Contains(const std::vector<std::string>& names, const std::string& name);

}  // namespace cloud_detail

template <SavedRecord T>
class VelmoraDataSourceParameters : public DataSourceParameters<T> {
public:
    VelmoraDataSourceParameters(std::string slot,
                                typename DataSourceParameters<T>::Provider provider,
                                std::shared_ptr<IConflictResolver<T>> resolver = nullptr)
        : DataSourceParameters<T>(std::move(slot), std::move(provider)),
          resolver_(resolver ? std::move(resolver)
                             : std::shared_ptr<IConflictResolver<T>>(
                                   PlayerDateTimeStampResolver<T>::DefaultResolver())) {}

    const std::shared_ptr<IConflictResolver<T>>& Resolver() const { return resolver_; }

private:
    std::shared_ptr<IConflictResolver<T>> resolver_;
};

template <SavedRecord T>
class VelmoraCloudSaveSource : public EmptySource<VelmoraDataSourceParameters<T>, T> {
public:
    using Result = SerializationResult<T>;
    using Parameters = VelmoraDataSourceParameters<T>;

    /// The one source of this record type, made on first use.
    static const std::shared_ptr<VelmoraCloudSaveSource>& Source() {
        static const auto source = std::make_shared<VelmoraCloudSaveSource>();
        return source;
    }

    /// Compact JSON as UTF-8 without a byte-order mark.
    static sdk::BlobBytes GetBytes(const T& record) {
        return cloud_detail::ToBytes(SerializeRecord(record, false));
    }
    /// Null for a blob that holds null or nothing; throws eng::JsonError for bytes that are
    /// not a record.
    static std::shared_ptr<T> LoadFromBytes(const sdk::BlobBytes& bytes) {
        if (bytes.empty())
            return nullptr;
        return ParseRecord<T>(cloud_detail::ToText(bytes), "cloud blob");
    }

    eng::Task<Result> LoadDataAsync(std::string playerId) override {
        // Held for the whole operation: the shared source may be set up again meanwhile.
        const std::shared_ptr<Parameters> parameters = this->TypedParameters();
        if (!parameters)
            co_return Result::GetErrorResult("the cloud source was given no cloud parameters");
        if (auto refused = cloud_detail::RefusePlayer(playerId))
            co_return Result::GetErrorResult(*refused);
        std::string why;
        sdk::IBlobStoreApi* store = cloud_detail::BlobStore(why);
        if (!store)
            co_return Result::GetErrorResult(why);

        const auto names = co_await store->GetPlayerBlobs();
        if (names.Error())
            co_return Result::GetErrorResult(names.Error()->message);
        if (cloud_detail::Contains(names.Data(), parameters->slotId)) {
            const auto read = co_await store->ReadPlayerBlob(parameters->slotId);
            if (read.Error())
                co_return Result::GetErrorResult(read.Error()->message);
            if (read.Data().Conflict)
                co_return co_await ResolveConflict(parameters, playerId, *read.Data().Conflict, 0);
            if (!read.Data().BlobContainer)
                co_return Result::GetErrorResult(
                    "the blob store answered neither blob nor conflict");
            auto record = LoadFromBytes(read.Data().BlobContainer->Blob.value_or(sdk::BlobBytes{}));
            if (!record)
                co_return Result::GetErrorResult("empty record");
            co_return Result::GetSuccessResult(std::move(record));
        }

        auto record = parameters->DefaultProvider();
        if (!record)
            co_return Result::GetErrorResult("no default record");
        co_return co_await Save(parameters, playerId, std::move(record));
    }

    eng::Task<Result> SaveDataAsync(std::string playerId, std::shared_ptr<T> data) override {
        const std::shared_ptr<Parameters> parameters = this->TypedParameters();
        if (!parameters)
            co_return Result::GetErrorResult("the cloud source was given no cloud parameters");
        co_return co_await Save(parameters, std::move(playerId), std::move(data));
    }

private:
    eng::Task<Result> Save(std::shared_ptr<Parameters> parameters, std::string playerId,
                           std::shared_ptr<T> data) {
        if (!data)
            co_return Result::GetErrorResult("no record to save");
        if (auto refused = cloud_detail::RefusePlayer(playerId))
            co_return Result::GetErrorResult(*refused);
        std::string why;
        sdk::IBlobStoreApi* store = cloud_detail::BlobStore(why);
        if (!store)
            co_return Result::GetErrorResult(why);
        // The time stamp is written as it stands; the local store stamps it.
        const auto written = co_await store->WritePlayerBlob(parameters->slotId,
                                                             sdk::BlobContainer(GetBytes(*data)));
        if (written.Error())
            co_return Result::GetErrorResult(written.Error()->message);
        if (written.Data().Conflict)
            co_return co_await ResolveConflict(parameters, playerId, *written.Data().Conflict, 0);
        co_return Result::GetSuccessResult(std::move(data));
    }

    static std::shared_ptr<T> SideOf(const std::optional<sdk::BlobContainer>& side) {
        if (!side || !side->Blob)
            return nullptr;
        return LoadFromBytes(*side->Blob);
    }

    eng::Task<Result> ResolveConflict(std::shared_ptr<Parameters> parameters, std::string playerId,
                                      sdk::Conflict conflict, int attempt) {
        const std::string& slot = parameters->slotId;
        std::string why;
        sdk::IBlobStoreApi* store = cloud_detail::BlobStore(why);
        if (!store)
            co_return Result::GetErrorResult(why);
        std::shared_ptr<T> local = SideOf(conflict.Local);
        std::shared_ptr<T> remote = SideOf(conflict.Remote);
        if (!local && !remote)
            co_return Result::GetErrorResult("a blob conflict without either side");

        ConflictResolution keep = ConflictResolution::Local;
        std::shared_ptr<T> merged;
        if (!local || !remote) {
            // Nothing to weigh: the side that is there is the only record there is.
            keep = local ? ConflictResolution::Local : ConflictResolution::Remote;
            eng::Log::Warning("Blob '{}' conflict had only its {} side; kept it", slot,
                              local ? "local" : "remote");
        } else {
            const auto answer =
                co_await parameters->Resolver()->ResolveConflictAsync(local, remote);
            keep = answer.versionToKeep;
            merged = answer.mergedData;
            if (keep == ConflictResolution::Merge && !merged)
                co_return Result::GetErrorResult("the conflict resolver merged into no record");
        }

        if (keep != ConflictResolution::Merge) {
            const bool keepLocal = keep == ConflictResolution::Local;
            const auto told = co_await store->ResolveConflict(
                slot, keepLocal ? sdk::ConflictResolution::KeepLocal
                                : sdk::ConflictResolution::KeepRemote);
            if (told.Error())
                co_return Result::GetErrorResult(told.Error()->message);
            co_return Result::GetSuccessResult(keepLocal ? local : remote);
        }

        const auto told = co_await store->ResolveConflict(slot, sdk::ConflictResolution::KeepLocal);
        if (told.Error())
            co_return Result::GetErrorResult(told.Error()->message);
        if (auto refused = cloud_detail::RefusePlayer(playerId))
            co_return Result::GetErrorResult(*refused);
        const auto written =
            co_await store->WritePlayerBlob(slot, sdk::BlobContainer(GetBytes(*merged)));
        if (written.Error())
            co_return Result::GetErrorResult(written.Error()->message);
        if (written.Data().Conflict) {
            if (attempt == 0) {
                eng::Log::Warning("The merged save of blob '{}' met a new conflict; resolving it",
                                  slot);
                co_return co_await ResolveConflict(parameters, playerId, *written.Data().Conflict,
                                                   attempt + 1);
            }
            eng::Log::Warning(
                "The merged save of blob '{}' met another conflict; kept the merged record, the "
                "next save tries again",
                slot);
        }
        co_return Result::GetSuccessResult(std::move(merged));
    }
};

}  // namespace vindle::tallow
