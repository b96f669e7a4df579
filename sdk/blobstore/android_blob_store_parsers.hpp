#pragma once
// Blob store payloads from the platform, with the diagnostic logs that show what came back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/blobstore/blob_records.hpp"
#include "sdk/interop/java_object.hpp"

namespace vindle::sdk::AndroidBlobStoreParsers {

/// The blob names in the platform's order; a null payload gives none.
std::vector<std::string> ParseBlobNames(const JavaObject& data);

/// The payload's "conflict"; a null payload is a write that went through.
WritePlayerBlobResult ParseWriteResult(const JavaObject& data);

/// A conflict when the payload has one, else its "blobContainer"; neither throws
/// VelmoraParseError("Failed to parse ReadslotResult").
ReadPlayerBlobResult ParseReadResult(const JavaObject& data);

/// "serverSyncTimestamp" and the bytes of "base64String" (none when that text is null); none
/// for a null object. Base64 that does not decode throws VelmoraParseError.
std::optional<BlobContainer> ParseBlobContainer(const JavaObject& object, std::string_view tag);

/// The "local" and "remote" sides; none for a null object.
std::optional<Conflict> ParseConflict(const JavaObject& object);

/// Bytes as hyphen-separated upper-case hexadecimal pairs ("0A-FF").
std::string ToHex(const BlobBytes& bytes);

}  // namespace vindle::sdk::AndroidBlobStoreParsers
