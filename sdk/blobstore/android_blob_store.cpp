/*
 * Sends the blob store requests to the Java bridge and returns a task for each answer.
 * AndroidBlobStoreParsers turns the payloads into records, except for conflict resolution, whose
 * result has no data to parse. Blob bytes are encoded to base64 here for writing and decoded by
 * the parsers on reading.
 */
#include "sdk/blobstore/android_blob_store.hpp"

#include "sdk/blobstore/android_blob_store_parsers.hpp"
#include "sdk/blobstore/base64.hpp"
#include "sdk/core/android_result_callback.hpp"
#include "sdk/core/vm_log.hpp"

namespace vindle::sdk {

eng::Task<VelmoraResult<std::vector<std::string>>> AndroidBlobStore::GetPlayerBlobs() {
    VmLog::Log("GetBlobs:");
    return CallForResult<std::vector<std::string>>(bridge_, "getBlobs",
                                                   &AndroidBlobStoreParsers::ParseBlobNames);
}

eng::Task<VelmoraResult<WritePlayerBlobResult>> AndroidBlobStore::WritePlayerBlob(
    std::string name, BlobContainer blobContainer) {
    VmLog::Log("WriteBlob name: " + name);
    // Stays unset when the container has no bytes, which keeps that case apart from a present but
    // empty blob, whose encoding is "".
    std::optional<std::string> base64;
    if (blobContainer.Blob) {
        base64 = Base64::Encode(*blobContainer.Blob);
        VmLog::Log("  base64String :" + *base64);
    }
    return CallForResult<WritePlayerBlobResult>(
        bridge_, "writeBlob", &AndroidBlobStoreParsers::ParseWriteResult, name, base64);
}

eng::Task<VelmoraResult<ReadPlayerBlobResult>> AndroidBlobStore::ReadPlayerBlob(std::string name) {
    VmLog::Log("ReadBlob name: " + name);
    return CallForResult<ReadPlayerBlobResult>(bridge_, "readBlob",
                                               &AndroidBlobStoreParsers::ParseReadResult, name);
}

eng::Task<VelmoraResult<>> AndroidBlobStore::ResolveConflict(std::string name,
                                                             ConflictResolution resolution) {
    VmLog::Log("ResolveConflict name: " + name +
               ", resolution: " + std::string(eng::EnumToString(resolution)));
    // The choice crosses as its number, 0 for KeepLocal and 1 for KeepRemote, so renumbering the
    // enum would change what the platform is told.
    return CallForUntypedResult(bridge_, "resolveConflict", name,
                                static_cast<std::int32_t>(resolution));
}

}  // namespace vindle::sdk
