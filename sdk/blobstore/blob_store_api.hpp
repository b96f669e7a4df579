#pragma once
// The signed-in player's named blobs on the games service.

#include <string>
#include <vector>

#include "engine/routine/task.hpp"
#include "sdk/blobstore/blob_records.hpp"
#include "sdk/core/velmora_result.hpp"

namespace vindle::sdk {

class IBlobStoreApi {
public:
    virtual ~IBlobStoreApi() = default;
    /// The player's blob names, in the platform's order.
    virtual eng::Task<VelmoraResult<std::vector<std::string>>> GetPlayerBlobs() = 0;
    /// Only the container's bytes are sent; its timestamp is not.
    virtual eng::Task<VelmoraResult<WritePlayerBlobResult>> WritePlayerBlob(
        std::string name, BlobContainer blobContainer) = 0;
    virtual eng::Task<VelmoraResult<ReadPlayerBlobResult>> ReadPlayerBlob(std::string name) = 0;
    virtual eng::Task<VelmoraResult<>> ResolveConflict(std::string name,
                                                       ConflictResolution resolution) = 0;
};

}  // namespace vindle::sdk
