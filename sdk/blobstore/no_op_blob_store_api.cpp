/*
 * Answers each blob call at once with a successful, empty result handed out through
 * RunOnThreadPool, so callers await it as they would a platform answer. Arguments are ignored and
 * the methods share no state, so calls may overlap in any order.
 */
#include "sdk/blobstore/no_op_blob_store_api.hpp"

#include "sdk/core/thread_pool_task.hpp"

namespace vindle::sdk {

eng::Task<VelmoraResult<std::vector<std::string>>> NoOpBlobStoreApi::GetPlayerBlobs() {
    return RunOnThreadPool([] { return VelmoraResult<std::vector<std::string>>::FromData({}); });
}

eng::Task<VelmoraResult<WritePlayerBlobResult>> NoOpBlobStoreApi::WritePlayerBlob(std::string,
                                                                                  BlobContainer) {
    return RunOnThreadPool([] { return VelmoraResult<WritePlayerBlobResult>::FromData({}); });
}

eng::Task<VelmoraResult<ReadPlayerBlobResult>> NoOpBlobStoreApi::ReadPlayerBlob(std::string) {
    // A name that was never written still reads as success, with a zero-length container.
    return RunOnThreadPool([] {
        return VelmoraResult<ReadPlayerBlobResult>::FromData(
            ReadPlayerBlobResult::FromContainer(BlobContainer(BlobBytes{})));
    });
}

eng::Task<VelmoraResult<>> NoOpBlobStoreApi::ResolveConflict(std::string, ConflictResolution) {
    return RunOnThreadPool([] { return VelmoraResult<>(); });
}

}  // namespace vindle::sdk
