// The interop's reading rules the converters rely on: references may be null, primitives may
// not, and a value of the wrong kind is an error rather than a guess.

#include <gtest/gtest.h>

#include "sdk/interop/json_java_object.hpp"

namespace vindle::sdk {
namespace {

const JavaObject kPayload = JsonToJava(eng::Json::parse(R"({
    "name": "Daily", "count": 3, "wide": 5000000000, "locked": true, "nothing": null,
    "hasNextPage": false, "items": ["a", null, {"x": 1}]
})"));

TEST(JsonJavaObject, ReadsMembersByKind) {
    EXPECT_EQ(kPayload.Get<std::string>("name"), "Daily");
    EXPECT_EQ(kPayload.Get<std::int32_t>("count"), 3);
    EXPECT_EQ(kPayload.Get<std::int64_t>("wide"), 5000000000);
    EXPECT_TRUE(kPayload.Get<bool>("locked"));
    // Bean getters read the member of the same name.
    EXPECT_FALSE(kPayload.Call<bool>("getHasNextPage"));
    EXPECT_EQ(kPayload.Call<std::string>("getName"), "Daily");

    // Absent and null references read as null; absent primitives cannot be read.
    EXPECT_TRUE(kPayload.Get<JavaObject>("missing").IsNull());
    EXPECT_EQ(kPayload.Get<std::optional<std::string>>("nothing"), std::nullopt);
    EXPECT_EQ(kPayload.Get<std::string>("missing"), "");
    EXPECT_THROW(kPayload.Get<bool>("missing"), JavaException);
    EXPECT_THROW(kPayload.Get<std::int32_t>("nothing"), JavaException);
}

TEST(JsonJavaObject, RefusesTheWrongKind) {
    EXPECT_THROW(kPayload.Get<std::int32_t>("wide"), JavaException);
    EXPECT_THROW(kPayload.Get<std::int32_t>("name"), JavaException);
    EXPECT_THROW(kPayload.Get<std::string>("count"), JavaException);
    EXPECT_THROW(kPayload.Get<bool>("count"), JavaException);
    EXPECT_THROW(kPayload.Call<std::int32_t>("size"), JavaException);  // not a list
    EXPECT_THROW(JavaObject().Call<std::string>("toString"), JavaException);
}

TEST(JsonJavaObject, ListsAnswerSizeAndGet) {
    auto items = kPayload.Get<JavaObject>("items");
    ASSERT_EQ(items.Call<std::int32_t>("size"), 3);
    EXPECT_EQ(items.Call<std::string>("get", 0), "a");
    EXPECT_TRUE(items.Call<JavaObject>("get", 1).IsNull());
    EXPECT_EQ(items.Call<JavaObject>("get", 2).Get<std::int32_t>("x"), 1);
    EXPECT_THROW(items.Call<JavaObject>("get", 3), JavaException);
    EXPECT_THROW(items.Call<JavaObject>("get", -1), JavaException);
    EXPECT_THROW(items.Get<JavaObject>("x"), JavaException);
    // A text read as an object still gives its text back.
    EXPECT_EQ(items.Call<JavaObject>("get", 0).ToString(), "a");
}

}  // namespace
}  // namespace vindle::sdk
