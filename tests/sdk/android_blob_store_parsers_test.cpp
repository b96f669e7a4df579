// Blob payloads from the platform: which member a read answers, how bytes arrive, and what the
// diagnostic logs show.

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "sdk/blobstore/android_blob_store_parsers.hpp"
#include "sdk/core/android_java_converter.hpp"
#include "sdk/interop/json_java_object.hpp"

namespace vindle::sdk {
namespace {

using namespace AndroidBlobStoreParsers;

JavaObject Payload(const char* json) {
    return JsonToJava(eng::Json::parse(json));
}

// Turns plain text into bytes, so expected blobs can be written as the words that the base64
// stands for.
BlobBytes Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Both members are present here. The conflict is answered and the container, which decodes to
// "both", is left unset, so a caller sees one outcome.
TEST(ReadParser, AConflictWinsOverAContainer) {
    auto result = ParseReadResult(Payload(R"({
        "conflict": {"local": {"base64String": "bG9jYWw=", "serverSyncTimestamp": "t1"},
                     "remote": {"base64String": "cmVtb3Rl", "serverSyncTimestamp": "t2"}},
        "blobContainer": {"base64String": "Ym90aA==", "serverSyncTimestamp": "t0"}})"));
    ASSERT_TRUE(result.Conflict);
    EXPECT_FALSE(result.BlobContainer);
    EXPECT_EQ(result.Conflict->Local, (BlobContainer(Bytes("local"), "t1")));
    EXPECT_EQ(result.Conflict->Remote, (BlobContainer(Bytes("remote"), "t2")));
}

TEST(ReadParser, AContainerAloneIsTheBlob) {
    auto result = ParseReadResult(
        Payload(R"({"blobContainer": {"base64String": "", "serverSyncTimestamp": "t0"}})"));
    ASSERT_TRUE(result.BlobContainer);
    EXPECT_FALSE(result.Conflict);
    // A zero-length blob travels as the empty text and reads back as zero bytes, not none.
    EXPECT_EQ(result.BlobContainer->Blob, BlobBytes{});
    EXPECT_EQ(result.BlobContainer->ServerSyncTimestamp, "t0");
}

// Null members count as missing, and a null payload fails in the same way. The try block is there
// because the message text is checked as well as the type; ADD_FAILURE marks the path where
// nothing was thrown.
TEST(ReadParser, FailsWithoutEitherMember) {
    for (const char* json : {R"({})", R"({"conflict": null, "blobContainer": null})", "null"}) {
        SCOPED_TRACE(json);
        try {
            ParseReadResult(Payload(json));
            ADD_FAILURE() << "parsed";
        } catch (const VelmoraParseError& e) {
            EXPECT_STREQ(e.what(), "Failed to parse ReadslotResult");
        }
    }
}

// The two failures differ in kind. "Zg" is text without its padding, so decoding fails and the
// parser throws its own error. The number 12 is not text at all, so reading the member already
// throws JavaException.
TEST(ReadParser, FailsOnBase64ThatDoesNotDecode) {
    EXPECT_THROW(ParseReadResult(Payload(R"({"blobContainer": {"base64String": "Zg"}})")),
                 VelmoraParseError);
    EXPECT_THROW(ParseReadResult(Payload(R"({"blobContainer": {"base64String": 12}})")),
                 JavaException);
}

// A missing side, timestamp or blob stays an empty optional and is not filled with a default.
// Callers can thus tell "no bytes sent" from a blob of zero length.
TEST(ConflictParser, KeepsAMissingSideAbsent) {
    auto conflict = ParseConflict(Payload(R"({"remote": {"base64String": "cmVtb3Rl"}})"));
    ASSERT_TRUE(conflict);
    EXPECT_FALSE(conflict->Local);
    ASSERT_TRUE(conflict->Remote);
    EXPECT_EQ(conflict->Remote->Blob, Bytes("remote"));
    EXPECT_EQ(conflict->Remote->ServerSyncTimestamp, std::nullopt);

    // A side without bytes is still a side.
    auto bare = ParseConflict(Payload(R"({"local": {"serverSyncTimestamp": "t"}})"));
    ASSERT_TRUE(bare && bare->Local);
    EXPECT_EQ(bare->Local->Blob, std::nullopt);
}

// Presence alone decides: an empty conflict object is still a conflict, while a missing member or
// a null result means that the write succeeded.
TEST(WriteParser, NoConflictIsAWriteThatWentThrough) {
    EXPECT_FALSE(ParseWriteResult(Payload(R"({})")).Conflict);
    EXPECT_FALSE(ParseWriteResult(JavaObject()).Conflict);
    EXPECT_TRUE(ParseWriteResult(Payload(R"({"conflict": {}})")).Conflict);
}

TEST(BlobNamesParser, KeepsThePlatformsOrder) {
    eng::LogCapture log;
    EXPECT_EQ(ParseBlobNames(Payload(R"(["Save1", "Save0"])")),
              (std::vector<std::string>{"Save1", "Save0"}));
    // The log puts ", " after every name, the last one included, so the expected text ends with
    // it.
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "slotIds: Save1, Save0, "), 1);
    EXPECT_TRUE(ParseBlobNames(JavaObject()).empty());
}

// The container log counts the base64 text, not the decoded bytes: 120 letters show as (120)
// followed by the first 100, though they decode to 90 bytes. Empty text and a null container print
// the tag with no length.
TEST(BlobStoreLogs, ShowLengthsAndTheFirstHundredCharacters) {
    eng::LogCapture log;
    const std::string longText = std::string(120, 'A');  // 120 letters of valid base64
    ParseBlobContainer(Payload((R"({"base64String": ")" + longText + R"("})").c_str()), "tag");
    ParseBlobContainer(Payload(R"({"base64String": ""})"), "empty");
    ParseBlobContainer(JavaObject(), "gone");
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "\n tag: (120) " + std::string(100, 'A')), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "\n empty   : "), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "\n gone   : "), 1);

    // Drops the container lines so that the counts below cover just the conflict.
    log.Clear();
    // The conflict log counts decoded bytes instead. "AAr/" holds the six-bit values 0, 0, 43 and
    // 63, which join into the three bytes 00, 0A and FF, hence (3). The missing remote side is
    // logged as null, not skipped.
    ParseConflict(Payload(R"({"local": {"base64String": "AAr/", "serverSyncTimestamp": "t1"}})"));
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "\n Local:: timestamp: t1, (3) 00-0A-FF"), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Remote slotInfo null"), 1);
}

}  // namespace
}  // namespace vindle::sdk
