/*
 * Converts the Java payloads of blob store calls into records and logs what arrived. Read and
 * write answers both pass their conflict object to ParseConflict, which reads each side with
 * ParseBlobContainer, so a container is decoded the same way wherever it appears. Null Java
 * objects become absent values on the way up, until ParseReadResult refuses an answer that has
 * neither a conflict nor a container.
 */
#include "sdk/blobstore/android_blob_store_parsers.hpp"

#include <algorithm>

#include "sdk/blobstore/base64.hpp"
#include "sdk/core/android_java_converter.hpp"
#include "sdk/core/vm_log.hpp"

namespace vindle::sdk::AndroidBlobStoreParsers {

namespace {

constexpr std::size_t kLogPreview = 100;

void LogBase64(std::string_view tag, const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        VmLog::Log("\n " + std::string(tag) + "   : " + text.value_or(""));
        return;
    }
    // The number in brackets is the full length of the text, even when the preview after it is
    // cut.
    VmLog::Log("\n " + std::string(tag) + ": (" + std::to_string(text->size()) + ") " +
               text->substr(0, std::min(text->size(), kLogPreview)));
}

void LogSide(std::string_view tag, const std::optional<BlobContainer>& side) {
    if (!side) {
        VmLog::Log(std::string(tag) + " slotInfo null");
        return;
    }
    const std::string hex = side->Blob ? ToHex(*side->Blob) : "null";
    std::string line = "\n " + std::string(tag) +
                       ":: timestamp: " + side->ServerSyncTimestamp.value_or("") + ", (" +
                       std::to_string(side->Blob ? side->Blob->size() : 0) + ") " + hex;
    // The limit covers the whole line, tag and timestamp included, so the hexadecimal part gets
    // what is left of it.
    VmLog::Log(line.substr(0, kLogPreview));
}

}  // namespace

std::string ToHex(const BlobBytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Two digits and a hyphen per byte, one character more than needed because the first byte has
    // no hyphen: "0A-FF" takes 5 of the 6 reserved.
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += '-';
        // The high half comes first: 0xAF gives 10, "A", and then 15, "F".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::vector<std::string> ParseBlobNames(const JavaObject& data) {
    std::vector<std::string> names;
    if (!data)
        return names;
    const std::int32_t size = data.Call<std::int32_t>("size");
    std::string line = "slotIds: ";
    for (std::int32_t i = 0; i < size; ++i) {
        names.push_back(data.Call<std::string>("get", i));
        line += names.back() + ", ";
    }
    VmLog::Log(line);
    return names;
}

WritePlayerBlobResult ParseWriteResult(const JavaObject& data) {
    WritePlayerBlobResult result;
    // A null payload and a payload whose conflict is null both leave Conflict unset, which callers
    // read as success.
    if (data)
        result.Conflict = ParseConflict(data.Get<JavaObject>("conflict"));
    return result;
}

ReadPlayerBlobResult ParseReadResult(const JavaObject& data) {
    if (!data)
        throw VelmoraParseError("Failed to parse ReadslotResult");
    auto conflict = ParseConflict(data.Get<JavaObject>("conflict"));
    // The container is parsed before the conflict is considered, so base64 in it that does not
    // decode fails the read even when there is a conflict.
    auto container = ParseBlobContainer(data.Get<JavaObject>("blobContainer"), "blob_container");
    // The conflict takes precedence, and returning here keeps the rule that just one of the two
    // fields is set.
    if (conflict)
        return ReadPlayerBlobResult::FromConflict(std::move(*conflict));
    if (container)
        return ReadPlayerBlobResult::FromContainer(std::move(*container));
    throw VelmoraParseError("Failed to parse ReadslotResult");
}

std::optional<BlobContainer> ParseBlobContainer(const JavaObject& object, std::string_view tag) {
    std::optional<BlobContainer> container;
    // Declared outside the branch so that the log call below also covers a null object.
    std::optional<std::string> base64;
    if (object) {
        auto timestamp = object.Get<std::optional<std::string>>("serverSyncTimestamp");
        base64 = object.Get<std::optional<std::string>>("base64String");
        std::optional<BlobBytes> bytes;
        // A null text leaves the bytes absent, while an empty text decodes to a present blob of
        // zero bytes.
        if (base64) {
            bytes = Base64::Decode(*base64);
            if (!bytes)
                throw VelmoraParseError("The " + std::string(tag) +
                                        " base64String does not decode");
        }
        container.emplace(std::move(bytes), std::move(timestamp));
    }
    LogBase64(tag, base64);
    return container;
}

std::optional<Conflict> ParseConflict(const JavaObject& object) {
    if (!object)
        return std::nullopt;
    Conflict conflict;
    // Either side may come back absent; the result still counts as a conflict because the object
    // itself was there.
    conflict.Local = ParseBlobContainer(object.Get<JavaObject>("local"), "local_data");
    conflict.Remote = ParseBlobContainer(object.Get<JavaObject>("remote"), "remote_data");
    LogSide("Local", conflict.Local);
    LogSide("Remote", conflict.Remote);
    return conflict;
}

}  // namespace vindle::sdk::AndroidBlobStoreParsers
