/*
 * Checks that base64 encoding and decoding agree with the standard padded alphabet and with each
 * other. Known pairs fix the exact text, round trips cover the byte values, and a list of bad
 * texts fixes what is refused. Decoding answers an optional: refused text gives no value, while
 * empty text gives zero bytes.
 */
#include <gtest/gtest.h>

#include "sdk/blobstore/base64.hpp"

namespace vindle::sdk {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64, MatchesTheStandardVectors) {
    // The lengths cover each padding case: "f" leaves one byte and takes two signs, "fo" takes
    // one, "foo" takes none.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64::Encode(Bytes(plain)), encoded);
        EXPECT_EQ(Base64::Decode(encoded), Bytes(plain));
    }
}

TEST(Base64, RoundTripsEveryByteAtEveryLengthRemainder) {
    std::vector<std::uint8_t> all(256);
    // Counting down puts high bytes first: 255, 254, 253 encode to "//79", so the alphabet check
    // below has a slash to look at even in short inputs.
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(255 - i);
    for (std::size_t length : {0u, 1u, 2u, 3u, 254u, 255u, 256u}) {
        std::vector<std::uint8_t> bytes(all.begin(), all.begin() + length);
        const std::string text = Base64::Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(text.find_first_of("-_"), std::string::npos);  // standard, not URL-safe
        EXPECT_EQ(Base64::Decode(text), bytes) << "length " << length;
    }
}

TEST(Base64, RefusesTextThatIsNotPaddedStandardBase64) {
    const char* refused[] = {
        "Zg",        // unpadded
        "Zg=",       // short padding
        "Z===",      // too much padding
        "Zg==Zg==",  // padding in the middle
        "=Zm8",      // padding in front
        "Zm9v\n",    // white space
        "Zm 9",      // white space inside
        "-_-_",      // URL-safe alphabet
        "Zm9*",      // not base64 at all
    };
    for (const char* text : refused)
        EXPECT_EQ(Base64::Decode(text), std::nullopt) << text;
}

}  // namespace
}  // namespace vindle::sdk
