#pragma once
// The blob store on the device, through the bridge. Bytes travel as padded base64 text.

#include "sdk/blobstore/blob_store_api.hpp"
#include "sdk/interop/java_object.hpp"

namespace vindle::sdk {

class AndroidBlobStore final : public IBlobStoreApi {
public:
    explicit AndroidBlobStore(JavaObject bridge) : bridge_(std::move(bridge)) {}

    eng::Task<VelmoraResult<std::vector<std::string>>> GetPlayerBlobs() override;
    /// A container without bytes sends a null text.
    eng::Task<VelmoraResult<WritePlayerBlobResult>> WritePlayerBlob(
        std::string name, BlobContainer blobContainer) override;
    eng::Task<VelmoraResult<ReadPlayerBlobResult>> ReadPlayerBlob(std::string name) override;
    eng::Task<VelmoraResult<>> ResolveConflict(std::string name,
                                               ConflictResolution resolution) override;

private:
    JavaObject bridge_;
};

}  // namespace vindle::sdk
