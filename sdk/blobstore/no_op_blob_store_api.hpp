#pragma once
// The stand-alone blob store: no names, writes without conflict, reads of zero bytes. It keeps
// nothing.

#include "sdk/blobstore/blob_store_api.hpp"

namespace vindle::sdk {

class NoOpBlobStoreApi final : public IBlobStoreApi {
public:
    eng::Task<VelmoraResult<std::vector<std::string>>> GetPlayerBlobs() override;
    eng::Task<VelmoraResult<WritePlayerBlobResult>> WritePlayerBlob(
        std::string name, BlobContainer blobContainer) override;
    eng::Task<VelmoraResult<ReadPlayerBlobResult>> ReadPlayerBlob(std::string name) override;
    eng::Task<VelmoraResult<>> ResolveConflict(std::string name,
                                               ConflictResolution resolution) override;
};

}  // namespace vindle::sdk
