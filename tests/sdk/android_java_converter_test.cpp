// Result objects into VelmoraResult values, and the result callback that completes a call's
// task from a platform thread.

#include <thread>

#include <gtest/gtest.h>

#include "sdk/core/android_java_converter.hpp"
#include "sdk/core/android_result_callback.hpp"
#include "sdk/interop/json_java_object.hpp"
#include "tests/sdk/sdk_fixture.hpp"

namespace vindle::sdk {
namespace {

using test::Await;
using test::AwaitFailure;

// Has to accept null, because a successful result without data still goes through the parser; the
// "neither" row relies on this.
std::string DataText(const JavaObject& data) {
    return data ? data.ToString() : "<null>";
}

struct ConversionCase {
    const char* name;
    const char* result;
    bool failed;  // an error in the result
    std::int32_t code;
    const char* message;
    // Expected typed data. It is empty for a failed result even when the payload carries data, as
    // in the first row, where "x" must not come through.
    const char* data;
};

TEST(AndroidJavaConverter, ErrorWinsOverDataAndNoErrorIsSuccess) {
    const ConversionCase cases[] = {
        {"error and data", R"({"error":{"code":7,"message":"nope"},"data":"x"})", true, 7, "nope",
         ""},
        {"data only", R"({"data":"x"})", false, 0, "", "x"},
        {"null error", R"({"error":null,"data":{"a":1}})", false, 0, "", R"({"a":1})"},
        {"neither", R"({})", false, 0, "", "<null>"},
        {"error without message", R"({"error":{"code":-3}})", true, -3, "", ""},
    };
    // Each result is converted both ways, so the typed and untyped converters must agree on what
    // counts as a failure and on its code and message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = JsonToJava(eng::Json::parse(c.result));
        auto typed = AndroidJavaConverter::ToVelmoraResult<std::string>(object, &DataText);
        auto untyped = AndroidJavaConverter::ToUntypedVelmoraResult(object);
        // Asserted, not just expected, because the errors are dereferenced below when the row says
        // the result failed.
        ASSERT_EQ(typed.Error().has_value(), c.failed);
        ASSERT_EQ(untyped.Error().has_value(), c.failed);
        if (c.failed) {
            EXPECT_EQ(*typed.Error(), (VelmoraError{c.code, c.message}));
            EXPECT_EQ(*untyped.Error(), (VelmoraError{c.code, c.message}));
        }
        EXPECT_EQ(typed.Data(), c.data);
    }
}

// An error needs an integer code that fits 32 bits: 5000000000 is above the limit of 2147483647,
// and the text "7" is not converted. A missing message is tolerated and reads as empty, but a
// missing code is not. A null result object throws too, unlike a result object with no members.
TEST(AndroidJavaConverter, UnreadableErrorObjectsThrow) {
    const char* cases[] = {
        R"({"error":{"message":"no code"}})",
        R"({"error":{"code":"7","message":"text code"}})",
        R"({"error":{"code":5000000000,"message":"too wide"}})",
        R"({"error":"not an object"})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        auto object = JsonToJava(eng::Json::parse(text));
        EXPECT_THROW(AndroidJavaConverter::ToUntypedVelmoraResult(object), JavaException);
    }
    EXPECT_THROW(AndroidJavaConverter::ToUntypedVelmoraResult(JavaObject()), JavaException);
}

// A bridge whose every call is handled by `onCall` (which may answer on another thread).
class FakeBridge final : public JavaObjectImpl {
public:
    std::function<void(std::shared_ptr<JavaProxy> callback)> onCall;
    std::string ClassName() const override { return "FakeBridge"; }
    // The callback is taken from the last argument, whatever method is called, so each call needs
    // at least one. The returned value is empty, since the answer travels through the callback.
    JavaValue Call(std::string_view, std::span<const JavaValue> args) override {
        onCall(ArgAs<std::shared_ptr<JavaProxy>>(args, args.size() - 1));
        return {};
    }
    JavaValue Get(std::string_view) override { return {}; }
};

// Plays the platform's part: one onResult call whose single argument is the result object.
void Answer(const std::shared_ptr<JavaProxy>& callback, const char* result) {
    const JavaValue args[] = {JsonToJava(eng::Json::parse(result))};
    callback->Invoke("onResult", args);
}

class ResultCallbackTest : public test::SdkTest {
protected:
    // Shared with the bridge below, so a test can change onCall after the bridge has been built.
    std::shared_ptr<FakeBridge> impl = std::make_shared<FakeBridge>();
    JavaObject bridge{impl};
    std::vector<std::thread> platformThreads;

