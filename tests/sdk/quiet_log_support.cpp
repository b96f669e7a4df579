// The SDK logs every call; the tests read the log through captures, so the console only shows
// warnings and errors.

#include <gtest/gtest.h>

#include "engine/core/log.hpp"

namespace {

class QuietLog : public ::testing::Environment {
public:
    void SetUp() override { eng::Log::SetConsoleLevel(eng::LogLevel::Warning); }
};

const auto* const quietLog = ::testing::AddGlobalTestEnvironment(new QuietLog);

}  // namespace