    // The thread holds its own copy of the callback, which keeps it alive until the answer is
    // given. The text is held by pointer, so it must outlive the thread, as a string literal does.
    void AnswerOnPlatformThread(const char* result) {
        impl->onCall = [this, result](std::shared_ptr<JavaProxy> callback) {
            platformThreads.emplace_back([callback, result] { Answer(callback, result); });
        };
    }
    // Threads are joined before the base fixture is torn down, so none is still answering then.
    // Destroying a thread that is still joinable would end the process.
    void TearDown() override {
        for (auto& t : platformThreads)
            t.join();
        test::SdkTest::TearDown();
    }
};

TEST_F(ResultCallbackTest, CompletesFromThePlatformThread) {
    AnswerOnPlatformThread(R"({"data":"fr"})");
    // The arguments after the parser go to the bridge, here "fr", with the callback behind them.
    auto task = CallForResult<std::string>(
        bridge, "setPreferredLanguage",
        [](const JavaObject& data) { return data.Call<std::string>("toString"); }, "fr");
    EXPECT_EQ(Await(task).Data(), "fr");
}

TEST_F(ResultCallbackTest, NoTaskStaysPending) {
    // A parser that fails, a bridge that refuses the call, and one that drops the callback
    // without answering: each task ends failed, carrying the reason.
    AnswerOnPlatformThread(R"({"data":{"position":"first"}})");
    // The answer arrives, but its position is text, so the parser throws. That exception must
    // become the task's failure and not escape on the platform thread.
    auto badPayload = CallForResult<std::int32_t>(
        bridge, "getCurrentPlayerEntry",
        [](const JavaObject& data) { return data.Get<std::int32_t>("position"); }, "Daily", 0);
    EXPECT_EQ(AwaitFailure(badPayload), "expected int but found String");

    // Here the call itself throws before any answer. The caller still gets a task, and the reason
    // comes out when it is awaited.
    impl->onCall = [](std::shared_ptr<JavaProxy>) { throw JavaException("no such method"); };
    auto refused = CallForUntypedResult(bridge, "resolveConflict", "Save0", 0);
    EXPECT_EQ(AwaitFailure(refused), "no such method");

    // Nothing keeps the callback once the call returns, so no answer can ever come; the release
    // has to fail the task, or the await would hang.
    impl->onCall = [](std::shared_ptr<JavaProxy>) {};
    auto dropped = CallForUntypedResult(bridge, "resolveConflict", "Save0", 0);
    EXPECT_FALSE(AwaitFailure(dropped).empty());
}

TEST_F(ResultCallbackTest, AFailedTaskNobodyAwaitsIsOnlyLogged) {
    impl->onCall = [](std::shared_ptr<JavaProxy>) { throw JavaException("bridge gone"); };
    eng::LogCapture log;
    { auto ignored = CallForUntypedResult(bridge, "resolveConflict", "Save0", 1); }
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Debug, "bridge gone"), 1);
}

// Keeping the callback lets the test answer after the call has returned. The first answer settles
// the task as a success, and the late error changes nothing but the log.
TEST_F(ResultCallbackTest, ASecondAnswerIsIgnored) {
    std::shared_ptr<JavaProxy> kept;
    impl->onCall = [&](std::shared_ptr<JavaProxy> callback) { kept = callback; };
    auto task = CallForUntypedResult(bridge, "resolveConflict", "Save0", 0);
    eng::LogCapture log;
    Answer(kept, R"({})");
    Answer(kept, R"({"error":{"code":1,"message":"late"}})");
    EXPECT_FALSE(Await(task).Error().has_value());
    EXPECT_EQ(log.Count(eng::LogLevel::Warning,
                        "A platform call answered twice; the second answer is ignored"),
              1);
}

}  // namespace
}  // namespace vindle::sdk
